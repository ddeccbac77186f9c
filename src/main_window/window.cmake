# zelk_mainwindow: the search window and its controller (everything but
# main()); zelksearch: the program.
set(zelk_window_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(zelk_mainwindow STATIC
  ${zelk_window_dir}/HistoryLists.cpp
  ${zelk_window_dir}/HistoryLists.h
  ${zelk_window_dir}/LayoutTags.h
  ${zelk_window_dir}/MainMenus.cpp
  ${zelk_window_dir}/QtDispatcher.cpp
  ${zelk_window_dir}/QtDispatcher.h
  ${zelk_window_dir}/SaveSearchCommands.cpp
  ${zelk_window_dir}/SaveSearchCommands.h
  ${zelk_window_dir}/ScreenFit.cpp
  ${zelk_window_dir}/ScreenFit.h
  ${zelk_window_dir}/SearchController.cpp
  ${zelk_window_dir}/SearchController.h
  ${zelk_window_dir}/SearchFields.cpp
  ${zelk_window_dir}/SearchFields.h
  ${zelk_window_dir}/SearchHandlers.cpp
  ${zelk_window_dir}/SearchMainForm.cpp
  ${zelk_window_dir}/SearchMainLayout.cpp
  ${zelk_window_dir}/SignalCloser.cpp
  ${zelk_window_dir}/SignalCloser.h
  ${zelk_window_dir}/StatusProgress.cpp
  ${zelk_window_dir}/StatusProgress.h
  ${zelk_window_dir}/TestProbe.cpp
  ${zelk_window_dir}/TestProbe.h
  ${zelk_window_dir}/TopAligner.cpp
  ${zelk_window_dir}/TopAligner.h
  ${zelk_window_dir}/UpDownControl.cpp
  ${zelk_window_dir}/UpDownControl.h
  ${zelk_window_dir}/WindowSettings.cpp
  ${zelk_window_dir}/ZelkSearchMain.h)
target_include_directories(zelk_mainwindow PUBLIC ${zelk_window_dir} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zelk_mainwindow PUBLIC
  Qt6::Widgets zelk_findfile zelk_search zelk_settings zelk_controls zelk_weblink
  zelk_resultslist zelk_about zelk_ads zelk_savedsearch)
zelk_warnings(zelk_mainwindow)

add_executable(zelksearch ${zelk_window_dir}/main.cpp)
target_link_libraries(zelksearch PRIVATE zelk_mainwindow zelk_resources)
zelk_warnings(zelksearch)
