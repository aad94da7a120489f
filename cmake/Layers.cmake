# Which folder may include which: the one place the direction is declared.
#
# Each folder is compiled with an include path that holds only itself and the
# folders it may use (symbolic links under the build tree, see
# longshot_layer_includes), so an include of anything else does not compile.
# tools/check-layers.cmake reads the same graph to report, as a test, the
# edges the compiler cannot see: third-party headers in game code, "../"
# paths and headers no source includes.
#
# Every game folder may also include every engine module; app/, tests/ and
# bench/ may include everything.

set(LONGSHOT_GAME_FOLDERS contracts player weapons enemies monetisation flow autoplay)
set(LONGSHOT_GAME_USES_contracts "")
set(LONGSHOT_GAME_USES_player contracts)
# Weapons read the player's input record and movement state directly; the
# player reads its weapons only through contracts/ and bound fields.
set(LONGSHOT_GAME_USES_weapons player contracts)
set(LONGSHOT_GAME_USES_enemies contracts)
set(LONGSHOT_GAME_USES_monetisation contracts)
set(LONGSHOT_GAME_USES_flow player weapons enemies monetisation contracts)
# The player bot plays through the input system and the player's view; app/
# switches it on.
set(LONGSHOT_GAME_USES_autoplay player contracts)

# Third-party headers no game folder includes: the engine wraps them.
set(LONGSHOT_PLATFORM_HEADERS
  "SDL" "GL/" "GLES" "EGL/" "epoxy/" "btBullet" "Bullet" "LinearMath/" "bullet/"
  "Detour" "Recast" "recastnavigation/" "AL/" "sqlite3" "stb_" "tiny_gltf" "meshoptimizer")

# Game folders and their allowed uses, transitively closed: a header of a
# used folder may include what that folder may use.
function(longshot_game_closure out_var)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    if(NOT item IN_LIST seen)
      list(APPEND seen ${item})
      list(APPEND pending ${LONGSHOT_GAME_USES_${item}})
    endif()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# The same for engine modules, whose uses are global properties set by
# longshot_engine_module.
function(longshot_engine_closure out_var)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    if(NOT item IN_LIST seen)
      list(APPEND seen ${item})
      get_property(uses GLOBAL PROPERTY LONGSHOT_ENGINE_USES_${item})
      list(APPEND pending ${uses})
    endif()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# An include root for `target` holding links to exactly `paths` (relative to
# the source root, e.g. "player" or "engine/core"), added as its PRIVATE
# include directory.
function(longshot_layer_includes target)
  set(root ${CMAKE_BINARY_DIR}/layer-includes/${target})
  file(REMOVE_RECURSE ${root})
  foreach(p ${ARGN})
    get_filename_component(parent ${root}/${p} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${p} ${root}/${p} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# The graph as a file the check script reads (written once all engine modules
# are declared).
function(longshot_write_layer_graph file)
  set(text "# Generated at configure time from cmake/Layers.cmake and engine/CMakeLists.txt.\n")
  string(APPEND text "set(LONGSHOT_GAME_FOLDERS ${LONGSHOT_GAME_FOLDERS})\n")
  foreach(f ${LONGSHOT_GAME_FOLDERS})
    string(APPEND text "set(LONGSHOT_GAME_USES_${f} ${LONGSHOT_GAME_USES_${f}})\n")
  endforeach()
  get_property(mods GLOBAL PROPERTY LONGSHOT_ENGINE_MODULE_NAMES)
  string(APPEND text "set(LONGSHOT_ENGINE_MODULE_NAMES ${mods})\n")
  foreach(m ${mods})
    get_property(uses GLOBAL PROPERTY LONGSHOT_ENGINE_USES_${m})
    string(APPEND text "set(LONGSHOT_ENGINE_USES_${m} ${uses})\n")
  endforeach()
  string(APPEND text "set(LONGSHOT_PLATFORM_HEADERS ${LONGSHOT_PLATFORM_HEADERS})\n")
  file(WRITE ${file} "${text}")
endfunction()
