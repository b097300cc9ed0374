#!/usr/bin/env bash
# tests/windows/team_database.sh BUILD_DIR WINE
#
# The team database from Windows, as users meet it, run beside the servers
# of with_pg_servers.sh (which exports CORVANT_TEST_PG_*):
#   - a host built against the installed package (package_consumer, from the
#     package test) saves to the server, and psql reads the value;
#   - on the server that accepts TLS only, basicdata.exe saves with
#     sslmode=require and finds the value again with sslmode=verify-full;
#     without TLS it is turned away;
#   - basicdata.exe --db URI get prints the value, and no output shows the
#     password;
#   - in a folder without libpq.dll and OpenSSL's DLLs a host still saves to
#     a file, and opening a URI fails with a code and a message naming the
#     missing DLL.
set -euo pipefail

build_dir=$1
wine=$2
bin="$build_dir/bin"
consumer="$build_dir/package-test/build/package_consumer.exe"
basicdata="$bin/basicdata.exe"
work=$(mktemp -d "${TMPDIR:-/tmp}/corvant-team-database.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1: expected '$2', got '$3'" >&2
    failures=$((failures + 1))
  fi
}
shows_no_password() {  # shows_no_password DESCRIPTION PASSWORD TEXT
  if [[ "$3" == *"$2"* ]]; then
    echo "FAILED: $1 shows the password" >&2
    failures=$((failures + 1))
  else
    echo "ok: $1 shows no password"
  fi
}
for name in PLAIN_URI PLAIN_ADMIN_URI PLAIN_PASSWORD TLS_URI TLS_VERIFY_URI TLS_ADMIN_URI TLS_PASSWORD; do
  var="CORVANT_TEST_PG_$name"
  [ -n "${!var:-}" ] || { echo "$var is not set: run this under tests/windows/with_pg_servers.sh" >&2; exit 1; }
done
[ -f "$consumer" ] || { echo "no $consumer (the package test makes it)" >&2; exit 1; }
# The host with the DLLs of the build: the corvant DLLs, the PostgreSQL
# store module, libpq.dll and OpenSSL's.
host_dir="$work/host"
mkdir -p "$host_dir"
cp "$consumer" "$bin"/corvant_*.dll "$bin"/libpq.dll "$bin"/libssl-*.dll "$bin"/libcrypto-*.dll "$host_dir/"

row_sql='SELECT "CLPP_1", "CMouldedBreadth_1", "CCalflag_8" FROM "T_BasicData_1"'

# A host saves to the server; psql reads what it saved.
out=$("$wine" "$host_dir/package_consumer.exe" "$CORVANT_TEST_PG_PLAIN_URI" 2>&1) || {
  echo "FAILED: the host cannot save to the server: $out" >&2; exit 1; }
check "psql reads the host's row" "0.333333333333333|32.25|8" \
  "$(psql "$CORVANT_TEST_PG_PLAIN_URI" -XAt -c "$row_sql")"
check "psql finds 45 columns" "45" "$(psql "$CORVANT_TEST_PG_PLAIN_URI" -XAt -c \
  "SELECT count(*) FROM information_schema.columns WHERE table_name = 'T_BasicData_1'")"
shows_no_password "the host's output" "$CORVANT_TEST_PG_PLAIN_PASSWORD" "$out"

# basicdata.exe on the server that accepts TLS only.
cd "$work"
out=$("$wine" "$basicdata" --db "$CORVANT_TEST_PG_TLS_URI" set CLPP_1=180.5 CMouldedBreadth_1=32.25 2>&1) || {
  echo "FAILED: basicdata.exe set over TLS: $out" >&2; failures=$((failures + 1)); }
shows_no_password "basicdata.exe set" "$CORVANT_TEST_PG_TLS_PASSWORD" "$out"
check "psql reads what basicdata.exe saved over TLS" "180.5|32.25|0" \
  "$(psql "$CORVANT_TEST_PG_TLS_URI" -XAt -c "$row_sql")"
out=$("$wine" "$basicdata" --db "$CORVANT_TEST_PG_TLS_URI" get CLPP_1 2>&1) || true
check "basicdata.exe get with sslmode=require" "180.5" "$out"
out=$("$wine" "$basicdata" --db "$CORVANT_TEST_PG_TLS_VERIFY_URI" get CLPP_1 2>&1) || true
check "basicdata.exe get with sslmode=verify-full" "180.5" "$out"
out=$("$wine" "$basicdata" --db "$CORVANT_TEST_PG_TLS_VERIFY_URI" show --format json 2>&1) || true
shows_no_password "basicdata.exe show" "$CORVANT_TEST_PG_TLS_PASSWORD" "$out"
plain_to_tls_only=${CORVANT_TEST_PG_TLS_URI/sslmode=require/sslmode=disable}
status=0
out=$("$wine" "$basicdata" --db "$plain_to_tls_only" get CLPP_1 2>&1) || status=$?
check "without TLS the TLS-only server turns basicdata.exe away (exit 1)" "1" "$status"
shows_no_password "the refusal" "$CORVANT_TEST_PG_TLS_PASSWORD" "$out"
# With a wrong password: exit 1, and the password given is not shown.
wrong=${CORVANT_TEST_PG_TLS_URI/$CORVANT_TEST_PG_TLS_PASSWORD/Wrong-0f9e8d7c}
status=0
out=$("$wine" "$basicdata" --db "$wrong" get CLPP_1 2>&1) || status=$?
check "a wrong password exits 1" "1" "$status"
shows_no_password "the wrong password's message" "Wrong-0f9e8d7c" "$out"

# A folder with the host and the corvant DLLs, but no PostgreSQL client.
bare="$work/no-client"
mkdir -p "$bare"
cp "$consumer" "$bin"/corvant_*.dll "$bare/"
if ls "$bare" | grep -qi -e '^libpq' -e '^libssl' -e '^libcrypto'; then
  echo "FAILED: the client DLLs are still in $bare" >&2; exit 1
fi
status=0
out=$("$wine" "$bare/package_consumer.exe" "$bare/ship.db" 2>&1) || status=$?
check "without libpq a host saves to a file" "0" "$status"
check "the file is there" "yes" "$([ -f "$bare/ship.db" ] && echo yes || echo no)"
status=0
out=$("$wine" "$bare/package_consumer.exe" "$CORVANT_TEST_PG_PLAIN_URI" 2>&1) || status=$?
check "without libpq opening a URI fails" "1" "$status"
check "with code 14, naming libpq.dll" "yes" \
  "$([[ "$out" == "code 14: "*libpq.dll* ]] && echo yes || echo "no: $out")"
shows_no_password "the missing client's message" "$CORVANT_TEST_PG_PLAIN_PASSWORD" "$out"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "all checks passed"
