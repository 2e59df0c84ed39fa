# Fails unless every test CTest knows in BUILD_DIR has a label and a timeout,
# so that `ctest -L` selects every test and none can hang the suite.
#   cmake -DCTEST=<ctest> -DJQ=<jq> -DBUILD_DIR=<build folder> -P test_properties.cmake
# The test list is read once, by jq: CMake's own JSON reader parses the whole
# document again for each value it is asked for, which for some 500 tests of
# a dozen properties each takes tens of seconds.
execute_process(COMMAND ${CTEST} --show-only=json-v1
  WORKING_DIRECTORY ${BUILD_DIR}
  OUTPUT_FILE ${BUILD_DIR}/test_list.json
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed (${rc})")
endif()
# One line per test: its count of labels, its timeout (0 if none) and its name.
set(query [=[.tests[] | [((.properties // []) | map(select(.name == "LABELS") | .value | length) | add // 0),
  ((.properties // []) | map(select(.name == "TIMEOUT") | .value) | add // 0), .name] | @tsv]=])
execute_process(COMMAND ${JQ} -r "${query}" ${BUILD_DIR}/test_list.json
  OUTPUT_VARIABLE table
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "jq could not read the test list (${rc})")
endif()
string(REPLACE ";" "\\;" table "${table}")
string(REPLACE "\n" ";" rows "${table}")
set(count 0)
set(missing "")
foreach(row IN LISTS rows)
  if(row STREQUAL "")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  if(NOT row MATCHES "^([0-9]+)\t([0-9.]+)\t(.*)$")
    message(FATAL_ERROR "unexpected line from jq: ${row}")
  endif()
  set(name "${CMAKE_MATCH_3}")
  if(CMAKE_MATCH_1 EQUAL 0)
    list(APPEND missing "${name}: no label")
  endif()
  if(NOT CMAKE_MATCH_2 GREATER 0)
    list(APPEND missing "${name}: no timeout")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no tests listed in ${BUILD_DIR}")
endif()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "tests without a label or a timeout:\n  ${text}")
endif()
message(STATUS "${count} tests, each with a label and a timeout")
