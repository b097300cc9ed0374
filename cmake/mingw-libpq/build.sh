#!/usr/bin/env bash
# cmake/mingw-libpq/build.sh VERSIONS SOURCES_DIR OUT_DIR [JOBS]
#
# Cross-builds the PostgreSQL client library (libpq.dll) and OpenSSL
# (libssl-3-x64.dll, libcrypto-3-x64.dll) for 64-bit Windows with MinGW-w64,
# from the Debian source packages named in VERSIONS
# (cmake/mingw-libpq.versions: each package with the range of versions to
# take), Debian's patches applied.
#
# - The packages come from this machine's own Debian archives: the deb-src
#   lines of its sources (scripts/debian-sources: its mirror, its suites and
#   the security suite) go into a sources list of this script's own under
#   SOURCES_DIR/apt, with lists and cache of its own; the rest of the
#   system's apt configuration (a proxy, say) applies as usual, and nothing
#   of it is changed. The newest version in range is taken.
# - SOURCES_DIR keeps the downloaded source files. Missing or differing ones
#   are fetched with `apt-get source --download-only`. Every file must match
#   the SHA-256 that the archive's signed index gives for it (as
#   `apt-cache showsrc` lists it), or nothing is built.
# - OUT_DIR receives bin/ (the DLLs), lib/ (import libraries), include/ (the
#   libpq headers and OpenSSL's) and build-info.txt. It is written under a
#   temporary name and renamed at the end, so that OUT_DIR is either
#   complete or absent.
#
# Needs: the MinGW-w64 C compiler (gcc-mingw-w64-x86-64), make, perl,
# dpkg-dev (dpkg-source), apt, flock.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 VERSIONS SOURCES_DIR OUT_DIR [JOBS]" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
pins_file=$(realpath "$1")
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

mapfile -t pins < <(grep -Ev '^[[:space:]]*(#|$)' "$pins_file")
[ ${#pins[@]} -eq 2 ] || die "expected two packages (NAME LOWEST LIMIT) in $pins_file"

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

# The machine's own Debian archives (its mirror, suites and security suite;
# its proxy comes with the system's apt configuration, which is read as
# usual), as deb-src lines in a sources list of this script's own, with
# lists and cache of its own: the system's sources are not changed.
apt_dir="$sources/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/etc"
"$here/../../scripts/debian-sources" deb-src >"$apt_dir/etc/sources.list" \
  || die "no Debian archive in this machine's apt sources to fetch the source packages from"
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/etc/none"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=$(id -un)"
  -o "Debug::NoLocking=1"
)
log "reading the source package lists of: $(sed 's/ \[[^]]*\]//' "$apt_dir/etc/sources.list" | paste -sd';' -)"
# apt's own messages say why a list could not be fetched; a list that was
# not fetched fails the build here rather than leaving an older version.
apt-get "${apt_opts[@]}" -q -o APT::Update::Error-Mode=any update >"$apt_dir/update.log" 2>&1 \
  || { cat "$apt_dir/update.log" >&2; die "apt-get update of the source lists failed (above)"; }

# newest_in_range NAME LOWEST LIMIT: prints "VERSION" and then "SUM FILE"
# lines: the newest version of source package NAME that the archives serve
# with LOWEST <= VERSION < LIMIT, and the SHA-256 of each of its files as
# the archive's signed index lists them.
newest_in_range() {
  local name=$1 lowest=$2 limit=$3 best="" v
  while read -r v; do
    dpkg --compare-versions "$v" ge "$lowest" && dpkg --compare-versions "$v" lt "$limit" || continue
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done < <(apt-cache "${apt_opts[@]}" showsrc --only-source "$name" | sed -n 's/^Version: //p')
  [ -n "$best" ] || return 1
  echo "$best"
  apt-cache "${apt_opts[@]}" showsrc --only-source "$name" | awk -v version="$best" '
    /^Version: / { here = ($2 == version); next }
    /^[^ ]/ { sums = 0 }
    /^Checksums-Sha256:/ { sums = here; next }
    sums && /^ [0-9a-f]+ [0-9]+ / { print $1 "  " $3 }' | sort -u
}

packages=()
sums="$sources/chosen.sha256"
: >"$sums"
for pin in "${pins[@]}"; do
  read -r name lowest limit <<<"$pin"
  mapfile -t chosen < <(newest_in_range "$name" "$lowest" "$limit" || true)
  [ ${#chosen[@]} -ge 2 ] \
    || die "the machine's Debian archives serve no $name >= $lowest and < $limit (apt-cache showsrc $name)"
  packages+=("$name=${chosen[0]}")
  printf '%s\n' "${chosen[@]:1}" >>"$sums"
done
log "taking ${packages[*]}"

# check_sources: every file of the chosen versions present with its sum.
check_sources() { (cd "$sources" && sha256sum --check --quiet --strict "$sums") >/dev/null 2>&1; }
if ! check_sources; then
  log "fetching ${packages[*]} with apt-get source"
  (cd "$sources" && apt-get "${apt_opts[@]}" -q source --download-only "${packages[@]}") \
    || die "apt-get source ${packages[*]} failed (its messages above)"
  if ! (cd "$sources" && sha256sum --check --strict "$sums" >&2); then
    die "the fetched source files do not match the sums of the archive's index; refusing to build with them"
  fi
fi
log "sources verified against the archive's sums"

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
  # libpq reads no time-zone data. A cross build must still be told where
  # the server's would come from, or configure looks for zic, which Debian
  # keeps in /usr/sbin, off a normal user's PATH.
  ./configure --host="$triple" --prefix="$stage" \
    --with-ssl=openssl --without-readline --without-zlib --without-icu \
    --without-gssapi --without-ldap --disable-nls \
    --with-system-tzdata=/usr/share/zoneinfo \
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
