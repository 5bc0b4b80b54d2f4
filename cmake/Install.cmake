# What `cmake --install` puts on a desktop: the three programs, the menu entry, the icons in the
# hicolor theme and a manual page for each program. DESTDIR is honoured by CMake itself.
include(GNUInstallDirs)

foreach(program veltrasco veltrasco-cli veltrasco-feed)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(VELTRASCO_RESOURCES ${PROJECT_SOURCE_DIR}/resources)
install(FILES ${VELTRASCO_RESOURCES}/desktop/veltrasco.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
  install(FILES ${VELTRASCO_RESOURCES}/icons/veltrasco-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME veltrasco.png)
endforeach()
install(FILES ${VELTRASCO_RESOURCES}/icons/veltrasco.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VELTRASCO_RESOURCES}/man/veltrasco.1 ${VELTRASCO_RESOURCES}/man/veltrasco-cli.1
              ${VELTRASCO_RESOURCES}/man/veltrasco-feed.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
