#!/usr/bin/env bash
# cmake/mingw-libpq/build.sh PINS SOURCES_DIR OUT_DIR [JOBS]
#
# Cross-builds the PostgreSQL client library (libpq.dll) and OpenSSL
# (libssl-3-x64.dll, libcrypto-3-x64.dll) for 64-bit Windows with MinGW-w64,
# from the Debian source packages named in PINS (cmake/mingw-libpq.sha256),
# Debian's patches applied.
#
# - SOURCES_DIR keeps the downloaded source files. Missing or differing ones
#   are fetched with `apt-get source --download-only` through a private apt
#   configuration under SOURCES_DIR/apt (its own sources list, lists and
#   cache): the system's apt configuration is neither read for sources nor
#   changed. Every file must match its SHA-256 in PINS, or nothing is built.
# - OUT_DIR receives bin/ (the DLLs), lib/ (import libraries), include/ (the
#   libpq headers and OpenSSL's) and build-info.txt. It is written under a
#   temporary name and renamed at the end, so that OUT_DIR is either
#   complete or absent.
#
# Needs: the MinGW-w64 C compiler (gcc-mingw-w64-x86-64), make, perl,
# dpkg-dev (dpkg-source), apt, flock.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 PINS SOURCES_DIR OUT_DIR [JOBS]" >&2
  exit 2
fi
pins=$(realpath "$1")
sources=$2
out=$3
jobs=${4:-$(nproc 2>/dev/null || echo 2)}
triple=x86_64-w64-mingw32
cc=$triple-gcc

log() { printf '[mingw-libpq] %s\n' "$*" >&2; }
die() { printf '[mingw-libpq] error: %s\n' "$*" >&2; exit 1; }

for tool in "$cc" "$triple-ar" "$triple-windres" "$triple-dlltool" make perl dpkg-source apt-get sha256sum flock; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool is missing"
done

