#!/usr/bin/env bash
# tests/windows/with_pg_servers.sh COMMAND [ARG...]
#
# Runs COMMAND beside two throwaway PostgreSQL 15 servers on this machine, for
# the Windows programs under Wine (which cannot start Linux servers
# themselves). Each is a cluster of its own in a temporary folder (initdb,
# pg_ctl, as the user postgres when this runs as root), listening on a free
# port of 127.0.0.1 and nothing else, with SCRAM passwords over TCP and TLS
# with a certificate made for it alone:
#
#   "plain"     accepts connections with and without TLS;
#   "tls-only"  accepts TLS connections only (hostssl lines alone).
#
# COMMAND gets, for each (PLAIN_ and TLS_):
#   CORVANT_TEST_PG_<K>URI        postgresql://corvant:PASSWORD@127.0.0.1:PORT/corvant_test
#                                 (the TLS-only one with sslmode=require)
#   CORVANT_TEST_PG_<K>VERIFY_URI the same with sslmode=verify-full and the
#                                 certificate as sslrootcert (a Windows path)
#   CORVANT_TEST_PG_<K>ADMIN_URI  the superuser corvant_admin, database postgres
#   CORVANT_TEST_PG_<K>PASSWORD   the password of corvant (to check that no
#                                 output shows it)
#   CORVANT_TEST_PG_<K>PORT, CORVANT_TEST_PG_<K>ADMIN_PASSWORD,
#   CORVANT_TEST_PG_<K>CA         the port, corvant_admin's password and the
#                                 certificate's Windows path, for tests that
#                                 make databases of their own
# The servers are stopped and their folders removed when COMMAND ends,
# however it ends (trap), and COMMAND's status is this script's.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi

pg_bin=/usr/lib/postgresql/15/bin
for tool in "$pg_bin/initdb" "$pg_bin/pg_ctl" psql openssl; do
  command -v "$tool" >/dev/null 2>&1 || { echo "with_pg_servers: $tool is missing (Debian: postgresql-15)" >&2; exit 1; }
done

base=$(mktemp -d "${TMPDIR:-/tmp}/corvant-pg.XXXXXX")
chmod 755 "$base"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root.
  server_user=postgres
  id "$server_user" >/dev/null 2>&1 || server_user=nobody
  chown "$server_user" "$base"
  run_as=(runuser -u "$server_user" --)
fi

started=()
stop_servers() {
  local data
  for data in "${started[@]}"; do
    "${run_as[@]}" "$pg_bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  done
  rm -rf "$base"
}
trap stop_servers EXIT

windows_path() {
  if command -v winepath >/dev/null 2>&1; then
    winepath -w "$1" 2>/dev/null
  else
    printf 'Z:%s' "${1//\//\\}"
  fi
}

# start_server NAME TLS_ONLY(0|1) PREFIX: makes, starts and describes one server.
start_server() {
  local name=$1 tls_only=$2 prefix=$3
  local dir="$base/$name" data="$base/$name/data"
  local admin_password password port=""
  admin_password=$(openssl rand -hex 16)
  password=$(openssl rand -hex 16)
  mkdir -p "$dir"
  printf '%s\n' "$admin_password" >"$dir/admin-password"
  [ ${#run_as[@]} -eq 0 ] || chown -R "$server_user" "$dir"
  "${run_as[@]}" "$pg_bin/initdb" -D "$data" -U corvant_admin --pwfile="$dir/admin-password" \
    -A scram-sha-256 -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; return 1; }

  # A certificate for 127.0.0.1 and localhost, for this server alone.
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
    -keyout "$dir/server.key" -out "$dir/server.crt" >/dev/null 2>&1
  cp "$dir/server.crt" "$base/$name-ca.crt"
  chmod 644 "$base/$name-ca.crt"
  chmod 600 "$dir/server.key"
  [ ${#run_as[@]} -eq 0 ] || chown "$server_user" "$dir/server.key" "$dir/server.crt"

  {
    echo "listen_addresses = '127.0.0.1'"
    echo "unix_socket_directories = '$dir'"
    echo "ssl = on"
    echo "ssl_cert_file = '$dir/server.crt'"
    echo "ssl_key_file = '$dir/server.key'"
    echo "password_encryption = scram-sha-256"
    echo "fsync = off"
    echo "max_connections = 60"
  } >>"$data/postgresql.conf"
  {
    echo "local all all scram-sha-256"
    echo "hostssl all all 127.0.0.1/32 scram-sha-256"
    [ "$tls_only" = 1 ] || echo "host all all 127.0.0.1/32 scram-sha-256"
  } >"$data/pg_hba.conf"

  # A free port: another program may take one between the choice and the
  # start, so a failed start is tried again on another.
  local attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + (RANDOM * 7 + attempt * 131) % 40000))
    if "${run_as[@]}" "$pg_bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 \
         -o "-p $port" start >/dev/null 2>&1; then
      started+=("$data")
      break
    fi
    port=""
  done
  if [ -z "$port" ]; then
    echo "with_pg_servers: the $name server did not start:" >&2
    tail -20 "$dir/server.log" >&2 || true
    return 1
  fi

  local admin="postgresql://corvant_admin:$admin_password@127.0.0.1:$port/postgres?sslmode=require"
  psql "$admin" -XqAt -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE corvant LOGIN PASSWORD '$password'" \
    -c "CREATE DATABASE corvant_test OWNER corvant" >/dev/null

  local uri="postgresql://corvant:$password@127.0.0.1:$port/corvant_test"
  [ "$tls_only" = 1 ] && uri="$uri?sslmode=require"
  local ca
  ca=$(windows_path "$base/$name-ca.crt")
  ca=${ca//%/%25}
  ca=${ca//:/%3A}
  ca=${ca//\\/%5C}
  local verify="postgresql://corvant:$password@127.0.0.1:$port/corvant_test?sslmode=verify-full&sslrootcert=$ca"
  export "CORVANT_TEST_PG_${prefix}URI=$uri"
  export "CORVANT_TEST_PG_${prefix}VERIFY_URI=$verify"
  export "CORVANT_TEST_PG_${prefix}ADMIN_URI=$admin"
  export "CORVANT_TEST_PG_${prefix}PASSWORD=$password"
  export "CORVANT_TEST_PG_${prefix}PORT=$port"
  export "CORVANT_TEST_PG_${prefix}ADMIN_PASSWORD=$admin_password"
  export "CORVANT_TEST_PG_${prefix}CA=$(windows_path "$base/$name-ca.crt")"
}

start_server plain 0 PLAIN_
start_server tls-only 1 TLS_

# A GoogleTest program run here writes its results under its entry's
# CORVANT_GTEST_RESULT_NAME (tests/test_support/test_main.cpp).

set +e
"$@"
status=$?
set -e
exit "$status"
