# Run by CPack after it has made the .deb: adds the Built-Using field, which
# CPack cannot write itself. The program links the C and C++ libraries
# statically, and Debian records the exact sources of what a package has
# built in. The package is unpacked and packed again with dpkg-deb, which
# takes its times from SOURCE_DATE_EPOCH as CPack does.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$" OR NOT CPACK_TARNWICK_BUILT_USING)
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/DEBIAN/control control)
  string(STRIP "${control}" control)
  file(WRITE ${tree}/DEBIAN/control "${control}\nBuilt-Using: ${CPACK_TARNWICK_BUILT_USING}\n")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
