# The Debian package, built with CPack from a Release build:
#   cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
#   cmake --build build/release && (cd build/release && cpack -G DEB)
# Depends is worked out by dpkg-shlibdeps from the installed binaries, and
# names the printing libraries, which the programs load when a page first
# needs them and so do not link, and the font they draw PDFs with; the
# programs are built with Debian's flags (cmake/debian_flags.cmake). There is no licence yet, and so no
# copyright file.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tollbrook")
set(CPACK_PACKAGE_CONTACT "Tollbrook utilities maintainers <maintainers@tollbrook.invalid>"
  CACHE STRING "Maintainer of the Debian package (Name <address>)")
# The changelog, in Debian's format and compressed as Debian keeps it
# (gzip -9n: no name, no time stamp).
configure_file(cmake/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nkf changelog
  DEPENDS ${CMAKE_BINARY_DIR}/changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "record patcher and heading printer for Tollbrook data files")
set(CPACK_PACKAGE_DESCRIPTION
"recpatch walks one of the office application's numbered data files
(XDAT0.TXT to XDAT255.TXT) in fixed-size records, shows each as a
hexadecimal dump with its characters, lets you change one byte and delete
records, and writes the result as a copy; the input is never written.
headscan runs the application's home menu from its basic files and prints,
for one named document or a number of files of a directory, the document's
name and its headings on a PCL printer page. Both are full-screen programs
for an 80 x 25 terminal. pclview shows captured printer pages as text;
menus shows and builds the basic files that hold the menus.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries the programs link: those they load at the first job
# for a print queue (libcups2) or page drawn as a PDF (libcairo2,
# libfontconfig1, libpaper1; platform/host_library.h), at the versions
# dpkg-shlibdeps said when they were linked; and the font of the PDF that a
# print queue gets.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libcups2 (>= 1.7.0), libcairo2 (>= 1.15.8), libfontconfig1 (>= 2.12.6), libpaper1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client, ncurses-term")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

# As Debian strips its programs: without the .comment section either (the
# names of the compilers that made them). The programs are the installed
# ones (tollbrook_program).
get_property(STRIPPED_PROGRAMS GLOBAL PROPERTY TOLLBROOK_PROGRAMS)
foreach(program ${STRIPPED_PROGRAMS})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
