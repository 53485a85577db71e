# `cpack -G DEB` in the build tree: the Debian package of what cmake/Install.cmake
# installs, under /usr. Its Depends are what dpkg-shlibdeps finds the programs
# linked against, and the fonts the windows and the Unicode export draw with.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rubrikon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Rubrikon maintainers")
set(CPACK_PACKAGE_CONTACT "${RUBRIKON_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert modern Russian text into Church Slavonic orthography")
# CPack writes the summary as the synopsis and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Rubrikon turns a document in modern Russian spelling into Church Slavonic
orthography for typesetting with the Irmologion fonts: breathings, accents,
titlos, the old letters and numerals, placed from a database of words that
grows with every answer. It reads and writes RTF and plain text and exports
Unicode Church Slavonic text, HTML, ODF text documents and XeLaTeX, set in the
Church Slavonic font Ponomar (SIL Open Font License), which it ships.
.
This package holds the desktop program, the command-line tool rubrikon-cli
and the shipped database, which each user's own copy starts from.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RUBRIKON_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-noto-core, fonts-oldstandard")
# Qt's own Russian texts (file dialogs, message box buttons).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_IGNORE_FILES /build/ /\\.git/)
include(CPack)
