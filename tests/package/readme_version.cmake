# README.md states the project version in its "Version" line.
file(STRINGS "${README}" lines REGEX "^This is tolvik ")
if(NOT lines STREQUAL "This is tolvik ${VERSION}.")
  message(FATAL_ERROR "README.md says '${lines}'; the project version is ${VERSION} (expected the line 'This is tolvik ${VERSION}.')")
endif()
