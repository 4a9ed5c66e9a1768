# Install layout (GNUInstallDirs): the programs and tools in bin, their
# manual pages in share/man/man1, the demo data in share/tollbrook-utilities,
# the README in share/doc/tollbrook-utilities. The package's name is also
# the name of its data and documentation directories, as on Debian.
set(PACKAGE_NAME tollbrook-utilities)
set(CMAKE_INSTALL_DOCDIR "share/doc/${PACKAGE_NAME}" CACHE PATH "Documentation (DATAROOTDIR/doc/${PACKAGE_NAME})")
include(GNUInstallDirs)
set(PACKAGE_DATADIR "${CMAKE_INSTALL_DATADIR}/${PACKAGE_NAME}")

# The demo data: every data file of demo/ (sample data files, sample menus
# and their text, sample documents), whatever is there; not the scripts
# that make them.
install(DIRECTORY demo/ DESTINATION ${PACKAGE_DATADIR}
  PATTERN "*.py" EXCLUDE
  PATTERN "*.sh" EXCLUDE
  PATTERN "__pycache__" EXCLUDE)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
