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
