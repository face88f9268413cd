# Run at every build: writes the header that names the tools' version and the commit they were
# built from, and rewrites it only when that changed, so that a build from an unchanged
# checkout compiles nothing again. Outside a git checkout (a source archive) there is no commit.
# Inputs: -DVERSION=1.3.0 -DSOURCE_DIR=... -DOUTPUT=.../torva_build_version.h
set(commit "")
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM AND EXISTS "${SOURCE_DIR}/.git")
  # safe.directory: CI builds as root in a clone that another account owns.
  execute_process(COMMAND ${GIT_PROGRAM} -c safe.directory=* rev-parse --short=7 HEAD
                  WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE head
                  RESULT_VARIABLE head_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(head_result EQUAL 0 AND head)
    set(commit "g${head}")
    execute_process(COMMAND ${GIT_PROGRAM} -c safe.directory=* diff-index --quiet HEAD --
                    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE dirty ERROR_QUIET)
    if(NOT dirty EQUAL 0)
      string(APPEND commit "-modified")
    endif()
  endif()
endif()
set(text "${VERSION}")
if(commit)
  string(APPEND text " (${commit})")
endif()
set(header "// Written by cmake/build_version.cmake at build time.\n#define TORVA_TOOLS_VERSION \"${text}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL header)
  file(WRITE "${OUTPUT}" "${header}")
endif()
