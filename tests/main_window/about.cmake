# The About box and the resource helpers.
if(TARGET zelk_about)
  zelk_add_qtest(about_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/about_test.cpp
    LIBS zelk_about zelk_resources)
endif()
