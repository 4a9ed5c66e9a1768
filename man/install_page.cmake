# Installs one manual page (MAN_PAGE_SOURCE, NAME.1.in) for the prefix being
# installed to; run by `cmake --install` and cpack, with CMAKE_INSTALL_PREFIX
# as it is then. The page names these paths:
#   @EXAMPLES_DIR@  the sample files      @DOC_DIR@  the documentation
# (with roff's escaped hyphens), and the version, @PROJECT_VERSION@.
function(installed_path relative out)
  if(IS_ABSOLUTE "${relative}")
    set(path "${relative}")
  else()
    set(path "${CMAKE_INSTALL_PREFIX}/${relative}")
  endif()
  string(REPLACE "-" "\\-" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

installed_path("${MAN_EXAMPLESDIR}" EXAMPLES_DIR)
installed_path("${MAN_DOCDIR}" DOC_DIR)
if(IS_ABSOLUTE "${MAN_MANDIR}")
  set(man1 "${MAN_MANDIR}/man1")
else()
  set(man1 "${CMAKE_INSTALL_PREFIX}/${MAN_MANDIR}/man1")
endif()

get_filename_component(name "${MAN_PAGE_SOURCE}" NAME_WE)
# Made aside, not in the build tree: an install may run as another user.
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file("${MAN_PAGE_SOURCE}" "${scratch}/${name}.1" @ONLY)
execute_process(COMMAND gzip -9n "${name}.1" WORKING_DIRECTORY "${scratch}" COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL DESTINATION "${man1}" TYPE FILE FILES "${scratch}/${name}.1.gz"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE "${scratch}")
