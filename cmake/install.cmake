# Install layout (GNUInstallDirs): the programs and tools in bin, their
# manual pages in share/man/man1, the README, the changelog and the sample
# files (in examples/) in share/doc/tollbrook-utilities. The package's name
# is also the name of its documentation directory, as on Debian.
set(PACKAGE_NAME tollbrook-utilities)
set(CMAKE_INSTALL_DOCDIR "share/doc/${PACKAGE_NAME}" CACHE PATH "Documentation (DATAROOTDIR/doc/${PACKAGE_NAME})")
include(GNUInstallDirs)
set(PACKAGE_EXAMPLESDIR "${CMAKE_INSTALL_DOCDIR}/examples")

# The sample files: every data file of demo/ (sample data files, sample
# menus and their text, sample documents), whatever is there; not the
# scripts that make them.
install(DIRECTORY demo/ DESTINATION ${PACKAGE_EXAMPLESDIR}
  PATTERN "*.py" EXCLUDE
  PATTERN "*.sh" EXCLUDE
  PATTERN "__pycache__" EXCLUDE)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

