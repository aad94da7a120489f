# Runs a console script that must fail: exit code 1 (not a crash, not 0) and
# a message naming the script line.
if(NOT MODE)
  set(MODE --headless)
endif()
execute_process(
  COMMAND ${LONGSHOT} ${MODE} --exec ${SCRIPT} --seed 7 --data-dir ${DATA_DIR} --fresh-data
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "expected exit code 1, got '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
get_filename_component(script_name ${SCRIPT} NAME)
if(NOT err MATCHES "${script_name}:[0-9]+: ")
  message(FATAL_ERROR "the failure does not name the script line:\n${err}")
endif()
message(STATUS "failed as expected:\n${err}")
