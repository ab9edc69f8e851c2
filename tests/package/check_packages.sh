#!/usr/bin/env bash
# Builds the packages into a scratch folder and checks them as a user and a
# packager would meet them: lintian finds nothing to warn of; the .deb
# installs into a scratch root with its own dpkg database, its shell runs
# from there, its manual page renders without a warning and with its exact
# texts as they are, and it removes cleanly; README.md's install and
# uninstall lines do what they say; its maintainer comes from
# DEBFULLNAME and DEBEMAIL (a name holding " quoted) or is a placeholder
# lintian takes; its Built-Using field names the sources of the libraries
# linked in, built with g++ or with clang++; the zip holds one versioned
# folder with the program, whose version resource gives the project's
# version, and its documents in CR LF, NOTICE.txt with the notice of every
# runtime part the .exe's link map names, and no zip is made when one is
# missing.
#   check_packages.sh NATIVE_BUILD_DIR [WIN32_BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The shell's own texts, from the one list the rows use.
shell_text() {
  /usr/bin/python3 -c "import sys; sys.path.insert(0, sys.argv[1]); import texts
print(getattr(texts, sys.argv[2]), end='')" "$here/../scenarios" "$1"
}
farewell=$(shell_text FAREWELL)
version=$(sed -n 's/^project(tarnwick VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# What the tools run here leave in TMPDIR (lintian its mldbm-elf-* files)
# goes with the scratch folder; and none reads a setting from the caller's
# home folder.
mkdir "$scratch/tmp" "$scratch/home-of-the-tools"
export TMPDIR=$scratch/tmp HOME=$scratch/home-of-the-tools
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
in_sandbox=(/usr/bin/python3 "$here/../scenarios/sandbox.py" --writable "$scratch"
            --own-processes --die-with-parent --chdir "$scratch/work" --)

# Only informational tags may remain, and each of those needs an override.
lintian_is_clean() {
  local tags
  tags=$(lintian --no-cfg --pedantic -I -E "${1:-$deb}" 2>/dev/null | grep -v '^N:' || true)
  [ -z "$tags" ] || { echo "$tags"; return 1; }
}
installs() { "${dpkg_here[@]}" -i "$deb" >/dev/null; }
says_farewell() {
  [ "$(printf 'exit\n' | "${in_sandbox[@]}" "$root/usr/bin/tarnwick"; echo " $?")" = \
    "$farewell 1" ]
}
lists_its_directory() {
  [ "$(printf 'dir\n' | "${in_sandbox[@]}" "$root/usr/bin/tarnwick" | sort | tr '\n' '|')" = \
    "$(shell_text DOTS | tr '\n' '|')$farewell|" ]
}
# The exact texts render exactly, with no blank widened, so that a user may
# copy them into a script.
manual_renders() {
  local page text
  [ -z "$(zcat "$manual" | groff -man -Tutf8 -ww 2>&1 >/dev/null)" ] || return 1
  page=$(MANWIDTH=80 man -l "$manual" 2>/dev/null | col -b)
  for text in "$(shell_text MKDIR)" "$(shell_text RDDIR)" \
              "Directory :name" "Error code = number" "$farewell" "Error nunber: n"; do
    grep -qF "$text" <<<"$page" || { echo "not rendered exactly: $text"; return 1; }
  done
}
# Nor is a blank doubled or set before a punctuation mark next to any exact
# text or quoted name, at any of several widths.
manual_keeps_its_blanks() { /usr/bin/python3 "$here/manual_blanks.py" "$manual"; }
manual_has_version() { zcat "$manual" | grep -q "^\.TH TARNWICK 1 \"[0-9-]*\" \"Tarnwick $version\""; }
ships_licence_changelog_and_differences() {
  [ -f "$root/usr/share/doc/tarnwick/copyright" ] &&
    zcat "$root/usr/share/doc/tarnwick/DIFFERENCES.md.gz" | grep -q "^# " &&
    zcat "$root/usr/share/doc/tarnwick/changelog.gz" | grep -q "## \[$version\]"
}
# DRIVING.md's programs, as its reader runs them: drive.py sends the shell a
# line at a time, and show_answers.py gives each command's answer through
# answers.py beside it.
ships_the_driving_programs() {
  local examples=$root/usr/share/doc/tarnwick/examples
  zcat "$root/usr/share/doc/tarnwick/DRIVING.md.gz" | grep -q '^```python answers.py$' &&
    [ "$(printf 'dir\nexit\n' | "${in_sandbox[@]}" "$examples/drive.py" "$root/usr/bin/tarnwick" |
         sort | tr '\n' '|'; echo " $?")" = "$(shell_text DOTS | tr '\n' '|')$farewell| 1" ] &&
    [ "$(printf 'mkdir docs\nrddir docs\n' | "${in_sandbox[@]}" "$examples/show_answers.py" \
         "$root/usr/bin/tarnwick" | tr '\n' '|')" = \
      "b'$(shell_text MKDIR)success.\\n'|b'$(shell_text RDDIR)success.\\n'|" ]
}
removes_cleanly() {
  "${dpkg_here[@]}" -r tarnwick >/dev/null && [ ! -e "$root/usr/bin/tarnwick" ] && [ ! -e "$manual" ]
}
# The static libraries' sources are named, with their exact versions: the C
# library's and that of the C++ library the compiler links (clang++ takes
# GCC's), as dpkg knows them.
source_of() {  # FILE
  dpkg-query -W -f='${source:Package} (= ${source:Version})' \
    "$(dpkg-query -S "$(realpath "$1")" | cut -d: -f1)"
}
built_using_is_right() {  # DEB COMPILER
  local expected
  expected="$(source_of "$("$2" -print-file-name=libstdc++.a)"), $(source_of /usr/lib/x86_64-linux-gnu/libc.a)"
  [ "$(dpkg-deb -f "$1" Built-Using)" = "$expected" ] ||
    { echo "$2 gave Built-Using: $(dpkg-deb -f "$1" Built-Using), not $expected"; return 1; }
}
records_built_using() { built_using_is_right "$deb" g++; }
# Another compiler (clang++, which the README allows) links the same
# libraries statically, and its .deb must name them too.
records_built_using_with_clang() {
  local build=$scratch/clang
  CXX=clang++ cmake -S "$here/../.." -B "$build" -DTARNWICK_TESTS=OFF >/dev/null 2>&1 &&
    cmake --build "$build" -j 4 >/dev/null &&
    (cd "$build" && cpack -G DEB -B "$scratch/clang-dist" >/dev/null) &&
    built_using_is_right "$scratch"/clang-dist/*.deb clang++
}
# An install under any prefix takes the program and its documents, and none
# of the Debian package's own files.
installs_under_a_prefix() {
  cmake --install "$native_build" --prefix "$scratch/prefix" >/dev/null &&
    [ -x "$scratch/prefix/bin/tarnwick" ] &&
    [ -z "$(find "$scratch/prefix" -name 'changelog.Debian*' -o -path '*lintian*')" ]
}
# README.md's install and uninstall lines, as a user runs them from the
# source's top folder (the build folder being this one), with HOME a
# scratch folder: the program, its page and its documents go in, and all
# of them out again, with the folders the install made.
readme_line() {  # its start: the line without its comment
  sed -n "s|^\($1.*[^ ]\)  *# .*$|\1|p" "$here/../../README.md" | head -1 |
    sed "s|build/native|$native_build|g"
}
installs_and_uninstalls_as_the_readme_says() {
  local home=$scratch/home install uninstall
  install=$(readme_line "cmake --install build/native")
  uninstall=$(readme_line "xargs rm")
  [ -n "$install" ] && [ -n "$uninstall" ] || { echo "README.md has no such lines"; return 1; }
  mkdir -p "$home"
  local sandboxed=(/usr/bin/python3 "$here/../scenarios/sandbox.py" --writable "$scratch"
                   --writable "$native_build" --die-with-parent --chdir "$here/../.." --)
  HOME=$home "${sandboxed[@]}" bash -c "$install" >/dev/null &&
    [ -x "$home/.local/bin/tarnwick" ] && [ -f "$home/.local/share/man/man1/tarnwick.1.gz" ] &&
    [ -f "$home/.local/share/doc/tarnwick/copyright" ] &&
    HOME=$home "${sandboxed[@]}" bash -c "$uninstall" >/dev/null &&
    [ -z "$(find "$home/.local" -mindepth 1)" ]
}

# The maintainer comes from DEBFULLNAME and DEBEMAIL, each counted when set
# and not empty, as dch reads them (a DEBEMAIL of "Name <address>" alone
# too), or is a placeholder that says it is one: the package's contact and
# its Debian changelog's sign-off agree, and a re-configure without the
# variables (as CMake starts when CMakeLists.txt changes) keeps the value.
configure_with() {  # ENV... as env takes them: -u NAME first, then NAME=VALUE
  env "$@" cmake -S "$here/../.." -B "$build_folder" -DTARNWICK_TESTS=OFF >/dev/null 2>&1
}
maintainer_said() {  # CPack's value, as CMake reads its escapes, and the sign-off
  sed -n 's/^set(CPACK_PACKAGE_CONTACT "\(.*\)")$/\1/p' "$build_folder/CPackConfig.cmake" |
    sed 's/\\\(.\)/\1/g' &&
    sed -n 's/^ -- \(.*\)  .*$/\1/p' "$build_folder/changelog.Debian"
}
twice() { printf '%s\n%s' "$1" "$1"; }
placeholder="Placeholder Maintainer <placeholder@tarnwick.invalid>"
maintainer_is() {  # EXPECTED NAME ENV...
  local expected=$1
  build_folder=$scratch/maintainer-$2
  shift 2
  configure_with "$@" && [ "$(maintainer_said)" = "$(twice "$expected")" ] ||
    { echo "$* gave: $(maintainer_said | head -1), not $expected"; return 1; }
}
takes_the_maintainer_from_the_environment() {
  maintainer_is "Ada Lovelace <ada@example.org>" named \
      DEBFULLNAME="Ada Lovelace" DEBEMAIL=ada@example.org &&
    maintainer_is "Ada Lovelace <ada@example.org>" in-debemail \
      -u DEBFULLNAME DEBEMAIL="Ada Lovelace <ada@example.org>" &&
    maintainer_is "Ada King <ada@example.org>" both-named \
      DEBFULLNAME="Ada King" DEBEMAIL="Ada Lovelace <ada@example.org>" &&
    maintainer_is '"José \"JJ\" Müller; Jr." <jj@example.org>' quoted \
      DEBFULLNAME='José "JJ" Müller; Jr.' DEBEMAIL=jj@example.org &&
    maintainer_is '"Doe, John" <jj@example.org>' quoted-already \
      -u DEBFULLNAME DEBEMAIL='"Doe, John" <jj@example.org>' &&
    maintainer_is "$placeholder" unset -u DEBFULLNAME -u DEBEMAIL &&
    maintainer_is "$placeholder" empty DEBFULLNAME= DEBEMAIL= &&
    maintainer_is "$placeholder" name-alone -u DEBEMAIL DEBFULLNAME="Ada Lovelace" &&
    maintainer_is "$placeholder" address-alone -u DEBFULLNAME DEBEMAIL=ada@example.org
}
keeps_the_maintainer_on_a_reconfigure() {
  maintainer_is "Ada Lovelace <ada@example.org>" kept \
      DEBFULLNAME="Ada Lovelace" DEBEMAIL=ada@example.org &&
    maintainer_is "Ada Lovelace <ada@example.org>" kept -u DEBFULLNAME -u DEBEMAIL &&
    maintainer_is "Ada Lovelace <ada@example.org>" kept DEBFULLNAME= DEBEMAIL=
}
# The .deb of a build configured with both empty, and of one whose name
# holds " and ; and so is quoted: its Maintainer field as configured, and
# lintian reads it as a name and an address.
lintian_takes_the_maintainer() {  # CONFIGURED-AS EXPECTED
  build_folder=$scratch/maintainer-$1
  cmake --build "$build_folder" -j 2 >/dev/null &&
    (cd "$build_folder" && cpack -G DEB -B "$scratch/$1-dist" >/dev/null) &&
    [ "$(dpkg-deb -f "$scratch/$1"-dist/*.deb Maintainer)" = "$2" ] &&
    lintian_is_clean "$scratch/$1"-dist/*.deb
}
lintian_takes_the_placeholder() { lintian_takes_the_maintainer empty "$placeholder"; }
lintian_takes_a_quoted_name() {
  lintian_takes_the_maintainer quoted '"José \"JJ\" Müller; Jr." <jj@example.org>'
}

check "the maintainer is taken from DEBFULLNAME and DEBEMAIL, or is a marked placeholder" \
  takes_the_maintainer_from_the_environment
check "the maintainer stays when CMake configures again without them" \
  keeps_the_maintainer_on_a_reconfigure
check "lintian takes the placeholder maintainer" lintian_takes_the_placeholder
check "lintian takes a maintainer whose name holds a quote, quoted" lintian_takes_a_quoted_name
check "lintian shows no error, warning or unexplained note" lintian_is_clean
check "the .deb names the sources it has built in" records_built_using
check "the .deb built with clang++ names the sources it has built in" records_built_using_with_clang
check "an install under a prefix has no Debian-only files" installs_under_a_prefix
check "README.md's install and uninstall lines put everything in and take it out" \
  installs_and_uninstalls_as_the_readme_says
check "the .deb installs into a scratch root" installs
check "the installed shell says farewell and exits 1" says_farewell
check "the installed shell lists its directory" lists_its_directory
check "the manual page renders without a warning" manual_renders
check "the manual page has no blank out of place next to an exact text" manual_keeps_its_blanks
check "the manual page carries the project's version" manual_has_version
check "the licence, the changelog and the differences are shipped" ships_licence_changelog_and_differences
check "DRIVING.md and its programs are shipped, and run as it says" ships_the_driving_programs
check "the .deb removes cleanly" removes_cleanly

if [ $# -ge 2 ] && [ -f "$2/tarnwick.exe" ]; then
  win32_build=$2
  (cd "$win32_build" && cpack -G ZIP -B "$scratch/dist" >/dev/null)
  zip=$(ls "$scratch"/dist/*.zip)
  folder=tarnwick-$version-win32
  (cd "$scratch" && unzip -q "$zip")
  zip_layout() {
    [ "$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')" = \
      "$folder/CHANGELOG.txt $folder/LICENSE.txt $folder/NOTICE.txt $folder/README.txt $folder/answers.c $folder/answers.h $folder/drive.c $folder/tarnwick.exe " ]
  }
  texts_in_crlf() {
    local text
    for text in README.txt LICENSE.txt CHANGELOG.txt NOTICE.txt drive.c answers.c answers.h; do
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
  # Every runtime part the linker took in, as its map names them, has its
  # notice in NOTICE.txt.
  notices_for_the_linked_parts() {
    /usr/bin/python3 "$here/../../packaging/exe_notices.py" "$win32_build/tarnwick.map" "$scratch/$folder/NOTICE.txt"
  }
  # Nor is a zip made whose NOTICE.txt lacks a part the .exe links in: here
  # the link map also names a member of winpthreads, as the posix thread
  # model links it, and the zip's own check stops CPack, naming it.
  refuses_a_zip_without_its_notices() {
    local map=$scratch/with-winpthreads.map
    awk '{ print } /^Archive member included/ && !done { getline; print
           print "/usr/i686-w64-mingw32/lib/libwinpthread.a(libwinpthread_la-mutex.o)"
           print "                              x.o (pthread_mutex_lock)"; done = 1 }' \
      "$win32_build/tarnwick.map" > "$map"
    ! (cd "$win32_build" && cpack -G ZIP -B "$scratch/refused" -D CPACK_TARNWICK_LINK_MAP="$map" \
         > "$scratch/refused.log" 2>&1) &&
      grep -q 'no zip is made' "$scratch/refused.log" &&
      grep -q 'winpthreads/src/mutex.c' "$scratch/refused.log" &&
      [ -z "$(find "$scratch/refused" -name '*.zip' -not -path '*/_CPack_Packages/*')" ]
  }
  check "the .exe gives the project's version, and a manifest where Windows reads it" exe_resources
  check "NOTICE.txt has the notice of every runtime part the .exe's link map names" \
    notices_for_the_linked_parts
  check "no zip is made whose NOTICE.txt lacks a part the .exe links in" \
    refuses_a_zip_without_its_notices
fi
[ -z "$failed" ]
