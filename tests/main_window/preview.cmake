# Tests of the preview pane (QtTest, offscreen).
zelk_add_qtest(zelk_preview_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/preview/PreviewPaneTest.cpp
  LIBS zelk_preview zelk_settings)
