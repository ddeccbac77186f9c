# The results list widget and its model (zelk_resultslist). It knows nothing
# of the search engine; it shares the platform layer's attribute bits.
# Included from src/main_window/CMakeLists.txt.
set(ZELK_RESULTS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/results)
add_library(zelk_resultslist STATIC
  ${ZELK_RESULTS_DIR}/ZelkResultTypes.h
  ${ZELK_RESULTS_DIR}/ZelkChunkedArray.h
  ${ZELK_RESULTS_DIR}/ZelkFileDetails.h
  ${ZELK_RESULTS_DIR}/ZelkFileDetails_posix.cpp
  ${ZELK_RESULTS_DIR}/ZelkNativePath.h
  ${ZELK_RESULTS_DIR}/ZelkNativePath.cpp
  ${ZELK_RESULTS_DIR}/ZelkCollationKeys.h
  ${ZELK_RESULTS_DIR}/ZelkCollationKeys.cpp
  ${ZELK_RESULTS_DIR}/ZelkLinkEmblem.h
  ${ZELK_RESULTS_DIR}/ZelkLinkEmblem.cpp
  ${ZELK_RESULTS_DIR}/ZelkTypeCache.h
  ${ZELK_RESULTS_DIR}/ZelkTypeCache.cpp
  ${ZELK_RESULTS_DIR}/ZelkThumbnailCache.h
  ${ZELK_RESULTS_DIR}/ZelkThumbnailCache.cpp
  ${ZELK_RESULTS_DIR}/ZelkResultsModel.h
  ${ZELK_RESULTS_DIR}/ZelkResultsModel.cpp
  ${ZELK_RESULTS_DIR}/ZelkResultsModelSort.cpp
  ${ZELK_RESULTS_DIR}/ZelkResultsModelSnapshot.cpp
  ${ZELK_RESULTS_DIR}/ZelkResultsSnapshot.h
  ${ZELK_RESULTS_DIR}/ZelkResultsDelegate.h
  ${ZELK_RESULTS_DIR}/ZelkResultsDelegate.cpp
  ${ZELK_RESULTS_DIR}/ZelkShellActions.cpp
  ${ZELK_RESULTS_DIR}/ZelkExplorerListView.h
  ${ZELK_RESULTS_DIR}/ZelkExplorerListView.cpp
  ${ZELK_RESULTS_DIR}/ZelkExplorerListActions.cpp
)
target_include_directories(zelk_resultslist PUBLIC ${ZELK_RESULTS_DIR})
target_link_libraries(zelk_resultslist PUBLIC Qt6::Widgets zelk_platform PRIVATE Qt6::Concurrent Qt6::DBus ICU::i18n ICU::uc)
zelk_warnings(zelk_resultslist)
