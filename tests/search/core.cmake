# Tests of the engine's core: criteria, wildcard, content search.
if(NOT TARGET zelk_search)
  return()
endif()
# Windows: the tests that need no POSIX file system, run under wine, and the
# Windows side of the path rules.
if(WIN32)
  zelk_add_gtest(zelk_search_core_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/test_locale.cpp
      ${CMAKE_CURRENT_LIST_DIR}/wildcard_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/content_search_test.cpp
    LIBS zelk_search
    LABELS engine
    TIMEOUT 300)
  return()
endif()
zelk_add_gtest(zelk_search_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_locale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wildcard_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/criteria_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/matching_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/content_search_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/content_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/matching_lines_test.cpp
  LIBS zelk_search
  LABELS engine
  TIMEOUT 300)
