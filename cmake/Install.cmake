# What `cmake --install` puts where (under CMAKE_INSTALL_PREFIX, /usr in the
# Debian package): the programs in bin/, the shipped database in
# share/rubrikon/base/ (which the programs find beside their bin/), and for
# the desktop the menu entry, the icon in every size, the AppStream metadata,
# the manual pages, the copyright and the changelog. The generated files are
# made at build time in install-files/ of the build tree.

include(GNUInstallDirs)

set(RUBRIKON_APP_ID org.rubrikon.Rubrikon)
set(RUBRIKON_MAINTAINER "Rubrikon maintainers <maintainers@users.noreply.c-seed-06d01527.example>")
set(RUBRIKON_ICON_SIZES 16 22 24 32 48 64 128 256)
set(pkg ${CMAKE_SOURCE_DIR}/packaging)
set(gen ${CMAKE_BINARY_DIR}/install-files)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# rubrikon_require_program(VAR NAME DEBIAN_PACKAGE)
function(rubrikon_require_program var name debian)
  find_program(${var} ${name})
  if(NOT ${var})
    message(FATAL_ERROR "${name} was not found. On Debian: apt-get install ${debian} "
                        "(scripts/install-deps installs every package the build needs). "
                        "To build without the files to install: -DRUBRIKON_INSTALL_FILES=OFF.")
  endif()
endfunction()

install(TARGETS rubrikon-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/base/ DESTINATION ${CMAKE_INSTALL_DATADIR}/rubrikon/base
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(docdir ${CMAKE_INSTALL_DATADIR}/doc/rubrikon)
install(FILES ${pkg}/copyright DESTINATION ${docdir})

# The Church Slavonic font, unchanged, with its licence: where fontconfig
# finds it for every program, and where the desktop program looks beside its
# bin/ (share/fonts/truetype/rubrikon). The build tree has it in the same
# place under the build folder, so the program finds it there uninstalled.
set(RUBRIKON_FONT_FILES ${CMAKE_SOURCE_DIR}/data/fonts/Ponomar.ttf)
install(FILES ${RUBRIKON_FONT_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/fonts/truetype/rubrikon
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${CMAKE_SOURCE_DIR}/data/fonts/Ponomar-OFL.txt DESTINATION ${docdir}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY ${RUBRIKON_FONT_FILES} ${CMAKE_SOURCE_DIR}/data/fonts/Ponomar-OFL.txt
     DESTINATION ${CMAKE_BINARY_DIR}/share/fonts/truetype/rubrikon)

if(NOT RUBRIKON_INSTALL_FILES)
  return()
endif()

rubrikon_require_program(RUBRIKON_GZIP gzip gzip)
file(MAKE_DIRECTORY ${gen})

# The manual page of rubrikon-cli, written by the program from the texts of
# its --help.
add_custom_command(
  OUTPUT ${gen}/rubrikon-cli.1.gz
  COMMAND $<TARGET_FILE:rubrikon-cli> --man-page > ${gen}/rubrikon-cli.1
  COMMAND ${RUBRIKON_GZIP} -9nf ${gen}/rubrikon-cli.1
  DEPENDS rubrikon-cli
  COMMENT "Writing the manual page of rubrikon-cli"
  VERBATIM)
set(outputs ${gen}/rubrikon-cli.1.gz)
install(FILES ${gen}/rubrikon-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

configure_file(${pkg}/changelog.in ${gen}/changelog @ONLY)
add_custom_command(
  OUTPUT ${gen}/changelog.gz
  COMMAND ${RUBRIKON_GZIP} -9nc ${gen}/changelog > ${gen}/changelog.gz
  DEPENDS ${gen}/changelog ${pkg}/changelog.in
  VERBATIM)
list(APPEND outputs ${gen}/changelog.gz)
install(FILES ${gen}/changelog.gz DESTINATION ${docdir})

if(TARGET rubrikon)
  install(TARGETS rubrikon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  configure_file(${pkg}/rubrikon.1.in ${gen}/rubrikon.1 @ONLY)
  add_custom_command(
    OUTPUT ${gen}/rubrikon.1.gz
    COMMAND ${RUBRIKON_GZIP} -9nc ${gen}/rubrikon.1 > ${gen}/rubrikon.1.gz
    DEPENDS ${gen}/rubrikon.1 ${pkg}/rubrikon.1.in
    VERBATIM)
  list(APPEND outputs ${gen}/rubrikon.1.gz)
  install(FILES ${gen}/rubrikon.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  install(FILES ${pkg}/${RUBRIKON_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${pkg}/${RUBRIKON_APP_ID}.metainfo.xml.in ${gen}/${RUBRIKON_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${gen}/${RUBRIKON_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon: the drawing itself, and a PNG of it in each size.
  rubrikon_require_program(RUBRIKON_RSVG rsvg-convert librsvg2-bin)
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${pkg}/rubrikon.svg DESTINATION ${icons}/scalable/apps)
  foreach(size ${RUBRIKON_ICON_SIZES})
    set(png ${gen}/icons/${size}x${size}/rubrikon.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}/icons/${size}x${size}
      COMMAND ${RUBRIKON_RSVG} --width=${size} --height=${size} --output=${png} ${pkg}/rubrikon.svg
      DEPENDS ${pkg}/rubrikon.svg
      VERBATIM)
    list(APPEND outputs ${png})
    install(FILES ${png} DESTINATION ${icons}/${size}x${size}/apps)
  endforeach()
endif()

add_custom_target(rubrikon_install_files ALL DEPENDS ${outputs})
