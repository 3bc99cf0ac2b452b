# Run by CPack on each Debian package once it is built: the program is
# linked as a static PIE, so the package names, in a Built-Using field, the
# source packages whose code is linked into it (the C library, the C++
# run-time and GCC's support library), as Debian asks of a package that
# carries such code. CPack writes no such field itself; this adds it to the
# control file and builds the package again from its unpacked tree.
if(CPACK_TAVREL_BUILT_USING_MISSING)
  message(FATAL_ERROR "no Debian package holds ${CPACK_TAVREL_BUILT_USING_MISSING}, "
                      "which the program links in: the package cannot name its source")
endif()
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" RESULT_VARIABLE unpacked)
  if(NOT unpacked EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not unpack ${deb}: ${unpacked}")
  endif()
  # The one paragraph of the control file, without the blank line that
  # CPack ends it with, then the field.
  file(READ "${tree}/DEBIAN/control" control)
  string(STRIP "${control}" control)
  file(WRITE "${tree}/DEBIAN/control" "${control}\nBuilt-Using: ${CPACK_TAVREL_BUILT_USING}\n")
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${deb}"
                  OUTPUT_QUIET RESULT_VARIABLE packed)
  file(REMOVE_RECURSE "${tree}")
  if(NOT packed EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not build ${deb}: ${packed}")
  endif()
endforeach()
