#!/usr/bin/env bash
# tests/windows/unicode_folders.sh BASICDATA_EXE WINE
#
# basicdata.exe under Wine (with the code page the caller set, 936 in the
# Windows stage): set then get in a fresh folder, then the same in folders
# named 船舶 (in code page 936) and 선박 (in no Chinese code page); each
# database must appear on the Linux side under that Unicode name, and under
# no other.
set -euo pipefail

basicdata=$1
wine=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/corvant-unicode-folders.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

for folder in "" "船舶" "선박"; do
  label=${folder:-the current folder}
  cd "$work"
  db=ship.db
  if [ -n "$folder" ]; then
    mkdir "$folder"
    db="$folder/ship.db"
  fi
  status=0
  out=$("$wine" "$basicdata" --db "$db" set CLPP_1=180.5 2>&1) || status=$?
  got=$("$wine" "$basicdata" --db "$db" get CLPP_1 2>&1) || true
  if [ "$status" -ne 0 ] || [ "$got" != "180.5" ]; then
    echo "FAILED in $label: set gave $status ($out), get gave '$got'" >&2
    failures=$((failures + 1))
  elif [ ! -f "$work/$db" ]; then
    echo "FAILED in $label: no $work/$db on the Linux side" >&2
    failures=$((failures + 1))
  else
    echo "ok: $label: set, get 180.5, $db on the Linux side"
  fi
  rm -rf "${work:?}"/*
done

# The folders' files under no other name: a folder holds ship.db (and
# nothing the name was mangled into).
cd "$work"
mkdir "船舶"
"$wine" "$basicdata" --db "船舶/ship.db" set CLPP_1=1 >/dev/null 2>&1 || true
entries=$(ls -A "$work" | tr '\n' ' ')
if [ "$entries" != "船舶 " ]; then
  echo "FAILED: beside 船舶 there is: $entries" >&2
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "all checks passed"
