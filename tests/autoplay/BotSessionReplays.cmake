# A mission played by the autoplay bot and recorded replays to the same
# world without the bot: everything the bot did went through the input
# system, so the recording holds it. Run with -DLONGSHOT=... -DSCRIPT=...
# -DWORK=...
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${LONGSHOT} --headless --no-ads --fresh-data --data-dir ${WORK}/save --seed 9 --exec ${SCRIPT}
          --record ${WORK}/bot.session
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "level 3 won")
  message(FATAL_ERROR "the recorded run failed or was not won (${rc}):\n${out}\n${err}")
endif()
execute_process(
  COMMAND ${LONGSHOT} --headless --no-ads --data-dir ${WORK}/replay --replay ${WORK}/bot.session
  OUTPUT_VARIABLE rout ERROR_VARIABLE rerr RESULT_VARIABLE rrc)
if(NOT rrc EQUAL 0 OR NOT "${rout}${rerr}" MATCHES "replay matches the recording")
  message(FATAL_ERROR "the replay did not match (${rrc}):\n${rout}\n${rerr}")
endif()
if("${rout}${rerr}" MATCHES "AutoplayBot: ")
  message(FATAL_ERROR "the bot played during the replay:\n${rout}\n${rerr}")
endif()
