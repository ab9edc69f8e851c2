# What is installed, and the packages made of it: on POSIX a .deb, for
# Windows a zip. Included by CMakeLists.txt once the program's target is
# defined.

# The packages' maintainer, as dch reads DEBFULLNAME and DEBEMAIL: a
# variable counts when it is set and not empty; the name is DEBFULLNAME,
# or else the name in a DEBEMAIL of the form "Name <address>", and the
# address is DEBEMAIL's. (dch's other sources, NAME, EMAIL and the user's
# account, are not read.) The value is kept in the cache, so that a
# re-configure that CMake starts by itself, without those variables, keeps
# it; without them, -DTARNWICK_MAINTAINER=... sets it. Without any, a
# placeholder that says it is one, in a form lintian accepts.
#
# A name is written as a mail address's name (RFC 5322), as lintian reads
# the Maintainer field: one holding a character of that syntax's own, but
# the full stop (" ( ) , : ; < > @ [ ] \), goes between double quotes, with
# each " and \ in it escaped, unless it is quoted already. A line end, a
# tab or a control byte in either part would break the control file, and
# is refused.
set(maintainer_placeholder "Placeholder Maintainer <placeholder@tarnwick.invalid>")
set(maintainer_name "$ENV{DEBFULLNAME}")
set(maintainer_address "$ENV{DEBEMAIL}")
if(maintainer_address MATCHES "^(.*[^ ]) *<([^<>]+)>$")
  if(maintainer_name STREQUAL "")
    set(maintainer_name "${CMAKE_MATCH_1}")
  endif()
  set(maintainer_address "${CMAKE_MATCH_2}")
endif()
string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31
       127 control_bytes)
if("${maintainer_name}${maintainer_address}" MATCHES "[${control_bytes}]")
  message(FATAL_ERROR "DEBFULLNAME or DEBEMAIL holds a line end, a tab or another control "
                      "byte, which the packages' Maintainer field cannot hold")
endif()
if(maintainer_address MATCHES "[ \"<>]")
  message(FATAL_ERROR "DEBEMAIL's address \"${maintainer_address}\" holds a blank, \" or an "
                      "angle bracket: give it as address, or as Name <address>")
endif()
if(maintainer_name MATCHES "[][\"(),:;<>@\\\\]" AND
   NOT maintainer_name MATCHES "^\"([^\"\\\\]|\\\\.)*\"$")
  string(REGEX REPLACE "([\"\\\\])" "\\\\\\1" maintainer_name "${maintainer_name}")
  set(maintainer_name "\"${maintainer_name}\"")
endif()
if(NOT maintainer_name STREQUAL "" AND NOT maintainer_address STREQUAL "")
  set(TARNWICK_MAINTAINER "${maintainer_name} <${maintainer_address}>" CACHE STRING
      "The packages' maintainer, Name <address>" FORCE)
else()
  set(TARNWICK_MAINTAINER "${maintainer_placeholder}" CACHE STRING
      "The packages' maintainer, Name <address>")
endif()
if(TARNWICK_MAINTAINER STREQUAL maintainer_placeholder)
  message(NOTICE "DEBFULLNAME and DEBEMAIL give no maintainer: the packages name a placeholder")
endif()

