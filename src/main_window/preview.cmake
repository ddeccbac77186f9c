# The preview pane under the results list (zelk_preview): the matching lines
# of the current item, read by the engine's matchers on a background thread.
# Included from src/main_window/CMakeLists.txt.
set(zelk_preview_dir ${CMAKE_CURRENT_SOURCE_DIR}/preview)
add_library(zelk_preview STATIC
  ${zelk_preview_dir}/ZelkLineOpener.cpp
  ${zelk_preview_dir}/ZelkLineOpener.h
  ${zelk_preview_dir}/ZelkPreviewContent.cpp
  ${zelk_preview_dir}/ZelkPreviewContent.h
  ${zelk_preview_dir}/ZelkPreviewController.cpp
  ${zelk_preview_dir}/ZelkPreviewController.h
  ${zelk_preview_dir}/ZelkPreviewPane.cpp
  ${zelk_preview_dir}/ZelkPreviewPane.h
  ${zelk_preview_dir}/ZelkPreviewReader.cpp
  ${zelk_preview_dir}/ZelkPreviewReader.h)
target_include_directories(zelk_preview PUBLIC ${zelk_preview_dir} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zelk_preview PUBLIC Qt6::Widgets zelk_search zelk_resultslist zelk_settings)
zelk_warnings(zelk_preview)
