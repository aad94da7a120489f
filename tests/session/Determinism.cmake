# Determinism as a checked property: a console script recorded headless
# twice gives the same file and the same world hash; replaying it twice
# ends in that hash both times and says it matches. With -DBAD_FILES=ON a
# truncated and a corrupted copy are refused with a message, exit code 2, no
# crash; so is a recording of another build, unless --replay-any-build says
# to play it.
#   -DLONGSHOT=<game> -DSCRIPT=<script> -DWORK=<scratch folder>
#   -DEXPECT=<a regular expression the recording run's output must match>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_game out_var expect_rc)
  execute_process(COMMAND ${LONGSHOT} --headless ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "longshot ${ARGN}: exit code ${rc}, expected ${expect_rc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  set(${out_var} "${out}\n${err}" PARENT_SCOPE)
endfunction()

function(hash_line text out_var)
  string(REGEX MATCH "worldhash [0-9a-f]+ [^\n]*" line "${text}")
  if(NOT line)
    message(FATAL_ERROR "no worldhash line in:\n${text}")
  endif()
  set(${out_var} "${line}" PARENT_SCOPE)
endfunction()

foreach(i 1 2)
  run_game(out 0 --record ${WORK}/run${i}.lsrec --exec ${SCRIPT} --seed 7 --data-dir ${WORK}/data --fresh-data)
  hash_line("${out}" recorded${i})
  if(NOT out MATCHES "${EXPECT}")
    message(FATAL_ERROR "no \"${EXPECT}\": the script no longer plays what it says:\n${out}")
  endif()
endforeach()
message(STATUS "recorded: ${recorded1}")
if(NOT recorded1 STREQUAL recorded2)
  message(FATAL_ERROR "two recordings of one script ended apart:\n  ${recorded1}\n  ${recorded2}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/run1.lsrec ${WORK}/run2.lsrec RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "two recordings of one script are not the same file")
endif()

foreach(i 1 2)
  run_game(out 0 --replay ${WORK}/run1.lsrec)
  hash_line("${out}" replayed)
  if(NOT replayed STREQUAL recorded1)
    message(FATAL_ERROR "replay ${i} ended elsewhere:\n  recorded ${recorded1}\n  replayed ${replayed}")
  endif()
  if(NOT out MATCHES "replay matches the recording \\([0-9]+ frames\\)")
    message(FATAL_ERROR "replay ${i} did not report the match:\n${out}")
  endif()
endforeach()

if(NOT BAD_FILES)
  message(STATUS "replayed twice to the recorded hash")
  return()
endif()

# Damaged copies: cut short, and one byte in the middle changed.
file(SIZE ${WORK}/run1.lsrec size)
math(EXPR half "${size} / 2")
execute_process(COMMAND head -c ${half} ${WORK}/run1.lsrec OUTPUT_FILE ${WORK}/truncated.lsrec)
file(COPY_FILE ${WORK}/run1.lsrec ${WORK}/corrupted.lsrec)
execute_process(COMMAND bash -c "printf '\\x5a' | dd of=${WORK}/corrupted.lsrec bs=1 seek=${half} conv=notrunc status=none")
run_game(out 2 --replay ${WORK}/truncated.lsrec)
if(NOT out MATCHES "truncated.lsrec: truncated")
  message(FATAL_ERROR "the truncated copy was not called truncated:\n${out}")
endif()
run_game(out 2 --replay ${WORK}/corrupted.lsrec)
if(NOT out MATCHES "corrupted.lsrec: damaged")
  message(FATAL_ERROR "the corrupted copy was not called damaged:\n${out}")
endif()
# The same recording as another build's: its version string replaced and
# the checksum made again, so only the version differs.
execute_process(COMMAND python3 -c [=[
import sys
data = open(sys.argv[1], 'rb').read()
n = data[5]
body = data[:5] + bytes([11]) + b'other-build' + data[6 + n:-12]
h = 14695981039346656037
for b in body:
    h = ((h ^ b) * 1099511628211) % (1 << 64)
open(sys.argv[2], 'wb').write(body + h.to_bytes(8, 'little') + b'LSND')
]=] ${WORK}/run1.lsrec ${WORK}/other.lsrec RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not make the other build's copy")
endif()
run_game(out 2 --replay ${WORK}/other.lsrec)
if(NOT out MATCHES "recorded by build other-build, this is build [^;]+; refusing")
  message(FATAL_ERROR "another build's recording was not refused by name:\n${out}")
endif()
run_game(out 0 --replay ${WORK}/other.lsrec --replay-any-build)
if(NOT out MATCHES "playing it anyway" OR NOT out MATCHES "replay matches the recording")
  message(FATAL_ERROR "--replay-any-build did not play on with a warning:\n${out}")
endif()
message(STATUS "replayed twice to the recorded hash; damaged copies and other builds refused")
