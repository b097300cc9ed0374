# Shared helpers of the project's scripts. Source it: . "$(dirname "$0")/lib.sh"
set -euo pipefail

CORVANT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CORVANT_JOBS=${CORVANT_JOBS:-$(nproc 2>/dev/null || echo 2)}

say() { printf '\n==> %s\n' "$*"; }

# can_become_root: whether as_root can run a command as root here.
can_become_root() {
  [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# missing_packages PKG...: prints, one a line, the Debian packages that are
# not installed.
missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$p"
    fi
  done
}

# missing_locales LANG.CHARSET...: prints, one a line, the glibc locales
# (e.g. de_DE.UTF-8) that locale -a does not list.
missing_locales() {
  local have l
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-')
  for l in "$@"; do
    grep -qx "$(echo "$l" | tr 'A-Z' 'a-z' | tr -d '-')" <<<"$have" || echo "$l"
  done
}

_corvant_apt_updated=0
# ensure_setup [PKG...] [--locales LANG.CHARSET...]: installs the Debian
# packages that are missing and generates the locales that are missing, as
# root (with sudo when not root). Where there is no sudo it names what is
# missing and the one line to run as root, and exits with status 1.
ensure_setup() {
  local packages=() locales=() into=packages a
  for a in "$@"; do
    if [ "$a" = --locales ]; then into=locales; continue; fi
    if [ "$into" = packages ]; then packages+=("$a"); else locales+=("$a"); fi
  done
  local missing=() missing_l=()
  [ ${#locales[@]} -gt 0 ] && packages+=(locales)
  mapfile -t missing < <(missing_packages "${packages[@]}" | awk '!seen[$0]++')
  [ ${#locales[@]} -gt 0 ] && mapfile -t missing_l < <(missing_locales "${locales[@]}")
  [ ${#missing[@]} -eq 0 ] && [ ${#missing_l[@]} -eq 0 ] && return 0
  if ! can_become_root; then
    local line=() l
    [ ${#missing[@]} -gt 0 ] &&
      line+=("apt-get update && apt-get install -y --no-install-recommends ${missing[*]}")
    for l in "${missing_l[@]}"; do line+=("localedef -i ${l%%.*} -f ${l#*.} $l"); done
    local joined
    joined=$(printf ' && %s' "${line[@]}")
    local me="scripts/$(basename "$0")"
    {
      echo
      echo "$me: this machine lacks what the build and its tests need:"
      [ ${#missing[@]} -gt 0 ] && echo "  Debian packages: ${missing[*]}"
      [ ${#missing_l[@]} -gt 0 ] && echo "  locales: ${missing_l[*]}"
      echo "They are installed with sudo when you are not root, and there is no sudo here."
      echo "Run this line as root (for example after su -), then run $me again:"
      echo
      echo "  ${joined# && }"
      echo
    } >&2
    exit 1
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    if [ "$_corvant_apt_updated" -eq 0 ]; then
      as_root apt-get update -qq
      _corvant_apt_updated=1
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  for l in "${missing_l[@]}"; do
    say "generating locale $l"
    # A locale that cannot be built fails here: the locale tests would
    # otherwise skip.
    as_root localedef -i "${l%%.*}" -f "${l#*.}" "$l"
    if [ -n "$(missing_locales "$l")" ]; then
      echo "the locale $l was built but is not listed by locale -a" >&2
      return 1
    fi
  done
}

# ensure_packages PKG...: installs the Debian packages that are missing.
ensure_packages() { ensure_setup "$@"; }

# ensure_locale LANG CHARSET (e.g. de_DE UTF-8): generates the glibc locale
# LANG.CHARSET when missing.
ensure_locale() { ensure_setup --locales "$1.$2"; }

# run_ctest BUILD_DIR STAGE [CTEST ARGS...]: runs the build's tests with every
# GoogleTest program writing its results beside them, then lists the skipped
# cases and fails on any that tests/expected-skips.txt does not expect.
run_ctest() {
  local build_dir=$1 stage=$2
  shift 2
  local results
  mkdir -p "$build_dir/gtest-results"
  results=$(cd "$build_dir/gtest-results" && pwd)
  rm -rf "$results"
  mkdir -p "$results"
  local output="$results/"
  # Under Wine the programs take the folder by its Windows name.
  [ "$stage" = windows ] && output="$(winepath -w "$results")\\"
  GTEST_OUTPUT="xml:$output" ctest --test-dir "$build_dir" "$@"
  "$CORVANT_ROOT/scripts/check-skips" "$results" "$stage"
}

# The packages every build and test of the library needs on Debian 12.
CORVANT_BUILD_PACKAGES=(
  build-essential cmake pkg-config git
  libsqlite3-dev sqlite3
  libpq-dev
  libgtest-dev googletest
  libcli11-dev nlohmann-json3-dev
  help2man  # the man page of basicdata, made at build time
  abigail-tools  # the ABI guard (abidw, abidiff)
  libicu-dev tzdata locales
  # libpq for the PostgreSQL store; the tests start a throwaway PostgreSQL 15
  # server of their own (initdb, pg_ctl, psql, pg_basebackup, openssl).
  libpq-dev postgresql-15 postgresql-client-15 openssl
  # Debian's connection pooler, which the tests start in front of a server.
  pgbouncer
  # The tool's drawing and data sheet are checked with xmllint and rendered
  # in headless Chromium (with a font to render their text in), whose PDF is
  # read with pdftotext and whose PNG the test decodes with zlib.
  chromium fonts-dejavu-core libxml2-utils poppler-utils zlib1g-dev
  # The tool's CSV round trip through a spreadsheet: LibreOffice Calc,
  # headless, set to German.
  libreoffice-calc-nogui
  # A real FUSE file system for the network file system tests (bindfs over
  # a temporary folder; fusermount3 unmounts it).
  bindfs fuse3
  # The Python binding's tests (Debian's python3 with pytest) and the C#
  # binding's (compiled with Mono's mcs, run under mono).
  python3 python3-pytest mono-mcs mono-runtime
)

# What packaging needs beyond a build: the Debian packages and lintian, the
# clean Debian root, the ABI tools, the Windows installer (msitools' wixl,
# tested under Wine) and its zip, and for a cross build of the Windows
# package of its own (llvm-dlltool for corvant.lib).
CORVANT_PACKAGING_PACKAGES=(
  dpkg-dev debhelper dh-python lintian
  mmdebstrap debian-archive-keyring
  abigail-tools
  msitools wine wine64 g++-mingw-w64-x86-64 llvm-14 zip
)

# corvant_project_version: the version that project(VERSION) of the top
# CMakeLists.txt sets, the product's one version.
corvant_project_version() {
  sed -n '/^project(CorvantBasicData/,/)/s/^ *VERSION \([0-9][0-9.]*\).*/\1/p' "$CORVANT_ROOT/CMakeLists.txt"
}

# corvant_changelog_releases: the releases that CHANGELOG.md names, newest
# first, one a line.
corvant_changelog_releases() {
  sed -n 's/^## \[\([0-9][^]]*\)\].*/\1/p' "$CORVANT_ROOT/CHANGELOG.md"
}

# corvant_check_one_version VERSION: fails, naming each, unless
# CMakeLists.txt, debian/changelog and CHANGELOG.md's newest release all say
# VERSION.
corvant_check_one_version() {
  local version=$1 project debian changelog
  project=$(corvant_project_version)
  debian=$(dpkg-parsechangelog -l "$CORVANT_ROOT/debian/changelog" -S Version)
  changelog=$(corvant_changelog_releases | head -n 1)
  if [ "$project" != "$version" ] || [ "${debian%%-*}" != "$version" ] || [ "$changelog" != "$version" ]; then
    echo "one version ($version): CMakeLists.txt says $project, debian/changelog $debian," \
      "CHANGELOG.md's newest release $changelog" >&2
    return 1
  fi
}

# corvant_cross_build_package DIR: the libraries and the tool cross-built
# for Windows in DIR (configured there when it is not yet), without tests,
# as the Windows package and installer hold them.
corvant_cross_build_package() {
  local dir=$1
  # npm fetches SQLite's amalgamation (cmake/CorvantSqliteAmalgamation.cmake).
  command -v npm >/dev/null 2>&1 || ensure_packages npm
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$CORVANT_ROOT" -B "$dir" \
      -DCMAKE_TOOLCHAIN_FILE="$CORVANT_ROOT/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANT_WERROR=ON -DCORVANT_BUILD_TESTS=OFF \
      -DCORVANT_BUILD_EXAMPLES=OFF >/dev/null
  fi
  cmake --build "$dir" -j "$CORVANT_JOBS" >/dev/null
}

# What the other stages of scripts/test add. The sanitizers and fuzzing:
CORVANT_CLANG_PACKAGES=(clang libclang-rt-14-dev)
# The benchmarks and the libraries they are measured against:
CORVANT_BENCH_PACKAGES=(libbenchmark-dev libfmt-dev libfast-float-dev libicu-dev libabsl-dev libboost-dev
  libsqlite3-dev python3)
# The Windows stage: the MinGW-w64 compilers, Wine, the GoogleTest sources;
# dpkg-dev and the archive keyring for Debian's source packages of
# PostgreSQL and OpenSSL (cmake/mingw-libpq); clang-14, lld-14, llvm-14
# (llvm-dlltool, llvm-nm) and libwine-dev (the UCRT's headers and import
# libraries) for corvant.lib and the C host in the MSVC ABI; npm (unless the
# machine has one) for the pinned SQLite amalgamation.
CORVANT_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 wine wine64 googletest dpkg-dev debian-archive-keyring perl
  clang-14 lld-14 llvm-14 libwine-dev)
command -v npm >/dev/null 2>&1 || CORVANT_WINDOWS_PACKAGES+=(npm)
# The locales of the locale-independence tests (a decimal comma, Latin-1),
# and the one of the Windows suite (code page 936 under Wine).
CORVANT_TEST_LOCALES=(de_DE.UTF-8 de_DE.ISO-8859-1)
CORVANT_WINDOWS_LOCALES=(zh_CN.UTF-8)
