# Programs that the utility tests start as processes of their own, and the
# slow utility tests.

# Installs the crash dump filter and fails in the way its argument names;
# the same as a program with a window (whose run-time library would show
# its errors in a box).
add_executable(crash_test_program ${CMAKE_CURRENT_LIST_DIR}/crash_test_program.cpp)
target_link_libraries(crash_test_program PRIVATE tolvik_core)
add_executable(crash_test_window_program WIN32 ${CMAKE_CURRENT_LIST_DIR}/crash_test_program.cpp)
target_link_libraries(crash_test_window_program PRIVATE tolvik_core)

# Gives up a call that waits for good inside the platform's AVI splitter,
# then ends as the player does.
add_executable(given_up_call_program ${CMAKE_CURRENT_LIST_DIR}/given_up_call_program.cpp)
target_link_libraries(given_up_call_program PRIVATE tolvik_core)

# Starts a time limit on its end, then ends late or in time.
add_executable(exit_time_limit_program ${CMAKE_CURRENT_LIST_DIR}/exit_time_limit_program.cpp)
target_link_libraries(exit_time_limit_program PRIVATE tolvik_core)

# Writes numbered narrow and wide lines to the debugger output from several threads.
add_executable(debug_output_writer ${CMAKE_CURRENT_LIST_DIR}/debug_output_writer.cpp)

function(tolvik_utility_test_setup target)
  # The tests read other processes' debugger output through the reader
  # tool's channel, and start the programs above and the tool.
  target_link_libraries(${target} PRIVATE debug_output_channel dbghelp)
  add_dependencies(${target} crash_test_program crash_test_window_program debug_output_writer debug_output_reader
    given_up_call_program exit_time_limit_program tolvik)
  target_compile_definitions(${target} PRIVATE
    TOLVIK_CRASH_TEST_PROGRAM="$<TARGET_FILE:crash_test_program>"
    TOLVIK_CRASH_TEST_WINDOW_PROGRAM="$<TARGET_FILE:crash_test_window_program>"
    TOLVIK_GIVEN_UP_CALL_PROGRAM="$<TARGET_FILE:given_up_call_program>"
    TOLVIK_EXIT_TIME_LIMIT_PROGRAM="$<TARGET_FILE:exit_time_limit_program>"
    TOLVIK_PLAYER_PROGRAM="$<TARGET_FILE:tolvik>"
    TOLVIK_DEBUG_OUTPUT_WRITER="$<TARGET_FILE:debug_output_writer>"
    TOLVIK_DEBUG_OUTPUT_READER="$<TARGET_FILE:debug_output_reader>")
endfunction()

if(TARGET utility_tests)
  tolvik_utility_test_setup(utility_tests)
endif()

# Tests that listen to the session's debugger output. They run alone: every
# process writes its trace through that one buffer, and a writer that meets
# a listener as it leaves waits seconds for each line.
file(GLOB listening_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/listening/*_test.cpp)
if(listening_sources)
  add_executable(utility_listening_tests ${listening_sources} $<TARGET_OBJECTS:tolvik_resources>)
  target_link_libraries(utility_listening_tests PRIVATE test_support test_main)
  add_dependencies(utility_listening_tests test_media)
  tolvik_utility_test_setup(utility_listening_tests)
  gtest_discover_tests(utility_listening_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS unit TIMEOUT 300 RUN_SERIAL TRUE)
endif()

# Tests that take Wine half a minute or more each (complete crash dumps);
# they listen to the debugger output too.
file(GLOB slow_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/slow/*_test.cpp)
if(slow_sources)
  add_executable(utility_slow_tests ${slow_sources} $<TARGET_OBJECTS:tolvik_resources>)
  target_link_libraries(utility_slow_tests PRIVATE test_support test_main)
  tolvik_utility_test_setup(utility_slow_tests)
  gtest_discover_tests(utility_slow_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS slow TIMEOUT 900 RUN_SERIAL TRUE)
endif()
