#!/usr/bin/env bash
# Packages the committed source three times and checks that the .deb, the
# zip and SHA256SUMS come out the same byte for byte:
#   first:  a clone in a plain folder, umask 022, UTC, the C.UTF-8 locale;
#           it makes the zip first and then the .deb alone, which must
#           leave the zip in dist/;
#   second: a clone in a folder whose path holds a blank, cloned and
#           packaged under umask 077 (so its checked-out files are 0600 and
#           0700), in the time zone UTC+14 (a POSIX TZ string, so it needs
#           no time zone data), in German (de_DE.UTF-8, built into the
#           scratch folder from Debian's locale sources and used through
#           LOCPATH, and checked to be in effect); its .deb must also be
#           lintian-clean;
#   export: an export with no history (`git archive`), unpacked and
#           packaged under umask 000.
#   check_reproducible.sh SOURCE_DIR
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# What the tools run here leave in TMPDIR (lintian its mldbm-elf-* files)
# goes with the scratch folder; and none reads a setting from the caller's
# home folder (git's, which could change the clones' line ends, included).
mkdir "$scratch/tmp" "$scratch/home-of-the-tools"
export TMPDIR=$scratch/tmp HOME=$scratch/home-of-the-tools
run() {  # LOG COMMAND...: runs it, and shows its output if it fails
  local log=$1
  shift
  "$@" > "$log" 2>&1 || { cat "$log"; echo "FAIL $*"; exit 1; }
}

(umask 022 && git clone -q "$1" "$scratch/first")
run "$scratch/first.log" env TZ=UTC LANG=C.UTF-8 \
  bash -c 'umask 022 && "$0/scripts/package" zip && "$0/scripts/package" deb' "$scratch/first"

# The German locale, made here rather than installed, and shown to work:
# without it glibc would silently fall back to C.
locales=$scratch/locales
mkdir "$locales"
localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" 2>/dev/null ||
  { echo "FAIL localedef could not build de_DE.UTF-8 (Debian's locales package)"; exit 1; }
german=(env LOCPATH="$locales" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 TZ=KIR-14)
if [ "$("${german[@]}" date -d @0 +%A.%z 2>&1)" != "Donnerstag.+1400" ]; then
  echo "FAIL the second builder's language or time zone is not in effect"
  exit 1
fi
second="$scratch/second/with blank"
mkdir -p "$scratch/second"
(umask 077 && git clone -q "$1" "$second")
run "$scratch/second.log" "${german[@]}" bash -c 'umask 077 && "$0/scripts/package"' "$second"

mkdir "$scratch/export"
(umask 000 && git -C "$1" archive HEAD | tar -x -C "$scratch/export")
run "$scratch/export.log" bash -c 'umask 000 && "$0/scripts/package"' "$scratch/export"

failed=
for artifact in SHA256SUMS "$(cd "$scratch/first/dist" && ls ./*.deb)" \
    "$(cd "$scratch/first/dist" && ls ./*.zip)"; do
  for other in "second/with blank" export; do
    if cmp "$scratch/first/dist/$artifact" "$scratch/$other/dist/$artifact"; then
      echo "ok   $artifact is the same from first and $other"
    else
      echo "FAIL $artifact differs between first and $other"
      failed=yes
    fi
  done
done
tags=$(lintian --no-cfg --pedantic -I -E "$second"/dist/*.deb 2>/dev/null | grep -v '^N:' || true)
if [ -z "$tags" ]; then
  echo "ok   lintian finds nothing in the .deb made in a folder with a blank"
else
  echo "$tags"
  echo "FAIL lintian finds tags in the .deb made in a folder with a blank"
  failed=yes
fi
[ -z "$failed" ]
