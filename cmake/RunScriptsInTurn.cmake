# Runs console scripts one after another on one saved game, as if the game
# were quit and started again between them: the first starts from an empty
# saved game, the others keep what the earlier runs wrote.
if(NOT MODE)
  set(MODE --headless)
endif()
string(REPLACE "|" ";" scripts "${SCRIPTS}")
set(fresh --fresh-data)
foreach(script ${scripts})
  execute_process(
    COMMAND ${LONGSHOT} ${MODE} --exec ${script} --seed 7 --data-dir ${DATA_DIR} ${fresh}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${script}:\n${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${script} failed with '${rc}':\n${err}")
  endif()
  set(fresh "")
endforeach()
