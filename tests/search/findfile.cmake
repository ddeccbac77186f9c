# Tests of the folder walk, the find-file component, its worker thread and
# zelkfind's option parsing.
if(NOT TARGET zelk_findfile)
  return()
endif()

zelk_add_gtest(findfile_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/findfile_test.cpp
  LIBS zelk_findfile)
target_include_directories(findfile_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
