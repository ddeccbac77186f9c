cmake_minimum_required(VERSION 3.25)

# Run with: cmake -DZELK_SOURCE_DIR=<source tree> -P CheckIncludeLayering.cmake
#
# The folders of src/ each include, besides their own headers, only those of
# the folders below them. Fails naming every include line that points up.

if(NOT ZELK_SOURCE_DIR)
  message(FATAL_ERROR "ZELK_SOURCE_DIR is not set")
endif()

# Folder, then the folders (or single headers) its files may include.
set(Allowed_platform "")
set(Allowed_search platform)
set(Allowed_index platform search)
set(Allowed_extract platform search)
set(Allowed_documents platform search extract/ExtractTypes.h extract/ExtractProtocol.h)
set(Allowed_cli platform search index documents extract/ExtractTypes.h savedsearch/ZelkCsv.h)
set(Allowed_settings platform)
set(Allowed_weblink "")
set(Allowed_ads weblink)
set(Allowed_controls weblink ads/ZelkAdView.h)
set(Allowed_resultdata platform search)
set(Allowed_savedsearch platform resultdata)
set(Folders platform search index extract documents cli settings weblink ads controls resultdata savedsearch)

set(Violations "")
foreach(Folder IN LISTS Folders)
  file(GLOB_RECURSE Files "${ZELK_SOURCE_DIR}/src/${Folder}/*.h" "${ZELK_SOURCE_DIR}/src/${Folder}/*.cpp")
  foreach(File IN LISTS Files)
    file(STRINGS "${File}" Lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/[^\"]*\"")
    foreach(Line IN LISTS Lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" Header "${Line}")
      string(REGEX REPLACE "/.*$" "" HeaderFolder "${Header}")
      if(HeaderFolder STREQUAL Folder OR HeaderFolder IN_LIST Allowed_${Folder} OR Header IN_LIST Allowed_${Folder})
        continue()
      endif()
      file(RELATIVE_PATH Shown "${ZELK_SOURCE_DIR}" "${File}")
      list(APPEND Violations "${Shown}: ${Header}")
    endforeach()
  endforeach()
endforeach()

if(Violations)
  list(JOIN Violations "\n  " Text)
  message(FATAL_ERROR "Includes that point up:\n  ${Text}")
endif()
message(STATUS "Every include points down.")
