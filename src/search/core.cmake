# The engine's core: criteria, wildcard matching, character tables and content
# search (target zelk_search). No Qt.
add_library(zelk_search STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AttributesCriteria.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ByteScan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentCriteria.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentOccurrences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentScanners.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateTimeCriteria.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileCriteria.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LegacyText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchingLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Persistent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchCriteria.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SizeCriteria.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StringList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Wildcard.cpp
)
target_include_directories(zelk_search PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelk_search PUBLIC zelk_platform)
zelk_warnings(zelk_search)
