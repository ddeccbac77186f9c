# Folder walk, find-file component, its worker thread and the dispatcher
# (target zelk_findfile, on the engine core zelk_search).
if(NOT TARGET zelk_search)
  return()
endif()
add_library(zelk_findfile STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Dispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReentrantLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FindFileComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderWalk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NameMask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParallelSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchThread.cpp
)
target_link_libraries(zelk_findfile PUBLIC zelk_search Threads::Threads)
zelk_warnings(zelk_findfile)
