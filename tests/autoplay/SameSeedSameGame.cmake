# Two headless runs of a mission played by the autoplay bot with the same
# seed play the same game: the same state changes of the bot at the same
# game times and the same result. Run with -DLONGSHOT=... -DSCRIPT=...
# -DDATA_DIR=...
foreach(run a b)
  execute_process(
    COMMAND ${LONGSHOT} --headless --no-ads --fresh-data --data-dir ${DATA_DIR}/${run} --seed 5 --exec ${SCRIPT}
    OUTPUT_VARIABLE out_${run} ERROR_VARIABLE err_${run} RESULT_VARIABLE rc_${run})
  if(NOT rc_${run} EQUAL 0)
    message(FATAL_ERROR "run ${run} failed (${rc_${run}}):\n${out_${run}}\n${err_${run}}")
  endif()
  string(REGEX MATCHALL "(AutoplayBot: [^\n]*|level [0-9]+ [^\n]*)" story_${run} "${out_${run}}\n${err_${run}}")
endforeach()
list(LENGTH story_a lines)
if(lines LESS 3)
  message(FATAL_ERROR "the bot's story is too short to compare:\n${story_a}")
endif()
if(NOT story_a STREQUAL story_b)
  string(REPLACE ";" "\n" a "${story_a}")
  string(REPLACE ";" "\n" b "${story_b}")
  message(FATAL_ERROR "two runs with one seed played differently:\n--- first\n${a}\n--- second\n${b}")
endif()
list(FILTER story_a INCLUDE REGEX "^level 3 won")
if(NOT story_a)
  message(FATAL_ERROR "level 3 was not won")
endif()
