# Tests of the search window (QtTest, offscreen).
set(zelk_window_tests ${CMAKE_CURRENT_LIST_DIR}/window)

zelk_add_qtest(window_fields_test
  SOURCES ${zelk_window_tests}/SearchFieldsTest.cpp
  LIBS zelk_mainwindow)

zelk_add_qtest(search_controller_test
  SOURCES ${zelk_window_tests}/SearchControllerTest.cpp
  LIBS zelk_mainwindow)

add_library(zelk_window_testenv STATIC ${zelk_window_tests}/WindowTestEnv.cpp ${zelk_window_tests}/WindowTestEnv.h
  ${zelk_window_tests}/WindowTestAccess.h)
target_link_libraries(zelk_window_testenv PUBLIC zelk_mainwindow Qt6::Test)
zelk_warnings(zelk_window_testenv)

foreach(name WindowLayoutTest WindowSettingsTest WindowSearchTest SaveSearchTest)
  if(EXISTS ${zelk_window_tests}/${name}.cpp)
    string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" test_name ${name})
    string(TOLOWER ${test_name} test_name)
    zelk_add_qtest(${test_name}
      SOURCES ${zelk_window_tests}/${name}.cpp
      LIBS zelk_window_testenv zelk_resources)
  endif()
endforeach()
