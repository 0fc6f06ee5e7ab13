#!/usr/bin/env bash
# Installs every build, run and test dependency from Debian's packages.
set -euo pipefail
packages=(
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-image-formats-plugins
  libfreeimage-dev libsane-dev sane-utils libxlsxwriter-dev libpoppler-qt6-dev
  libsqlite3-dev sqlite3 libpq-dev libsodium-dev libssl-dev postgresql
  cmake ninja-build g++ lld pkg-config fonts-dejavu-core fonts-noto-ui-core poppler-utils xvfb xauth adwaita-icon-theme
  qt6-translations-l10n
  # Text recognition of stored pages: the engine and its Arabic and English data.
  libtesseract-dev tesseract-ocr tesseract-ocr-ara tesseract-ocr-eng
  # pg_dump and pg_restore (backups) come with postgresql, sqlite3 backs the embedded archive up;
  # desktop-file-utils checks the installed desktop entry.
  desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
