# Debian's build flags, as a Debian package is built with them: those of
# dpkg-buildflags, with all of its hardening (fortified calls, the stack
# protector, relocations read-only and bound at the start). On wherever
# dpkg-buildflags is found, but for the sanitizer and fuzzing builds, whose
# instrumentation they would only disturb. The flags come first, so that
# the build type's optimisation still stands.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND NOT SANITIZE AND NOT BUILD_FUZZERS)
  set(debian_flags_default ON)
else()
  set(debian_flags_default OFF)
endif()
option(DEBIAN_BUILD_FLAGS "Build with Debian's hardened flags (dpkg-buildflags)" ${debian_flags_default})

if(DEBIAN_BUILD_FLAGS)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "DEBIAN_BUILD_FLAGS needs dpkg-buildflags (dpkg-dev)")
  endif()
  set(debian_flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # From the source directory: the file prefix map it gives names it.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE debian_flags_${kind}
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  set(CMAKE_CXX_FLAGS "${debian_flags_CPPFLAGS} ${debian_flags_CXXFLAGS} ${CMAKE_CXX_FLAGS}")
  set(CMAKE_EXE_LINKER_FLAGS "${debian_flags_LDFLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
endif()
