#!/usr/bin/env bash
# The README's first command, as a newcomer meets it: in a copy of the
# source that was never built, scripts/run-shell builds the shell and starts
# it, and the terminal shows the shell's bytes alone (no word of the build,
# no packaging notice); once built, the same; once the copy is moved
# elsewhere, the same again; it writes nothing into the source but its
# build folder; and on a machine without the build's tools it names them in
# one line, starts nothing, and ends with 2, not the shell's 1.
#   check_run_shell.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

src=$scratch/src
mkdir "$src" "$scratch/try" "$scratch/bin"
tar -C "$source_dir" --exclude=./build --exclude=./dist --exclude=./.git -cf - . |
  tar -C "$src" -xf -
# What the source holds but its build folder, which no run may change.
source_files() { (cd "$src" && find . -path ./build -prune -o -print | sort); }
source_files >"$scratch/source-files"

# Started as a user starts it, in an empty folder; the maintainer's
# variables unset, which would make a configure say something, and so is
# Python's setting that keeps it from writing its caches.
run() {
  local status=0
  (cd "$scratch/try" && printf 'exit\n' |
     env -u DEBFULLNAME -u DEBEMAIL -u PYTHONDONTWRITEBYTECODE "$@" "$src/scripts/run-shell" \
       >"$scratch/out" 2>"$scratch/err") || status=$?
  echo "$status"
}
for when in "on its first run" "once built" "once the checkout is moved"; do
  if [ "$when" = "once the checkout is moved" ]; then
    mv "$src" "$scratch/moved"
    src=$scratch/moved
  fi
  status=$(run)
  [ "$status" = 1 ] || fail "$when: status $status, not the shell's 1: $(head -c 300 "$scratch/err")"
  [ "$(cat "$scratch/out")" = "Exit Tarnwick.." ] ||
    fail "$when: standard output is not the shell's alone: $(head -c 300 "$scratch/out")"
  [ ! -s "$scratch/err" ] || fail "$when: it wrote to standard error: $(head -c 300 "$scratch/err")"
  written=$(source_files | diff "$scratch/source-files" - | grep '^[<>]' || true)
  [ -z "$written" ] || fail "$when: it changed the source outside build/: $written"
done

# A machine with no build tools: only what the script itself runs.
for tool in bash env dirname mktemp rm cat; do
  ln -s "$(command -v "$tool")" "$scratch/bin/$tool"
done
status=$(run PATH="$scratch/bin")
[ "$status" = 2 ] || fail "without the build's tools: status $status, not 2"
[ ! -s "$scratch/out" ] || fail "without the build's tools: it wrote to standard output"
[ "$(wc -l < "$scratch/err")" = 1 ] && grep -q 'apt-get install cmake g++ make python3' "$scratch/err" ||
  fail "without the build's tools: not one line naming them: $(cat "$scratch/err")"
exit $failed
