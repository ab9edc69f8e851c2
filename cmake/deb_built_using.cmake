# Run by CPack after it has made the .deb: adds the Built-Using field, which
# CPack cannot write itself. The program is linked statically, and Debian
# records the exact sources of what a package has built in. What it holds
# is read from the program's link map, whichever compiler made it: each
# archive member and each object file the linker took from the system (the
# C library, the C++ library, the compiler's runtime and start files), the
# Debian package it came from, and that package's source and version. A
# part no package owns stops the step, and the .deb is removed, since its
# sources could not be named. The package is then unpacked and packed
# again with dpkg-deb, which takes its times from SOURCE_DATE_EPOCH as
# CPack does.

# The files the link took parts from, as the map names them: the archive
# members it included ("/path/libc.a(member.o)" at the start of a line)
# and the object files it loaded ("LOAD /path/crt1.o"). Tarnwick's own
# objects are named by relative paths and are left out.
function(linked_system_files map result)
  file(STRINGS ${map} lines REGEX "^(LOAD )?/")
  set(files "")
  foreach(line IN LISTS lines)
    # (Each test on its own: a failed MATCHES clears what an earlier one
    # matched.)
    set(file "")
    if(line MATCHES "^(/[^(]+\\.a)\\([^)]+\\)$")
      set(file "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^LOAD (/.+\\.o)$")
      set(file "${CMAKE_MATCH_1}")
    endif()
    if(NOT file STREQUAL "")
      cmake_path(NORMAL_PATH file)
      list(APPEND files "${file}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${result} ${files} PARENT_SCOPE)
endfunction()

# The installed package that owns a file: asked by its path as the linker
# gave it, then with its links resolved (a /lib that is a link to /usr/lib).
function(owning_package file result)
  file(REAL_PATH ${file} real)
  foreach(path IN ITEMS ${file} ${real})
    execute_process(COMMAND dpkg-query --search ${path} OUTPUT_VARIABLE found
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND found MATCHES "^([^:, ]+)(:[^:, ]+)?: ")
      set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

# Stops the step with the message given, without the .deb.
function(fail package)
  file(REMOVE "${package}")
  string(CONCAT why ${ARGN})
  message(FATAL_ERROR "${why}; no .deb is made")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  if(NOT EXISTS "${CPACK_TARNWICK_LINK_MAP}")
    fail("${package}" "the link map ${CPACK_TARNWICK_LINK_MAP} is missing: the Built-Using field "
                    "is read from it")
  endif()
  linked_system_files(${CPACK_TARNWICK_LINK_MAP} files)
  set(sources "")
  foreach(file IN LISTS files)
    owning_package(${file} owner)
    if(owner STREQUAL "")
      fail("${package}" "the program links ${file}, which no installed Debian package owns, so "
                      "Built-Using cannot name its source")
    endif()
    execute_process(COMMAND dpkg-query --show "--showformat=\${source:Package} (= \${source:Version})"
                            ${owner}
                    OUTPUT_VARIABLE source RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed OR source STREQUAL "")
      fail("${package}" "no source package is known for ${owner}, which holds ${file}: ${error}")
    endif()
    list(APPEND sources "${source}")
  endforeach()
  if(sources STREQUAL "")
    continue()  # nothing of the system is built in
  endif()
  list(REMOVE_DUPLICATES sources)
  list(SORT sources)
  list(JOIN sources ", " built_using)
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/DEBIAN/control control)
  string(STRIP "${control}" control)
  file(WRITE ${tree}/DEBIAN/control "${control}\nBuilt-Using: ${built_using}\n")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
