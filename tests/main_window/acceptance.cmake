# Acceptance runs: the real zelksearch under a private Xvfb, driven with real
# X input by xdotool (tests/main_window/acceptance). One ctest test per class;
# each class starts the program once.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
foreach(class KeyboardFlow SearchResults LongSearch Persistence)
  add_test(NAME window_acceptance_${class}
           COMMAND ${Python3_EXECUTABLE} -m unittest -v acceptance_test.${class}
           WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/acceptance)
  set_tests_properties(window_acceptance_${class} PROPERTIES
    ENVIRONMENT "ZELK_PROGRAM=$<TARGET_FILE:zelksearch>;PYTHONDONTWRITEBYTECODE=1"
    TIMEOUT 400 LABELS "gui;acceptance")
endforeach()
