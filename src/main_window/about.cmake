# zelk_about: the About box (FormAboutUnit) and the resource helpers
# (ZelkRtlUtils). The pictures themselves are in zelk_resources, which each
# executable links directly.
add_library(zelk_about STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ClickableImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClickableImage.h
  ${CMAKE_CURRENT_LIST_DIR}/FormAboutUnit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormAboutUnit.h
  ${CMAKE_CURRENT_LIST_DIR}/ZelkRtlUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZelkRtlUtils.h)
target_include_directories(zelk_about PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelk_about PUBLIC Qt6::Widgets)
foreach(dep zelk_controls zelk_weblink)
  if(TARGET ${dep})
    target_link_libraries(zelk_about PUBLIC ${dep})
  endif()
endforeach()
zelk_warnings(zelk_about)
