# `cmake --install`: the two programs, the icon in the hicolor theme and the
# desktop entry, in the standard places under CMAKE_INSTALL_PREFIX. The
# engine-only build installs zelkfind alone.
include(GNUInstallDirs)

install(TARGETS zelkfind RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The document extractor, which the programs look for beside themselves.
if(TARGET zelkextract)
  install(TARGETS zelkextract RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(NOT ZELK_ENGINE_ONLY)
  install(TARGETS zelksearch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  set(zelk_icon_dir "${CMAKE_CURRENT_SOURCE_DIR}/resources/icons")
  set(zelk_hicolor "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor")
  install(FILES "${zelk_icon_dir}/zelksearch.png" DESTINATION "${zelk_hicolor}/256x256/apps")
  foreach(size IN ITEMS 16 32 48)
    install(FILES "${zelk_icon_dir}/zelksearch-${size}.png" DESTINATION "${zelk_hicolor}/${size}x${size}/apps"
            RENAME zelksearch.png)
  endforeach()
  install(FILES "${zelk_icon_dir}/zelksearch.svg" DESTINATION "${zelk_hicolor}/scalable/apps")
  install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/resources/zelksearch.desktop"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")

  # The saved-search file type (*.zelksearch), which the desktop entry's MimeType
  # names; file managers learn it once update-mime-database has run.
  install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/resources/zelksearch-mime.xml"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/mime/packages" RENAME zelksearch.xml)
endif()
