#!/usr/bin/env bash
# A throwaway PostgreSQL server on a Unix socket in a private folder.
#   pg-throwaway.sh start DIR [PORT]  -> prints the connection URI
#   pg-throwaway.sh stop DIR
set -euo pipefail
cmd=$1; dir=$2; port=${3:-55432}
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
as_pg() { if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi; }
case $cmd in
  start)
    mkdir -p "$dir"
    [[ $(id -u) -eq 0 ]] && chown postgres "$dir"
    if [[ ! -f $dir/data/PG_VERSION ]]; then
      as_pg "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
    fi
    as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-p $port -c listen_addresses='' -c unix_socket_directories=$dir -c fsync=off -c max_connections=200" start >/dev/null
    echo "postgresql:///postgres?host=$dir&port=$port&user=postgres"
    ;;
  stop)
    [[ -f $dir/data/postmaster.pid ]] && as_pg "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  *) echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2 ;;
esac
