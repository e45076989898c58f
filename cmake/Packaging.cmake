# `cpack -G DEB` in the build folder: a Debian package of what the install
# rules put in place, under /usr. Configure with -DCMAKE_INSTALL_PREFIX=/usr
# so that the man pages name the folders the package installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME misadose)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(MISADOSE_PACKAGE_MAINTAINER "MISADOSE developers <misadose@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${MISADOSE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MISADOSE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reference for mishaps with anticancer drugs in children")
# Lines of at most 80 characters, as the package tools show them.
set(CPACK_PACKAGE_DESCRIPTION [=[
A keyboard-driven reference for clinicians facing a mishap with an
anticancer drug given to a child: an overdose, a poisoning, a drug given
by the wrong route. It shows an 80x25 screen of framed windows and menus
in a text terminal: pick a drug or drug class and the kind of incident,
then one of six topics (case characteristics, reported toxicities with
their timelines, reported interventions, suggested management, case
references, non-English references), read from nine data files.

The data set bundled in this package is synthetic demonstration data: it
is not clinical guidance, and its references are fictitious. The data tool
misadose-data builds data files from a TOML source, checks them and turns
them back into their source.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries the binaries link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

# What Debian wants beside the installed files: the copyright file, the
# changelog and the man pages compressed. Added to the staged tree only, so
# that a plain install stays as it is.
set(MISADOSE_DEB_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(MISADOSE_DEB_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)
set(MISADOSE_DEB_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
set(MISADOSE_DEB_MAN_DIR ${CMAKE_INSTALL_MANDIR})
set(MISADOSE_DEB_BIN_DIR ${CMAKE_INSTALL_BINDIR})
set(MISADOSE_DEB_STRIP ${CMAKE_STRIP})
configure_file(${CMAKE_SOURCE_DIR}/packaging/deb_staging.cmake.in ${CMAKE_BINARY_DIR}/packaging/deb_staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/deb_staging.cmake)

# No source package from a build folder.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/")
include(CPack)
