# Run at every build: writes the commit the sources are at into a header, and touches the
# header only when the commit changed, so only the programs that print it are rebuilt.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P BuildCommit.cmake
set(commit "")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(commit "")
  endif()
endif()
set(text "#pragma once
// Written by the build: the commit the program was built from (empty when not built from git).
namespace Engine {
inline constexpr const char* kBuildCommit = \"${commit}\";
}
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
