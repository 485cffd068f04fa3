# The player run as the program runs it, with a source that opens slowly:
# closed during its load, and driven from the test's process during it.
add_executable(closing_during_load_program WIN32 ${CMAKE_CURRENT_LIST_DIR}/closing_during_load_program.cpp
  $<TARGET_OBJECTS:tolvik_resources>)
target_include_directories(closing_during_load_program PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(closing_during_load_program PRIVATE tolvik_core)
add_executable(traced_slow_program WIN32 ${CMAKE_CURRENT_LIST_DIR}/traced_slow_program.cpp
  $<TARGET_OBJECTS:tolvik_resources>)
target_link_libraries(traced_slow_program PRIVATE test_support)
if(MINGW)
  target_link_options(closing_during_load_program PRIVATE -municode)
  target_link_options(traced_slow_program PRIVATE -municode)
endif()
# The tests that bound how long the window takes to answer during a load, in
# a program of their own whose tests run alone: beside a dozen other Wine
# processes a 100 ms answer measures the machine's load, not the player's.
file(GLOB render_timed_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/timed/*_test.cpp)
add_executable(render_timed_tests ${render_timed_sources} $<TARGET_OBJECTS:tolvik_resources>)
target_link_libraries(render_timed_tests PRIVATE test_support test_main)
add_dependencies(render_timed_tests test_media closing_during_load_program traced_slow_program)
gtest_discover_tests(render_timed_tests
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS unit TIMEOUT 300 RUN_SERIAL TRUE)
if(TARGET render_timed_tests)
  target_compile_definitions(render_timed_tests PRIVATE
    TOLVIK_CLOSING_DURING_LOAD_PROGRAM="$<TARGET_FILE:closing_during_load_program>"
    TOLVIK_TRACED_SLOW_PROGRAM="$<TARGET_FILE:traced_slow_program>")
endif()
