# The window shell's tests with real mouse input, in a program of their own
# whose tests run alone: a window of a test in another process coming to the
# front would take the mouse capture away in the middle of a drag.
file(GLOB shell_pointer_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/input/*_test.cpp)
if(shell_pointer_sources)
  add_executable(shell_pointer_tests ${shell_pointer_sources} $<TARGET_OBJECTS:tolvik_resources>)
  target_link_libraries(shell_pointer_tests PRIVATE test_support test_main)
  add_dependencies(shell_pointer_tests test_media)
  gtest_discover_tests(shell_pointer_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS unit TIMEOUT 120 RUN_SERIAL TRUE)
endif()
