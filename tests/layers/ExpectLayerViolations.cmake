cmake_minimum_required(VERSION 3.25)
# The layer check run on a small tree with known faults: it must fail and
# name exactly the includes that cross the graph, no more.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DGRAPH=${GRAPH} -P ${CHECK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks the graph:\n${out}${err}")
endif()
set(expected
  "player/ReadsHud.cpp:4: #include \"flow/GameUI.h\" -- player/ may not include flow/"
  "player/ReadsHud.h:4: #include \"weapons/WeaponBehavior.h\" -- player/ may not include weapons/"
  "enemies/TalksToSdl.cpp:2: #include <SDL.h> -- enemies/ may not include the platform library header <SDL.h>"
  "enemies/TalksToSdl.cpp:4: #include \"../flow/LevelManager.h\" -- enemies/ may not include a \"../\" path"
  "contracts/Keys.h:4: #include \"player/FPSPlayer.h\" -- contracts/ may not include player/"
  "engine/core/Scene.cpp:3: #include \"engine/render/Camera.h\" -- engine/core/ may not include engine/render"
  "engine/core/Scene.cpp:4: #include \"flow/LevelManager.h\" -- engine/core/ may not include flow/")
foreach(line ${expected})
  string(FIND "${err}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not reported: ${line}\nthe check said:\n${err}")
  endif()
endforeach()
list(LENGTH expected n)
if(NOT err MATCHES "${n} include\\(s\\) against")
  message(FATAL_ERROR "expected exactly ${n} reports:\n${err}")
endif()
message(STATUS "rejected as expected:\n${err}")
