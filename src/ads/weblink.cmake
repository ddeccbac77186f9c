# Opening web addresses in the browser (OpenURL).
add_library(zelk_weblink STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ZelkWebUrl.h
  ${CMAKE_CURRENT_LIST_DIR}/ZelkWebUtils.h
  ${CMAKE_CURRENT_LIST_DIR}/ZelkWebUtils.cpp)
target_include_directories(zelk_weblink PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zelk_weblink PUBLIC Qt6::Gui)
zelk_warnings(zelk_weblink)
