# Tests of the folder walk, the find-file component, its worker thread and
# zelkfind's option parsing.
if(NOT TARGET zelk_findfile)
  return()
endif()
if(WIN32)
  zelk_add_gtest(name_mask_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/name_mask_test.cpp
    LIBS zelk_findfile)
  return()
endif()

zelk_add_gtest(findfile_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/findfile_test.cpp
  LIBS zelk_findfile)
target_include_directories(findfile_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# Threaded tests: also run under ThreadSanitizer by ./test.sh (label thread).
zelk_add_gtest(search_thread_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/search_thread_test.cpp
  LIBS zelk_findfile
  LABELS thread)
target_include_directories(search_thread_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})

zelk_add_gtest(walk_robustness_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/walk_robustness_test.cpp
  LIBS zelk_findfile
  LABELS thread)
target_include_directories(walk_robustness_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})

zelk_add_gtest(name_mask_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/name_mask_test.cpp
  LIBS zelk_findfile)

zelk_add_gtest(parallel_search_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/parallel_search_test.cpp
  LIBS zelk_findfile
  LABELS thread)
target_include_directories(parallel_search_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
