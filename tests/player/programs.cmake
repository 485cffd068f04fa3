# The player's long-run tests, in a program of their own (label slow).
file(GLOB player_slow_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/slow/*.cpp)
if(player_slow_sources)
  add_executable(player_slow_tests ${player_slow_sources} $<TARGET_OBJECTS:tolvik_resources>)
  target_link_libraries(player_slow_tests PRIVATE test_support test_main ntdll)
  add_dependencies(player_slow_tests test_media)
  gtest_discover_tests(player_slow_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS slow TIMEOUT 900 RUN_SERIAL TRUE)
endif()

# Threads that make their first wave and MIDI calls at one moment, for the
# multimedia driver test: the loading function and winmm, nothing else.
add_executable(multimedia_drivers_program ${CMAKE_CURRENT_LIST_DIR}/multimedia_drivers_program.cpp
  ${CMAKE_SOURCE_DIR}/src/player/multimedia_drivers.cpp)
target_include_directories(multimedia_drivers_program PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(multimedia_drivers_program PRIVATE winmm)
if(TARGET player_tests)
  add_dependencies(player_tests multimedia_drivers_program)
  target_compile_definitions(player_tests PRIVATE
    TOLVIK_MULTIMEDIA_DRIVERS_PROGRAM="$<TARGET_FILE:multimedia_drivers_program>")
endif()
