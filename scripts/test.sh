#!/usr/bin/env bash
# Sets up, builds and runs every test on SQLite and on a throwaway PostgreSQL.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${KEL_BUILD_DIR:-$root/build}
pgdir=$(mktemp -d /tmp/vydms-pg.XXXXXX)
trap '"$root/scripts/pg-throwaway.sh" stop "$pgdir" || true; rm -rf "$pgdir"' EXIT
export KEL_TEST_PG_URI=$("$root/scripts/pg-throwaway.sh" start "$pgdir" "${KEL_TEST_PG_PORT:-55432}")
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
