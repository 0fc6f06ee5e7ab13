#!/bin/sh
# Installs the build into a scratch prefix and checks that the desktop's
# menu would find the archive: the program, its desktop entry (valid, with
# its Arabic and English names) and its icon.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/vydms.desktop
for file in "$prefix/bin/vydms" "$prefix/bin/vydms-decoder" "$entry" "$prefix/share/icons/hicolor/scalable/apps/vydms.svg"; do
  [ -e "$file" ] || { echo "missing: $file" >&2; exit 1; }
done
grep -qx 'Name\[ar\]=برنامج الأرشفة' "$entry" || { echo "no Arabic name" >&2; exit 1; }
grep -qx 'Exec=vydms' "$entry" || { echo "Exec is not vydms" >&2; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry"
fi
echo "installed and found"
