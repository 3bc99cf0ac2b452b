# What `make install` puts where, and the packages built from it:
#   POSIX build:   bin/tavrel, the gzipped manual page, the shell function
#                  for bash, zsh and dash and those for elvish, xonsh,
#                  tcsh and PowerShell (tavrel.ps1) under share/tavrel/,
#                  the one for fish where fish finds it by itself, and the
#                  documents;
#                  a Debian package of them.
#   Windows build: a zip of one folder for PATH: the batch file tavrel.cmd
#                  that moves the command prompt, tavrel.ps1 that defines
#                  the PowerShell function, README.txt and LICENSE,
#                  with the program in bin\tavrel.exe, where it does not
#                  shadow the batch file (cmd prefers .exe to .cmd in one
#                  folder).
# The POSIX build's files come in components: tavrel (everything a user
# runs and reads), license (LICENSE, for make install) and debian (the
# Debian copyright file, changelog and lintian overrides, for the package,
# which points at the system's copy of the licence instead).
include(GNUInstallDirs)

if(TAVREL_HOST STREQUAL "windows")
  install(TARGETS tavrel RUNTIME DESTINATION bin)
  install(FILES shell/tavrel.cmd cmake/zip/README.txt LICENSE DESTINATION .)
  install(FILES shell/tavrel.ps1 DESTINATION .)
else()
  # Compressed without a name or time stamp, so that the same page gives
  # the same bytes.
  set(tavrel_gzip_docs ${CMAKE_BINARY_DIR}/tavrel.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(
    OUTPUT ${tavrel_gzip_docs}
    COMMAND sh -c "gzip -9n -c \"$1\" >tavrel.1.gz && gzip -9n -c \"$2\" >changelog.gz"
            sh ${PROJECT_SOURCE_DIR}/man/tavrel.1 ${PROJECT_SOURCE_DIR}/cmake/deb/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/man/tavrel.1 ${PROJECT_SOURCE_DIR}/cmake/deb/changelog
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    VERBATIM)
  add_custom_target(tavrel_gzip_docs ALL DEPENDS ${tavrel_gzip_docs})

  install(TARGETS tavrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tavrel)
  install(FILES ${CMAKE_BINARY_DIR}/tavrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT tavrel)
  install(FILES shell/tavrel.sh shell/tavrel.elv shell/tavrel.xsh shell/tavrel.csh
                shell/tavrel.ps1 DESTINATION ${CMAKE_INSTALL_DATADIR}/tavrel COMPONENT tavrel)
  install(FILES shell/tavrel.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_functions.d
          COMPONENT tavrel)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tavrel)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)
  install(FILES cmake/deb/copyright ${CMAKE_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian)
  install(FILES cmake/deb/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME tavrel COMPONENT debian)
endif()

set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VENDOR "The Tavrel Authors")
set(CPACK_PACKAGE_CONTACT "The Tavrel Authors <authors@tavrel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "move to the next sibling directory")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tavrel.example.org")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(TAVREL_HOST STREQUAL "windows")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tavrel-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Tavrel moves sideways in the directory tree: from the current directory\n\
to the next sibling directory in alphabetical order, wrapping round after\n\
the last. It prints the sibling it chose and puts a change-directory\n\
command for it on the clipboard. A shell function moves the shell itself:\n\
fish loads its own by itself; for bash, zsh and dash, source\n\
/usr/share/tavrel/tavrel.sh from the shell's start-up file; elvish, xonsh\n\
and tcsh have theirs beside it.")
  # The run-time libraries that the program links, worked out from the
  # binary.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # One package of the components that belong in it.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL tavrel debian)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  # Stripped as Debian strips, also of the compiler's notes and comments.
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb/strip.cmake)
  # The program linked as a static PIE carries the C library, the C++
  # run-time and GCC's support library: the source packages of the
  # archives the compiler links them from, at their installed versions.
  # Worked out where dpkg is (elsewhere no Debian package is built); what
  # cannot be found stops the packaging, not the build.
  find_program(TAVREL_DPKG_QUERY dpkg-query)
  if(TAVREL_HAS_STATIC_PIE AND TAVREL_DPKG_QUERY)
    set(built_using "")
    foreach(archive libc.a libstdc++.a libgcc.a libgcc_eh.a)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${archive}
                      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
      file(REAL_PATH "${path}" path)
      execute_process(COMMAND ${TAVREL_DPKG_QUERY} --search "${path}" OUTPUT_VARIABLE owner
                      RESULT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT found EQUAL 0)
        set(CPACK_TAVREL_BUILT_USING_MISSING "${path}")
        break()
      endif()
      string(REGEX REPLACE "[:,].*" "" owner "${owner}")
      execute_process(
        COMMAND ${TAVREL_DPKG_QUERY} --show
                "--showformat=\${source:Package} (= \${source:Version})" ${owner}
        OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(APPEND built_using "${source}")
    endforeach()
    list(REMOVE_DUPLICATES built_using)
    list(SORT built_using)
    list(JOIN built_using ", " CPACK_TAVREL_BUILT_USING)
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb/built_using.cmake)
  endif()
endif()

include(CPack)
