# Tests of the ad provider and the ad manager, against an HTTP server on
# 127.0.0.1 that the tests run themselves.
add_library(zelk_ads_testsupport STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ZelkTestHttpServer.h
  ${CMAKE_CURRENT_LIST_DIR}/ZelkTestHttpServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZelkStandInView.h)
target_include_directories(zelk_ads_testsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelk_ads_testsupport PUBLIC zelk_ads Qt6::Network Qt6::Widgets)
zelk_warnings(zelk_ads_testsupport)

zelk_add_qtest(tst_ZelkAdProvider
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ZelkAdProvider.cpp
  LIBS zelk_ads zelk_ads_testsupport)
zelk_add_qtest(tst_ZelkAdMgr
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ZelkAdMgr.cpp
  LIBS zelk_ads zelk_ads_testsupport Qt6::Widgets)
if(TARGET zelk_controls)
  zelk_add_qtest(tst_ZelkAdLinkLabel
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ZelkAdLinkLabel.cpp
    LIBS zelk_ads zelk_ads_testsupport zelk_controls)
endif()
