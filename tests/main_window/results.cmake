# Tests of the results list widget (QtTest, offscreen).
zelk_add_qtest(zelk_resultslist_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/results/ZelkResultsListTest.cpp
  LIBS zelk_resultslist)
