# A program or tool of the package, defined in one call:
#   tollbrook_program(NAME [FULL_SCREEN] SOURCES file... [LINKS library...])
# its executable, linked with LINKS alone (a full-screen program, whose
# main hands its body to launch/, with launch too); its install rule; and
# its name in the one list of installed programs, the global property
# TOLLBROOK_PROGRAMS (a full-screen one also in
# TOLLBROOK_FULL_SCREEN_PROGRAMS), which the manual pages (man/), the
# package's strip step (cmake/package.cmake), the install tests, the
# command-line test and the link test read.
function(tollbrook_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg FULL_SCREEN "" "SOURCES;LINKS")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "tollbrook_program(${name} [FULL_SCREEN] SOURCES file... [LINKS library...])")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINKS})
  if(arg_FULL_SCREEN)
    target_link_libraries(${name} PRIVATE launch)
    set_property(GLOBAL APPEND PROPERTY TOLLBROOK_FULL_SCREEN_PROGRAMS ${name})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY TOLLBROOK_PROGRAMS ${name})
endfunction()
