#!/usr/bin/env bash
# Packages the committed source twice, from two clones in different
# folders, and checks that the .deb, the zip and SHA256SUMS come out the
# same byte for byte.
#   check_reproducible.sh SOURCE_DIR
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for clone in first "second/deeper"; do
  git clone -q "$1" "$scratch/$clone"
  "$scratch/$clone/scripts/package" > "$scratch/${clone%%/*}.log" 2>&1 ||
    { cat "$scratch/${clone%%/*}.log"; exit 1; }
done
failed=0
for artifact in SHA256SUMS "$(cd "$scratch/first/dist" && ls ./*.deb)" \
    "$(cd "$scratch/first/dist" && ls ./*.zip)"; do
  if cmp "$scratch/first/dist/$artifact" "$scratch/second/deeper/dist/$artifact"; then
    echo "ok   $artifact is the same from both clones"
  else
    echo "FAIL $artifact differs between the clones"
    failed=$((failed + 1))
  fi
done
echo "reproducible: $((3 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
