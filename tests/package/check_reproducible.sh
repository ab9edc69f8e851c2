#!/usr/bin/env bash
# Packages the committed source three times, from two clones in different
# folders, by builders with different umasks, time zones and languages, and
# from an export with no history (`git archive`), and checks that the .deb,
# the zip and SHA256SUMS come out the same byte for byte.
#   check_reproducible.sh SOURCE_DIR
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The second builder differs in folder, umask, time zone and language.
git clone -q "$1" "$scratch/first"
(umask 022 && TZ=UTC LANG=C.UTF-8 "$scratch/first/scripts/package") > "$scratch/first.log" 2>&1 ||
  { cat "$scratch/first.log"; exit 1; }
git clone -q "$1" "$scratch/second/deeper"
(umask 002 && TZ=Pacific/Kiritimati LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 \
  "$scratch/second/deeper/scripts/package") > "$scratch/second.log" 2>&1 ||
  { cat "$scratch/second.log"; exit 1; }
mkdir "$scratch/export"
git -C "$1" archive HEAD | tar -x -C "$scratch/export"
"$scratch/export/scripts/package" > "$scratch/export.log" 2>&1 ||
  { cat "$scratch/export.log"; exit 1; }
failed=
for artifact in SHA256SUMS "$(cd "$scratch/first/dist" && ls ./*.deb)" \
    "$(cd "$scratch/first/dist" && ls ./*.zip)"; do
  for other in second/deeper export; do
    if cmp "$scratch/first/dist/$artifact" "$scratch/$other/dist/$artifact"; then
      echo "ok   $artifact is the same from first and $other"
    else
      echo "FAIL $artifact differs between first and $other"
      failed=yes
    fi
  done
done
[ -z "$failed" ]
