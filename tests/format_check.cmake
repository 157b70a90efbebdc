# Fails when any of our C++ files is not formatted as the repository's .clang-format says, naming
# the files; `clang-format -i FILE` formats one.
#   cmake -DCLANG_FORMAT=... -DROOT=... -P format_check.cmake
file(GLOB_RECURSE files
  ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
  ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
  RESULT_VARIABLE status ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: [^\n]*" lines "${out}")
  set(named "")
  foreach(line ${lines})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error:.*" "" f "${line}")
    list(APPEND named ${f})
  endforeach()
  list(REMOVE_DUPLICATES named)
  list(JOIN named "\n  " named)
  message(FATAL_ERROR "not formatted (clang-format -i these):\n  ${named}")
endif()
