# Run by CPack on the staged Debian package before it is built: strips the
# program the way Debian packages are stripped, dropping the compiler's
# .comment and .note sections too.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/tavrel")
list(FILTER programs INCLUDE REGEX "/bin/tavrel$")
foreach(program IN LISTS programs)
  execute_process(
    COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded ${program}
    RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "strip failed on ${program}: ${stripped}")
  endif()
endforeach()
if(NOT programs)
  message(FATAL_ERROR "no bin/tavrel under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
