# A program or tool of the package, defined in one call:
#   tollbrook_program(NAME SOURCES file... [LINKS library...])
#   tollbrook_program(NAME FULL_SCREEN [LINKS library...])
# its executable, linked with LINKS alone; its install rule; and its name
# in the one list of installed programs, the global property
# TOLLBROOK_PROGRAMS, which the manual pages (man/), the package's strip
# step (cmake/package.cmake), the install tests, the command-line test and
# the link test read. A full-screen program is a folder of its own: its
# body, state and screens in NAME_lib (every source of the folder but
# main.cpp, on the library, seeing its own folder), which the tests link
# too, and main.cpp, which hands the body to launch/; its name is also in
# TOLLBROOK_FULL_SCREEN_PROGRAMS.
function(tollbrook_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg FULL_SCREEN "" "SOURCES;LINKS")
  if(arg_UNPARSED_ARGUMENTS OR (arg_FULL_SCREEN AND arg_SOURCES) OR NOT (arg_FULL_SCREEN OR arg_SOURCES))
    message(FATAL_ERROR "tollbrook_program(${name} SOURCES file... | FULL_SCREEN [LINKS library...])")
  endif()
  if(arg_FULL_SCREEN)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    add_library(${name}_lib STATIC ${sources})
    layer_include_root(${name}_lib PUBLIC ${folder})
    target_link_libraries(${name}_lib PUBLIC applib)
    set(arg_SOURCES main.cpp)
    list(APPEND arg_LINKS ${name}_lib launch)
    set_property(GLOBAL APPEND PROPERTY TOLLBROOK_FULL_SCREEN_PROGRAMS ${name})
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINKS})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY TOLLBROOK_PROGRAMS ${name})
endfunction()
