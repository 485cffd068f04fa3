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
if(TARGET render_tests)
  add_dependencies(render_tests closing_during_load_program traced_slow_program)
  target_compile_definitions(render_tests PRIVATE
    TOLVIK_CLOSING_DURING_LOAD_PROGRAM="$<TARGET_FILE:closing_during_load_program>"
    TOLVIK_TRACED_SLOW_PROGRAM="$<TARGET_FILE:traced_slow_program>")
endif()
