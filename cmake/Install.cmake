# Install layout (freedesktop places under the prefix) and the .deb made from it by CPack, laid out
# as Debian keeps a game: the binary in games/, the man page and changelog gzipped, a machine-readable
# copyright file, the debug symbols in a -dbgsym package beside the .deb.
include(GNUInstallDirs)

set(BB_INSTALL_GAMESDIR games CACHE STRING "where the game's binary goes, under the prefix")
set(BB_APP_ID org.bouncebrawl.bouncebrawl)
set(BB_CONTACT "The Bounce Brawl developers <developers@bouncebrawl.org>")
set(BB_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/bounce-brawl)

install(TARGETS bounce-brawl RUNTIME DESTINATION ${BB_INSTALL_GAMESDIR})
set(BB_PO ${PROJECT_SOURCE_DIR}/content/po)
file(STRINGS ${BB_PO}/LINGUAS bb_linguas REGEX "^[a-zA-Z_]+$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BB_PO}/LINGUAS)
# The metainfo names the languages the game speaks besides English: one <lang> per entry of
# BB_LANGUAGES, the catalogues of content/po (they translate the game's own text too).
set(BB_LANGUAGES ${bb_linguas})
set(BB_METAINFO_LANGUAGES "")
if(BB_LANGUAGES)
  string(APPEND BB_METAINFO_LANGUAGES "  <languages>\n")
  foreach(lang IN LISTS BB_LANGUAGES)
    string(APPEND BB_METAINFO_LANGUAGES "    <lang>${lang}</lang>\n")
  endforeach()
  string(APPEND BB_METAINFO_LANGUAGES "  </languages>\n")
endif()
set(BB_METAINFO_TEMPLATE ${CMAKE_BINARY_DIR}/dist/template/${BB_APP_ID}.metainfo.xml)
configure_file(dist/${BB_APP_ID}.metainfo.xml ${BB_METAINFO_TEMPLATE} @ONLY)
# The desktop entry and the metainfo with every catalogue's translations merged in by gettext's
# msgfmt (content/po/LINGUAS names the catalogues).
find_program(BB_MSGFMT msgfmt)
if(NOT BB_MSGFMT)
  message(FATAL_ERROR "msgfmt is missing; install gettext")
endif()
list(TRANSFORM bb_linguas PREPEND ${BB_PO}/ OUTPUT_VARIABLE bb_po_files)
list(TRANSFORM bb_po_files APPEND .po)
set(BB_DESKTOP ${CMAKE_BINARY_DIR}/dist/${BB_APP_ID}.desktop)
set(BB_METAINFO ${CMAKE_BINARY_DIR}/dist/${BB_APP_ID}.metainfo.xml)
add_custom_command(OUTPUT ${BB_DESKTOP} ${BB_METAINFO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
  COMMAND ${BB_MSGFMT} --desktop --template=${PROJECT_SOURCE_DIR}/dist/${BB_APP_ID}.desktop -d ${BB_PO} -o ${BB_DESKTOP}
  COMMAND ${BB_MSGFMT} --xml --template=${BB_METAINFO_TEMPLATE} -d ${BB_PO} -o ${BB_METAINFO}
  DEPENDS dist/${BB_APP_ID}.desktop ${BB_METAINFO_TEMPLATE} ${BB_PO}/LINGUAS ${bb_po_files}
  COMMENT "the desktop entry and metainfo in every language")
add_custom_target(bb_dist ALL DEPENDS ${BB_DESKTOP} ${BB_METAINFO})
install(FILES ${BB_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BB_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES dist/icons/bounce-brawl-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME bounce-brawl.png)
endforeach()
install(FILES dist/icons/bounce-brawl.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Gzipped without the file's name and time inside (-n), so that one tree always packs to the same bytes.
set(bb_gzipped)
foreach(doc bounce-brawl.6 changelog)
  set(out ${PROJECT_BINARY_DIR}/dist/${doc})
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/dist/${doc} ${out}
    COMMAND gzip -9nf ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/dist/${doc} VERBATIM)
  list(APPEND bb_gzipped ${out}.gz)
endforeach()
add_custom_target(bb_gzipped_docs ALL DEPENDS ${bb_gzipped})
install(FILES ${PROJECT_BINARY_DIR}/dist/bounce-brawl.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/dist/changelog.gz dist/copyright DESTINATION ${BB_DOCDIR})
install(FILES README.md DESTINATION ${BB_DOCDIR})

set(CPACK_PACKAGE_NAME bounce-brawl)
set(CPACK_PACKAGE_VENDOR "The Bounce Brawl developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Launch your crowd over the boards and win the ring fight")
# Paragraphs of at most 80 columns; CPack indents them and marks the blank line between.
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/dist/description.txt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BB_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The binary goes stripped; its symbols go to bounce-brawl-dbgsym (a .ddeb beside the .deb).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The libraries' packages come from dpkg-shlibdeps; the font is found at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-dejavu-core | fonts-freefont-ttf | fonts-liberation2")
set(CPACK_GENERATOR DEB)
include(CPack)
