#!/usr/bin/env bash
# Sets everything up and starts the program on the embedded database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${KEL_BUILD_DIR:-$root/build}/app/vydms" "$@"
