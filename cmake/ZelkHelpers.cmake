# Shared build helpers.

# Warnings for our own targets (not for generated moc/rcc code); errors with
# ZELK_WERROR.
function(zelk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
                                           $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
  if(ZELK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ZELK_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes the sources that a unity batch includes for headers, and so
    # warns about every test fixture in an anonymous namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

macro(zelk_apply_sanitizers which)
  if("${which}" STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif("${which}" STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  elseif(NOT "${which}" STREQUAL "")
    message(FATAL_ERROR "ZELK_SANITIZE must be empty, 'address' or 'thread'")
  endif()
  if(NOT "${which}" STREQUAL "" AND NOT WIN32)
    # Sanitized programs are linked at a fixed address: a position-independent
    # one first relocates the sanitizer's record of every global, a third of
    # its start-up time, which the tests pay once per test. The sanitizers'
    # run-time libraries are linked in (as Clang does by itself), which saves
    # another sixth.
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      if("${which}" STREQUAL "address")
        add_link_options(-static-libasan -static-libubsan)
      else()
        add_link_options(-static-libtsan)
      endif()
    endif()
  endif()
endmacro()

# Replaces the -g of the build type's flags as ZELK_DEBUG_INFO asks.
macro(zelk_apply_debug_info which)
  if("${which}" STREQUAL "lines")
    set(zelk_debug_flag "-g1")
  elseif("${which}" STREQUAL "none")
    set(zelk_debug_flag "")
  elseif(NOT "${which}" STREQUAL "full")
    message(FATAL_ERROR "ZELK_DEBUG_INFO must be full, lines or none")
  endif()
  if(NOT "${which}" STREQUAL "full")
    foreach(lang C CXX)
      foreach(config DEBUG RELWITHDEBINFO)
        string(REGEX REPLACE "(^| )-g( |$)" "\\1${zelk_debug_flag}\\2" CMAKE_${lang}_FLAGS_${config}
                             "${CMAKE_${lang}_FLAGS_${config}}")
      endforeach()
    endforeach()
  endif()
endmacro()

# Unity builds: every target created after this compiles its sources in
# batches of ZELK_UNITY_BATCH_SIZE, each batch one translation unit, so that
# the standard library's, Qt's and GoogleTest's headers are parsed once per
# batch instead of once per file. From scratch this saves most of the compile
# time; an edit then recompiles its whole batch, so it is off by default and
# ./test.sh turns it on. Names at file scope (anonymous namespaces, static
# functions, using-directives) must therefore be unique within a target.
option(ZELK_UNITY_BUILD "Compile each target's sources in batches (faster from scratch)" OFF)
set(ZELK_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch (0: a whole target in one)")
macro(zelk_apply_unity_build)
  if(ZELK_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZELK_UNITY_BATCH_SIZE})
  endif()
endmacro()

# In a Windows unity build each source that includes <windows.h> (the
# *_win.cpp and *_win_test.cpp files) is compiled on its own: the header's
# FILE_ATTRIBUTE_* macros must not meet platform/FileAttributes.h, which
# names the same constants, nor its other macros the rest of the code.
# Called once all folders are read.
function(zelk_compile_win32_sources_alone)
  if(NOT WIN32 OR NOT ZELK_UNITY_BUILD)
    return()
  endif()
  zelk_compiled_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "_win(_test)?\\.cpp$")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
        set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# The linker: ZELK_LINKER names one for -fuse-ld= (lld, gold, mold), when the
# compiler can use it; empty keeps the toolchain's. ./test.sh asks for lld
# where it is installed.
set(ZELK_LINKER "" CACHE STRING "Linker for -fuse-ld= (lld, gold, mold; empty: the toolchain's)")
macro(zelk_apply_linker)
  if(ZELK_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=${ZELK_LINKER}" ZELK_LINKER_WORKS_${ZELK_LINKER})
    if(ZELK_LINKER_WORKS_${ZELK_LINKER})
      add_link_options("-fuse-ld=${ZELK_LINKER}")
    else()
      message(STATUS "The linker ${ZELK_LINKER} does not work with this compiler; the default one links")
    endif()
  endif()
endmacro()

# GoogleTest: the installed package, or for a cross build (no Windows package
# exists) the sources that Debian's libgtest-dev ships, built with our compiler.
set(ZELK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
macro(zelk_find_gtest)
  if(CMAKE_CROSSCOMPILING)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${ZELK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    foreach(target gtest gtest_main gmock gmock_main)
      zelk_test_compile_options(${target})  # test code: no optimisation
    endforeach()
  else()
    find_package(GTest REQUIRED)
  endif()
endmacro()

# The environment of the tests of a cross build, which run under the emulator
# (wine): its own prefix in the build folder, no debug chatter, and a
# simplified-Chinese locale, so that the ANSI code page is 936.
set(ZELK_CROSS_TEST_ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;LANG=zh_CN.UTF-8;LC_ALL=zh_CN.UTF-8"
    CACHE STRING "Environment of the tests of a cross build")

# Test programs compile without optimisation in every build: their own code
# is a thin layer of checks, and the code under test keeps its optimisation in
# the libraries it comes from. Also for libraries of test support.
function(zelk_test_compile_options target)
  set_target_properties(${target} PROPERTIES ZELK_TEST_CODE ON)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O0>)
  if(NOT WIN32)
    # One code model for all test programs, so that they can share one
    # precompiled header (Qt's targets ask for -fPIC, the others get the
    # compiler's default).
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

# The test programs of each ctest label are the dependencies of a target
# zelk_tests_<label>, so that a build that runs only some labels builds only
# their programs (./test.sh: zelk_tests_thread in the ThreadSanitizer build).
function(zelk_group_test_target target)
  foreach(label IN LISTS ARGN)
    if(NOT TARGET zelk_tests_${label})
      add_custom_target(zelk_tests_${label})
    endif()
    add_dependencies(zelk_tests_${label} ${target})
  endforeach()
endfunction()

# GoogleTest's headers are compiled once per build into a precompiled header
# that every GoogleTest program reuses (same flags: zelk_test_compile_options).
option(ZELK_PRECOMPILED_HEADERS "Share precompiled headers among the test programs" ON)
# Not in the Windows build: the engine's libraries define NOMINMAX for their
# users, which GoogleTest's use of <windows.h> sees, so one header cannot serve.
function(zelk_use_gtest_pch target)
  if(NOT ZELK_PRECOMPILED_HEADERS OR WIN32)
    return()
  endif()
  if(NOT TARGET zelk_gtest_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zelk_gtest_pch.cpp CONTENT "// Owner of the tests' precompiled header.\n")
    add_library(zelk_gtest_pch OBJECT ${CMAKE_BINARY_DIR}/zelk_gtest_pch.cpp)
    zelk_warnings(zelk_gtest_pch)
    zelk_test_compile_options(zelk_gtest_pch)
    target_link_libraries(zelk_gtest_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(zelk_gtest_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    zelk_ccache_for_pch(zelk_gtest_pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM zelk_gtest_pch)
  zelk_ccache_for_pch(${target})
  zelk_moc_without_pch(${target})
endfunction()

# Qt's headers are compiled once per build into a precompiled header for each
# kind of code (the libraries, and the tests with their own options), which
# every target that uses Qt Widgets and has no precompiled header of its own
# reuses. Only those: the header changes what some names mean (qApp is a
# QApplication once <QApplication> is seen). GCC refuses a precompiled header
# in a unit that lacks a macro it was made with, so the header's target links
# Qt Widgets alone, whose definitions every user has. QtTest stays out: its
# QT_TESTCASE_* paths differ per folder.
set(ZELK_QT_PRECOMPILED_HEADERS
    <QtCore/QtCore> <QApplication> <QWidget> <QAbstractItemView> <QAction> <QCheckBox> <QComboBox>
    <QDateTimeEdit> <QHeaderView> <QIcon> <QKeyEvent> <QLabel> <QLineEdit> <QMainWindow> <QMenu>
    <QMessageBox> <QPainter> <QPushButton> <QSplitter> <QStyle> <QTableView> <QVBoxLayout>
    <functional> <memory> <optional> <string> <vector>)
function(zelk_use_qt_pch target)
  # Not in the sanitizers' builds either: instrumented, the header takes three
  # times as long to make, more than their few Widgets targets save.
  if(NOT ZELK_PRECOMPILED_HEADERS OR WIN32 OR ZELK_SANITIZE)
    return()
  endif()
  get_target_property(test_code ${target} ZELK_TEST_CODE)
  if(test_code)
    set(owner zelk_qt_test_pch)
  else()
    set(owner zelk_qt_pch)
  endif()
  if(NOT TARGET ${owner})
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${owner}.cpp CONTENT "// Owner of a precompiled header of Qt.\n")
    add_library(${owner} OBJECT ${CMAKE_BINARY_DIR}/${owner}.cpp)
    zelk_warnings(${owner})
    if(test_code)
      zelk_test_compile_options(${owner})
    endif()
    target_link_libraries(${owner} PRIVATE Qt6::Widgets)
    target_precompile_headers(${owner} PRIVATE ${ZELK_QT_PRECOMPILED_HEADERS})
    zelk_ccache_for_pch(${owner})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
  zelk_ccache_for_pch(${target})
  zelk_moc_without_pch(${target})
endfunction()

# Loading a precompiled header costs one to two seconds, more than moc's
# collected output takes to compile: usually nothing, since each source
# includes the moc output of its header at its end (moc_<name>.cpp, compiled
# in the source's unity batch with the headers that batch has read) and the
# tests include theirs (<name>.moc).
function(zelk_moc_without_pch target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# ccache caches units that use a precompiled header only when told that the
# header's time stamps and predefined macros may be ignored.
function(zelk_ccache_for_pch target)
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(launcher)
    list(GET launcher 0 program)
    get_filename_component(program_name "${program}" NAME)
    if(program_name STREQUAL "ccache")
      set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
        "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${launcher}")
    endif()
  endif()
endfunction()

# zelk_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <label>] [TIMEOUT <s>])
# A GoogleTest program, registered with ctest test by test. One label at most:
# the discovered tests' properties cannot carry lists. In a cross build the
# program is one ctest test run under the emulator: discovering its tests
# would run it at build time.
function(zelk_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zelk_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)  # support/
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  zelk_test_compile_options(${name})
  zelk_use_gtest_pch(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  zelk_group_test_target(${name} ${ARG_LABELS})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT} LABELS ${ARG_LABELS} ENVIRONMENT "${ZELK_CROSS_TEST_ENVIRONMENT}")
    return()
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS ${ARG_LABELS} ENVIRONMENT LC_ALL=C.UTF-8
    DISCOVERY_TIMEOUT 60)
endfunction()

# zelk_add_qtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [TIMEOUT <s>])
# A QtTest program, run offscreen as one ctest test.
function(zelk_add_qtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zelk_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)  # support/
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  zelk_test_compile_options(${name})
  zelk_group_test_target(${name} gui ${ARG_LABELS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8"
    TIMEOUT ${ARG_TIMEOUT} LABELS "gui;${ARG_LABELS}")
endfunction()

# Qt's code generators (moc, rcc) run only for the targets that use Qt: after
# all folders are read, every target that links a Qt module, directly or
# through our own libraries, gets AUTOMOC and AUTORCC, and one that uses Qt
# Widgets Qt's precompiled header unless it has one of its own. The engine's
# targets and the tests of Qt-free code have no generator step. A target that
# sets AUTOMOC or AUTORCC itself keeps its setting.
#
# zelk_links_qt(<target> <module> <out>): whether the target links the Qt
# module (a regular expression: Widgets, or .+ for any), directly or through
# our own libraries.
function(zelk_links_qt target module out)
  set(seen ${ARGN})
  set(result OFF)
  get_target_property(kind ${target} TYPE)
  set(links "")
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(public ${target} INTERFACE_LINK_LIBRARIES)
  if(public)
    list(APPEND links ${public})
  endif()
  foreach(item IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item MATCHES "^Qt6?::(${module})$")
      set(result ON)
      break()
    endif()
    if(TARGET "${item}" AND NOT item IN_LIST seen)
      get_target_property(imported ${item} IMPORTED)
      if(NOT imported)
        list(APPEND seen ${item})
        zelk_links_qt(${item} "${module}" item_links_qt ${seen})
        if(item_links_qt)
          set(result ON)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(zelk_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zelk_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets of the whole project that compile sources (no interface or
# custom targets), once all folders are read.
function(zelk_compiled_targets out)
  zelk_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(compiled "")
  foreach(target IN LISTS targets)
    get_target_property(kind ${target} TYPE)
    if(kind MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  set(${out} ${compiled} PARENT_SCOPE)
endfunction()

# moc as AUTOMOC runs it (cmake/moc-without-compiler-includes.sh.in): the
# script where the host has a shell, else Qt's moc itself.
function(zelk_moc_executable out)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT CMAKE_HOST_UNIX OR NOT moc)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(skipped "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(REPLACE "'" "'\\''" dir "${dir}")
    list(APPEND skipped "'-I${dir}'")
  endforeach()
  list(JOIN skipped "|" ZELK_MOC_SKIPPED_INCLUDES)
  string(REPLACE "'" "'\\''" ZELK_MOC "${moc}")
  set(script ${CMAKE_BINARY_DIR}/moc-without-compiler-includes)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-without-compiler-includes.sh.in ${script}
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE @ONLY)
  set(${out} ${script} PARENT_SCOPE)
endfunction()

function(zelk_enable_qt_generators)
  zelk_compiled_targets(targets)
  zelk_moc_executable(moc)
  foreach(target IN LISTS targets)
    zelk_links_qt(${target} ".+" uses_qt)
    if(NOT uses_qt)
      continue()
    endif()
    foreach(generator AUTOMOC AUTORCC)
      get_target_property(chosen ${target} ${generator})
      if(chosen STREQUAL "chosen-NOTFOUND")  # a target's own choice stands
        set_target_properties(${target} PROPERTIES ${generator} ON)
      endif()
    endforeach()
    get_target_property(chosen_moc ${target} AUTOMOC_EXECUTABLE)
    if(moc AND NOT chosen_moc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${moc})
    endif()
    get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
    get_target_property(reused_pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    zelk_links_qt(${target} Widgets uses_qt_widgets)
    if(uses_qt_widgets AND sources AND NOT own_pch AND NOT reused_pch)
      zelk_use_qt_pch(${target})
    endif()
  endforeach()
endfunction()
