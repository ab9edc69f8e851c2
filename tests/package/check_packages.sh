#!/usr/bin/env bash
# Builds the packages into a scratch folder and checks them as a user and a
# packager would meet them: lintian finds nothing to warn of; the .deb
# installs into a scratch root with its own dpkg database, its shell runs
# from there, its manual page renders without a warning, and it removes
# cleanly; the zip holds one versioned folder with the program, whose
# version resource gives the project's version, and its documents in CR LF.
#   check_packages.sh NATIVE_BUILD_DIR [WIN32_BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
version=$(sed -n 's/^project(tarnwick VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=
check() {
  if "$2"; then echo "ok   $1"; else echo "FAIL $1"; failed=yes; fi
}

native_build=$1
(cd "$native_build" && cpack -G DEB -B "$scratch/dist" >/dev/null)
deb=$(ls "$scratch"/dist/*.deb)
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$scratch/work"
touch "$root/var/lib/dpkg/status"
dpkg_here=(dpkg --root="$root" --admindir="$root/var/lib/dpkg" --force-not-root
           --force-bad-path --log=/dev/null)
manual=$root/usr/share/man/man1/tarnwick.1.gz
# The installed shell runs where only the scratch folder can be written, as
# every shell the tests start does (tests/scenarios/sandbox.py).
in_sandbox=(bwrap --ro-bind / / --dev-bind /dev /dev --bind "$scratch" "$scratch"
            --unshare-pid --proc /proc --die-with-parent --chdir "$scratch/work" --)

# Only informational tags may remain, and each of those needs an override.
lintian_is_clean() {
  local tags
  tags=$(lintian --pedantic -I -E "$deb" 2>/dev/null | grep -v '^N:' || true)
  [ -z "$tags" ] || { echo "$tags"; return 1; }
}
installs() { "${dpkg_here[@]}" -i "$deb" >/dev/null; }
says_farewell() {
  [ "$(printf 'exit\n' | "${in_sandbox[@]}" "$root/usr/bin/tarnwick"; echo " $?")" = \
    "Exit Tarnwick.. 1" ]
}
lists_its_directory() {
  [ "$(printf 'dir\n' | "${in_sandbox[@]}" "$root/usr/bin/tarnwick" | sort | tr '\n' '|')" = \
    "Directory :.|Directory :..|Exit Tarnwick..|" ]
}
# The exact texts render exactly, with no blank widened, so that a user may
# copy them into a script.
manual_renders() {
  local page text
  [ -z "$(zcat "$manual" | groff -man -Tutf8 -ww 2>&1 >/dev/null)" ] || return 1
  page=$(MANWIDTH=80 man -l "$manual" 2>/dev/null | col -b)
  for text in "Enter path/name of new directory: " "Enter name of directory of remove: " \
              "Directory :name" "Error code = number" "Exit Tarnwick.." "Error nunber: n"; do
    grep -qF "$text" <<<"$page" || { echo "not rendered exactly: $text"; return 1; }
  done
}
manual_has_version() { zcat "$manual" | grep -q "^\.TH TARNWICK 1 \"[0-9-]*\" \"Tarnwick $version\""; }
ships_licence_and_changelog() {
  [ -f "$root/usr/share/doc/tarnwick/copyright" ] &&
    zcat "$root/usr/share/doc/tarnwick/changelog.gz" | grep -q "## \[$version\]"
}
removes_cleanly() {
  "${dpkg_here[@]}" -r tarnwick >/dev/null && [ ! -e "$root/usr/bin/tarnwick" ] && [ ! -e "$manual" ]
}
# The static libraries' sources are named, with their exact versions.
records_built_using() {
  dpkg-deb -f "$deb" Built-Using | grep -q -E '^glibc \(= [^)]+\), gcc-[0-9]+ \(= [^)]+\)$'
}
# An install under any prefix takes the program and its documents, and none
# of the Debian package's own files.
installs_under_a_prefix() {
  cmake --install "$native_build" --prefix "$scratch/prefix" >/dev/null &&
    [ -x "$scratch/prefix/bin/tarnwick" ] &&
    [ -z "$(find "$scratch/prefix" -name 'changelog.Debian*' -o -path '*lintian*')" ]
}

# The maintainer comes from DEBFULLNAME and DEBEMAIL, as Debian's tools
# take it, or is a placeholder that says it is one: configured both ways,
# the package's contact and its Debian changelog's sign-off agree.
maintainer_when() {
  local folder=$scratch/maintainer-$1
  shift
  env "$@" cmake -S "$here/../.." -B "$folder" -DTARNWICK_TESTS=OFF >/dev/null &&
    sed -n 's/^set(CPACK_PACKAGE_CONTACT "\(.*\)")$/\1/p' "$folder/CPackConfig.cmake" &&
    sed -n 's/^ -- \(.*\)  .*$/\1/p' "$folder/changelog.Debian"
}
twice() { printf '%s\n%s' "$1" "$1"; }
takes_the_maintainer_from_the_environment() {
  [ "$(maintainer_when named DEBFULLNAME="Ada Lovelace" DEBEMAIL=ada@example.org)" = \
    "$(twice "Ada Lovelace <ada@example.org>")" ] &&
    [ "$(maintainer_when unnamed -u DEBFULLNAME -u DEBEMAIL)" = \
      "$(twice "Placeholder Maintainer <placeholder@tarnwick.invalid>")" ]
}

check "the maintainer is DEBFULLNAME <DEBEMAIL>, or a marked placeholder" \
  takes_the_maintainer_from_the_environment
check "lintian shows no error, warning or unexplained note" lintian_is_clean
check "the .deb names the sources it has built in" records_built_using
check "an install under a prefix has no Debian-only files" installs_under_a_prefix
check "the .deb installs into a scratch root" installs
check "the installed shell says farewell and exits 1" says_farewell
check "the installed shell lists its directory" lists_its_directory
check "the manual page renders without a warning" manual_renders
check "the manual page carries the project's version" manual_has_version
check "the licence and the changelog are shipped" ships_licence_and_changelog
check "the .deb removes cleanly" removes_cleanly

if [ $# -ge 2 ] && [ -f "$2/tarnwick.exe" ]; then
  (cd "$2" && cpack -G ZIP -B "$scratch/dist" >/dev/null)
  zip=$(ls "$scratch"/dist/*.zip)
  folder=tarnwick-$version-win32
  (cd "$scratch" && unzip -q "$zip")
  zip_layout() {
    [ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = \
      "$folder/CHANGELOG.txt $folder/LICENSE.txt $folder/NOTICE.txt $folder/README.txt $folder/tarnwick.exe " ]
  }
  texts_in_crlf() {
    local text
    for text in README.txt LICENSE.txt CHANGELOG.txt NOTICE.txt; do
      [ "$(grep -c $'\r$' "$scratch/$folder/$text")" = "$(wc -l < "$scratch/$folder/$text")" ] ||
        return 1
    done
  }
  # pefile reads the resources as Windows does.
  exe_resources() {
    /usr/bin/python3 "$here/exe_resources.py" "$scratch/$folder/tarnwick.exe" "$version"
  }
  check "the zip holds one versioned folder with the program and its documents" zip_layout
  check "the zip's text files have CR LF line ends" texts_in_crlf
  check "the .exe gives the project's version, and a manifest where Windows reads it" exe_resources
fi
[ -z "$failed" ]
