# `cmake --install`: the two programs, the icon in the hicolor theme and the
# desktop entry, in the standard places under CMAKE_INSTALL_PREFIX. Each piece
# is installed only when it is part of this build or checkout.
include(GNUInstallDirs)

foreach(program IN ITEMS zelksearch zelkfind)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(zelk_icon_dir "${CMAKE_CURRENT_SOURCE_DIR}/resources/icons")
set(zelk_hicolor "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor")
if(EXISTS "${zelk_icon_dir}/zelksearch.png")
  install(FILES "${zelk_icon_dir}/zelksearch.png" DESTINATION "${zelk_hicolor}/256x256/apps")
endif()
foreach(size IN ITEMS 16 32 48)
  if(EXISTS "${zelk_icon_dir}/zelksearch-${size}.png")
    install(FILES "${zelk_icon_dir}/zelksearch-${size}.png" DESTINATION "${zelk_hicolor}/${size}x${size}/apps"
            RENAME zelksearch.png)
  endif()
endforeach()
if(EXISTS "${zelk_icon_dir}/zelksearch.svg")
  install(FILES "${zelk_icon_dir}/zelksearch.svg" DESTINATION "${zelk_hicolor}/scalable/apps")
endif()

install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/resources/zelksearch.desktop"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")

# The saved-search file type (*.zelksearch), which the desktop entry's MimeType
# names; file managers learn it once update-mime-database has run.
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/resources/zelksearch-mime.xml"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/mime/packages" RENAME zelksearch.xml)