# For the packages, the source folder's path is mapped out of the binaries
# (to "."), so that the same source gives the same bytes wherever it lies.
# Left off otherwise: debuggers and coverage tools need the real paths. An
# option of its own, not a flag in CMAKE_CXX_FLAGS, which is split at
# blanks and so could not hold a folder with one.
option(TARNWICK_MAP_SOURCE_PATH "Map the source folder's path out of the binaries" OFF)
if(TARNWICK_MAP_SOURCE_PATH)
  foreach(target IN ITEMS tarnwick tarnwick_shell)
    target_compile_options(${target} PRIVATE "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
  endforeach()
endif()

# The program's link map, which names every part the linker took in: the
# packaging reads it to tell which libraries the static program holds,
# for the .deb's Built-Using field and for the notices of the zip.
target_link_options(tarnwick PRIVATE "-Wl,-Map=${CMAKE_BINARY_DIR}/tarnwick.map")
set(CPACK_TARNWICK_LINK_MAP ${CMAKE_BINARY_DIR}/tarnwick.map)

# Installed as any small console tool: on POSIX the program, its manual page
# and its documents as Debian lays them out; for Windows a zip with one
# versioned folder holding the program and its documents in CR LF.
configure_file(docs/tarnwick.1.in ${CMAKE_BINARY_DIR}/tarnwick.1 @ONLY)
function(crlf_copy source destination)
  file(READ ${source} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${destination} "${text}")
endfunction()
if(WIN32)
  install(TARGETS tarnwick RUNTIME DESTINATION .)
  configure_file(docs/README-windows.txt.in ${CMAKE_BINARY_DIR}/README.lf @ONLY)
  crlf_copy(${CMAKE_BINARY_DIR}/README.lf ${CMAKE_BINARY_DIR}/README.txt)
  crlf_copy(LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt)
  crlf_copy(CHANGELOG.md ${CMAKE_BINARY_DIR}/CHANGELOG.txt)
  # README.txt's drivers for a Windows program, for the user to build.
  foreach(driver IN ITEMS drive.c answers.c answers.h)
    crlf_copy(docs/${driver} ${CMAKE_BINARY_DIR}/${driver})
  endforeach()
  # The GCC Runtime Library Exception goes in word for word, as its own
  # terms ask: from the copyright file of the toolchain that built the
  # .exe, not from a copy kept here.
  set(gcc_copyright /usr/share/doc/gcc-mingw-w64-base/copyright)
  if(NOT EXISTS ${gcc_copyright})
    message(FATAL_ERROR "${gcc_copyright} is missing: NOTICE.txt takes the GCC Runtime "
                        "Library Exception from it (Debian's gcc-mingw-w64-base)")
  endif()
  file(READ ${gcc_copyright} gcc_licences)
  string(REGEX MATCH "GCC RUNTIME LIBRARY EXCEPTION\n.*\nrequirements of the license of GCC\.\n"
         gcc_exception "${gcc_licences}")
  if(NOT gcc_exception)
    message(FATAL_ERROR "no GCC Runtime Library Exception found in ${gcc_copyright}")
  endif()
  file(READ docs/NOTICE-windows.txt notices)
  file(WRITE ${CMAKE_BINARY_DIR}/NOTICE.lf "${notices}\n${gcc_exception}")
  crlf_copy(${CMAKE_BINARY_DIR}/NOTICE.lf ${CMAKE_BINARY_DIR}/NOTICE.txt)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt
                ${CMAKE_BINARY_DIR}/CHANGELOG.txt ${CMAKE_BINARY_DIR}/NOTICE.txt
                ${CMAKE_BINARY_DIR}/drive.c ${CMAKE_BINARY_DIR}/answers.c
                ${CMAKE_BINARY_DIR}/answers.h DESTINATION .)
  # A zip whose NOTICE.txt does not cover every part the .exe links in is
  # not made: the check reads the link map and the notice as staged for
  # the zip.
  find_program(TARNWICK_PYTHON3 python3)
  set(CPACK_TARNWICK_PYTHON3 ${TARNWICK_PYTHON3})
  set(CPACK_TARNWICK_NOTICE_CHECK ${PROJECT_SOURCE_DIR}/packaging/exe_notices.py)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/zip_notices.cmake)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tarnwick-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  # What the package ships, compressed as Debian wants it: without names or
  # times inside, so that the same source gives the same package.
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tarnwick)
  # The project's changelog is changelog.gz; the package's own, in Debian's
  # form, changelog.Debian.gz.
  configure_file(packaging/changelog.Debian.in ${CMAKE_BINARY_DIR}/changelog.Debian @ONLY)
  # The manual page sends a reader to DIFFERENCES.md.gz and DRIVING.md.gz
  # beside them.
  add_custom_command(OUTPUT tarnwick.1.gz changelog.gz changelog.Debian.gz DIFFERENCES.md.gz
                            DRIVING.md.gz
    COMMAND gzip -n -9 -c ${CMAKE_BINARY_DIR}/tarnwick.1 > tarnwick.1.gz
    COMMAND gzip -n -9 -c ${PROJECT_SOURCE_DIR}/CHANGELOG.md > changelog.gz
    COMMAND gzip -n -9 -c ${CMAKE_BINARY_DIR}/changelog.Debian > changelog.Debian.gz
    COMMAND gzip -n -9 -c ${PROJECT_SOURCE_DIR}/docs/DIFFERENCES.md > DIFFERENCES.md.gz
    COMMAND gzip -n -9 -c ${PROJECT_SOURCE_DIR}/docs/DRIVING.md > DRIVING.md.gz
    DEPENDS ${CMAKE_BINARY_DIR}/tarnwick.1 ${CMAKE_BINARY_DIR}/changelog.Debian CHANGELOG.md
            docs/DIFFERENCES.md docs/DRIVING.md)
  add_custom_target(compressed_docs ALL DEPENDS tarnwick.1.gz changelog.gz changelog.Debian.gz
                                                DIFFERENCES.md.gz DRIVING.md.gz)
  # The programs DRIVING.md sets out whole ("```python NAME" to "```"), as
  # its examples: a program that starts with "#!" is installed to be run,
  # the others (a module to import) as they are.
  file(READ docs/DRIVING.md driving)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/docs/DRIVING.md)
  string(REGEX MATCHALL "```python [a-z_]+\\.py\n" openings "${driving}")
  set(driving_programs "")
  set(driving_modules "")
  foreach(opening IN LISTS openings)
    string(REGEX REPLACE "```python ([a-z_]+\\.py)\n" "\\1" name "${opening}")
    string(FIND "${driving}" "${opening}" start)
    string(LENGTH "${opening}" opening_length)
    math(EXPR start "${start} + ${opening_length}")
    string(SUBSTRING "${driving}" ${start} -1 rest)
    string(FIND "${rest}" "\n```\n" end)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" 0 ${end} program)
    file(WRITE ${CMAKE_BINARY_DIR}/examples/${name} "${program}")
    if(program MATCHES "^#!")
      list(APPEND driving_programs ${CMAKE_BINARY_DIR}/examples/${name})
    else()
      list(APPEND driving_modules ${CMAKE_BINARY_DIR}/examples/${name})
    endif()
  endforeach()
  if(NOT TARNWICK_SANITIZE)
    # The compiler's and the C library's version notes serve no user.
    add_custom_command(TARGET tarnwick POST_BUILD
      COMMAND objcopy --remove-section=.comment $<TARGET_FILE:tarnwick>)
  endif()
  install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/tarnwick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
                ${CMAKE_BINARY_DIR}/DIFFERENCES.md.gz ${CMAKE_BINARY_DIR}/DRIVING.md.gz
          DESTINATION ${doc_dir})
  install(PROGRAMS ${driving_programs} DESTINATION ${doc_dir}/examples)
  install(FILES ${driving_modules} DESTINATION ${doc_dir}/examples)
  # The Debian package's own files go into the .deb alone, never into an
  # install under some prefix.
  install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz DESTINATION ${doc_dir}
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME tarnwick COMPONENT debian EXCLUDE_FROM_ALL)
  set(CPACK_COMPONENTS_ALL Unspecified debian)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The exact Debian sources of every library part linked in statically,
  # whichever compiler linked them: read from the link map once the .deb is
  # made (cmake/deb_built_using.cmake).
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_built_using.cmake)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "${TARNWICK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small interactive command interpreter for directories")
# Debian's extended description, in lines under 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tarnwick reads command lines from standard input and knows four commands:
mkdir and rddir ask for a name and create or remove that directory, dir
lists the current directory, and exit ends the shell.

Every byte it writes is fixed, so a program that drives it a line at a time
(the manual page says how) can rely on it; a failed command prints the
Windows error number on every platform.
It is also built as a 32-bit Windows console program from the same source.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarnwick)
set(CPACK_STRIP_FILES ON)
# The values go into CPack's configuration as they are: a maintainer's
# name may hold " or \.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
