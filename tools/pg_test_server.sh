#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests: its files and its unix
# socket in one folder, no TCP port, gone when stopped.
#   tools/pg_test_server.sh start DIR   initdb into DIR/data, listen on DIR/.s.PGSQL.5432
#   tools/pg_test_server.sh stop DIR    stop the server and remove DIR
#   tools/pg_test_server.sh env DIR     print what the tests need to reach it
# VESK_PG_DURABLE=1 keeps the server's default durability (fsync and
# synchronous commit on), as a real installation runs: for benchmarks.
# As root the server runs as the "postgres" user (through runuser); as any
# other user it runs as that user. Tests reach it through
#   VESK_TEST_PG="postgresql://NAME@localhost:5432/postgres?host=DIR"
set -euo pipefail

cmd="${1:-}"
dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "uso: $0 start|stop|env PASTA" >&2
  exit 2
fi

bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL não está instalado (pacote postgresql)." >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  as_owner() { runuser -u "$owner" -- "$@"; }
else
  owner="$(id -un)"
  as_owner() { "$@"; }
fi

print_env() {
  echo "VESK_TEST_PG=postgresql://$owner@localhost:5432/postgres?host=$dir"
}

case "$cmd" in
  start)
    # A server left running by an earlier run that died is stopped first.
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    chmod 700 "$dir"
    [ "$owner" != "$(id -un)" ] && chown "$owner" "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -A trust -U "$owner" -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    # Durability is of no use to a server that is thrown away: the tests
    # do not wait for the disk.
    durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    [ "${VESK_PG_DURABLE:-}" = 1 ] && durability=""
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=5432 $durability -c max_connections=200" \
      >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    print_env
    ;;
  stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
  env)
    print_env
    ;;
  *)
    echo "uso: $0 start|stop|env PASTA" >&2
    exit 2
    ;;
esac