archive_line=$(sed -n 's/^# archive: //p' "$pins")
mapfile -t packages < <(sed -n 's/^# package: //p' "$pins")
[ -n "$archive_line" ] || die "no '# archive:' line in $pins"
[ ${#packages[@]} -eq 2 ] || die "expected two '# package:' lines in $pins"

# check_sources: every pinned file present in $sources with its sum.
check_sources() {
  (cd "$sources" && grep -E '^[0-9a-f]{64}  [^ ]+$' "$pins" | sha256sum --check --quiet --strict -) \
    >/dev/null 2>&1
}

# One build at a time per OUT_DIR; a build that finished while this one
# waited is taken as it is.
mkdir -p "$(dirname "$out")" "$sources"
exec 9>"$out.lock"
flock 9
if [ -f "$out/build-info.txt" ]; then
  log "$out was built meanwhile"
  exit 0
fi

sources=$(cd "$sources" && pwd)
if ! check_sources; then
  log "fetching ${packages[*]} with apt-get source"
  apt_dir="$sources/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/etc"
  # The archive's signed Release file is checked with Debian's keyring.
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  [ -f "$keyring" ] || die "$keyring is missing (Debian: debian-archive-keyring)"
  echo "${archive_line/deb-src /deb-src [signed-by=$keyring] }" >"$apt_dir/etc/sources.list"
  apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/etc/none"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=$(id -un)"
    -o "Debug::NoLocking=1"
  )
  apt-get "${apt_opts[@]}" -qq update
  (cd "$sources" && apt-get "${apt_opts[@]}" -qq source --download-only "${packages[@]}")
  if ! (cd "$sources" && grep -E '^[0-9a-f]{64}  [^ ]+$' "$pins" | sha256sum --check --strict - >&2); then
    die "the fetched source files do not match $pins; refusing to build with them"
  fi
fi
log "sources verified against $pins"

work=$(mktemp -d "${TMPDIR:-/tmp}/corvant-mingw-libpq.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
mkdir -p "$stage"

# Unpack both packages with Debian's patches (dpkg-source checks the
# tarballs against the .dsc, whose own sum was checked above).
for pkg in "${packages[@]}"; do
  name=${pkg%%=*}
  version=${pkg#*=}
  dsc="$sources/${name}_${version#*:}.dsc"
  [ -f "$dsc" ] || die "$dsc is missing"
  # Its only complaint here is the maintainer's signature, which needs
  # keys that Debian's archive keyring does not hold.
  (cd "$work" && dpkg-source --no-copy -x "$dsc" "src-$name" >"$work/unpack-$name.log" 2>&1) \
    || { cat "$work/unpack-$name.log" >&2; exit 1; }
done

started=$SECONDS
log "building OpenSSL with $jobs jobs"
(
  cd "$work/src-openssl"
  # Shared libraries only; no engines or loadable modules: every provider
  # that libpq uses is built into libcrypto.
  ./Configure mingw64 shared no-tests no-engine no-module no-legacy \
    --cross-compile-prefix="$triple-" --prefix="$stage" --libdir=lib \
    --openssldir="$stage/ssl" >"$work/openssl-configure.log" 2>&1 \
    || { tail -40 "$work/openssl-configure.log" >&2; exit 1; }
  make -j"$jobs" build_libs >"$work/openssl-build.log" 2>&1 \
    || { tail -40 "$work/openssl-build.log" >&2; exit 1; }
  make install_dev >"$work/openssl-install.log" 2>&1 \
    || { tail -40 "$work/openssl-install.log" >&2; exit 1; }
)
openssl_seconds=$((SECONDS - started))

started=$SECONDS
log "building libpq with $jobs jobs"
(
  cd "$work/src-postgresql-15"
  ./configure --host="$triple" --prefix="$stage" \
    --with-ssl=openssl --without-readline --without-zlib --without-icu \
    --without-gssapi --without-ldap --disable-nls \
    CC="$cc" CPPFLAGS="-I$stage/include" LDFLAGS="-L$stage/lib" \
    >"$work/libpq-configure.log" 2>&1 \
    || { tail -40 "$work/libpq-configure.log" >&2; exit 1; }
  {
    make -C src/include -j"$jobs" &&
    make -C src/common -j"$jobs" &&
    make -C src/port -j"$jobs" &&
    make -C src/interfaces/libpq -j"$jobs" &&
    make -C src/interfaces/libpq install
  } >"$work/libpq-build.log" 2>&1 || { tail -40 "$work/libpq-build.log" >&2; exit 1; }
  # The two headers that libpq-fe.h includes.
  cp src/include/postgres_ext.h src/include/pg_config_ext.h src/include/pg_config.h "$stage/include/"
)
libpq_seconds=$((SECONDS - started))

# What a host needs: the DLLs, their import libraries and the headers.
result="$out.tmp.$$"
rm -rf "$result"
mkdir -p "$result/bin" "$result/lib" "$result/include"
cp "$stage"/bin/libpq.dll "$stage"/bin/libssl-*.dll "$stage"/bin/libcrypto-*.dll "$result/bin/"
cp "$stage"/lib/libpq.a "$result/lib/libpq.dll.a"
cp "$stage"/lib/libssl.dll.a "$stage"/lib/libcrypto.dll.a "$result/lib/"
cp "$stage"/include/libpq-fe.h "$stage"/include/libpq-events.h \
  "$stage"/include/postgres_ext.h "$stage"/include/pg_config_ext.h "$stage"/include/pg_config.h \
  "$result/include/"
cp -r "$stage/include/openssl" "$result/include/"
{
  echo "packages: ${packages[*]}"
  echo "compiler: $("$cc" --version | head -1)"
  echo "jobs: $jobs"
  echo "openssl seconds: $openssl_seconds"
  echo "libpq seconds: $libpq_seconds"
} >"$result/build-info.txt"
rm -rf "$out"
mv "$result" "$out"
log "built into $out (OpenSSL ${openssl_seconds}s, libpq ${libpq_seconds}s)"
