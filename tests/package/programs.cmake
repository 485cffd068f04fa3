# What the player carries for the system and the installer: the manifest and
# the version resource read back from tolvik.exe, the README's version, and
# the installer built and run under Wine; the image laid out to be mapped.
add_executable(package_tests ${CMAKE_CURRENT_LIST_DIR}/resources_test.cpp)
target_link_libraries(package_tests PRIVATE test_main version)
add_dependencies(package_tests tolvik)
target_compile_definitions(package_tests PRIVATE
  TOLVIK_PLAYER_EXE="$<TARGET_FILE:tolvik>"
  TOLVIK_PROJECT_VERSION="${PROJECT_VERSION}"
  TOLVIK_PROJECT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TOLVIK_PROJECT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TOLVIK_PROJECT_VERSION_PATCH=${PROJECT_VERSION_PATCH})
gtest_discover_tests(package_tests
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS unit TIMEOUT 120)

add_test(NAME package.readme_version
  COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DVERSION=${PROJECT_VERSION}
          -P ${CMAKE_CURRENT_LIST_DIR}/readme_version.cmake)
set_tests_properties(package.readme_version PROPERTIES LABELS unit)

add_test(NAME package.image_alignment
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:tolvik> -P ${CMAKE_CURRENT_LIST_DIR}/image_alignment.cmake)
set_tests_properties(package.image_alignment PROPERTIES LABELS unit)

# "Open with" as the shell does it, for the installer's end-to-end scenario.
add_executable(open_with ${CMAKE_CURRENT_LIST_DIR}/open_with_program.cpp)
target_include_directories(open_with PRIVATE ${CMAKE_SOURCE_DIR}/src)
if(MINGW)
  target_link_options(open_with PRIVATE -municode)
endif()
