zelk_add_qtest(ads_weblink_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ZelkWebUtils.cpp
  LIBS zelk_weblink)
