# Install layout (freedesktop places under the prefix) and the .deb made from it by CPack.
include(GNUInstallDirs)

install(TARGETS bounce-brawl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(BB_APP_ID org.bouncebrawl.BounceBrawl)
install(FILES dist/${BB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${BB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES dist/icons/bounce-brawl-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME bounce-brawl.png)
endforeach()
install(FILES dist/icons/bounce-brawl.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES dist/bounce-brawl.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bounce-brawl)

set(CPACK_PACKAGE_NAME bounce-brawl)
set(CPACK_PACKAGE_VENDOR "The Bounce Brawl developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Launch your crowd over the boards and win the ring fight")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Bounce Brawl developers <bounce-brawl@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Launch your crowd over the boards and win the ring fight\n"
    " A small 3D arcade game: drag back on your character, let go, fly over three boards and fight\n"
    " the computer's crowd in the ring. Mouse, touch, keyboard and game controller.")
# The libraries' packages come from dpkg-shlibdeps; the font is found at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-dejavu-core | fonts-freefont-ttf | fonts-liberation2")
set(CPACK_GENERATOR DEB)
include(CPack)
