#!/usr/bin/env bash
# Builds the packages into a scratch folder and checks them as a user would
# meet them: the .deb installs into a scratch root with its own dpkg
# database, its shell runs from there and its manual page renders without a
# warning, and it removes cleanly; the zip holds the program and a CR LF
# readme.
#   check_packages.sh NATIVE_BUILD_DIR [WIN32_BUILD_DIR]
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
total=0
check() {
  total=$((total + 1))
  if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failed=$((failed + 1)); fi
}

(cd "$1" && cpack -G DEB -B "$scratch/dist" >/dev/null)
deb=$(ls "$scratch"/dist/*.deb)
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$scratch/work"
touch "$root/var/lib/dpkg/status"
dpkg_here=(dpkg --root="$root" --admindir="$root/var/lib/dpkg" --force-not-root
           --force-bad-path --log=/dev/null)

check "the .deb installs into a scratch root" '"${dpkg_here[@]}" -i "$deb" >/dev/null'
check "the installed shell says farewell and exits 1" \
  '[ "$(cd "$scratch/work" && printf "exit\n" | "$root/usr/bin/tarnwick"; echo " $?")" = "Exit Tarnwick.. 1" ]'
check "the installed shell lists its directory" \
  '[ "$(cd "$scratch/work" && printf "dir\n" | "$root/usr/bin/tarnwick" | sort | tr "\n" "|")" = "Directory :.|Directory :..|Exit Tarnwick..|" ]'
check "the manual page renders without a warning" \
  '[ -z "$(groff -man -Tutf8 -ww "$root/usr/share/man/man1/tarnwick.1" 2>&1 >/dev/null)" ]'
check "man -l shows the manual page" \
  'MANWIDTH=80 man -l "$root/usr/share/man/man1/tarnwick.1" 2>/dev/null | grep -q "Enter path/name of new directory"'
check "the .deb removes cleanly" \
  '"${dpkg_here[@]}" -r tarnwick >/dev/null && [ ! -e "$root/usr/bin/tarnwick" ] && [ ! -e "$root/usr/share/man/man1/tarnwick.1" ]'

if [ $# -ge 2 ]; then
  (cd "$2" && cpack -G ZIP -B "$scratch/dist" >/dev/null)
  zip=$(ls "$scratch"/dist/*.zip)
  check "the zip holds tarnwick.exe and README.txt at its top" \
    '[ "$(unzip -Z1 "$zip" | sort | tr "\n" " ")" = "README.txt tarnwick.exe " ]'
  check "the zip's readme has CR LF line ends" \
    'unzip -p "$zip" README.txt > "$scratch/readme" && [ "$(grep -c $'"'"'\r$'"'"' "$scratch/readme")" = "$(wc -l < "$scratch/readme")" ]'
fi
echo "packages: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
