# The ad provider (HTTP fetch of the ad document) and the ad manager that
# rotates the ads in a display control.
add_library(zelk_ads STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ZelkAdProvider.h
  ${CMAKE_CURRENT_LIST_DIR}/ZelkAdProvider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZelkAdResponse.h
  ${CMAKE_CURRENT_LIST_DIR}/ZelkAdResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZelkAdMgr.h
  ${CMAKE_CURRENT_LIST_DIR}/ZelkAdMgr.cpp
  ${PROJECT_SOURCE_DIR}/src/controls/ZelkAdView.h)
target_include_directories(zelk_ads PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zelk_ads PUBLIC Qt6::Core Qt6::Network pugixml::pugixml)
zelk_warnings(zelk_ads)
