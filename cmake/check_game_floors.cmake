# Fails when a file of a game folder includes a folder on a higher floor.
#
#   cmake -DGAME_DIR=<source>/game -DFLOORS="common;events;..." \
#         -DALLOWED="level_play/game_controller.cpp>ui;..." -P check_game_floors.cmake
#
# FLOORS lists the folders from the ground up; files directly in game/ stand
# above every floor. ALLOWED names the files (relative to game/) that may
# still include one higher folder ("file>folder"); the list only shrinks.
# With the floors strictly ordered, no circle between folders can form.
cmake_minimum_required(VERSION 3.20)

set(rank 0)
foreach(floor IN LISTS FLOORS)
  set(rank_${floor} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()
set(top_rank ${rank})

file(GLOB_RECURSE sources RELATIVE "${GAME_DIR}" "${GAME_DIR}/*.h" "${GAME_DIR}/*.cpp")
set(violations "")
set(unused_allowed ${ALLOWED})
foreach(source IN LISTS sources)
  if(source MATCHES "^([^/]+)/")
    set(from "${CMAKE_MATCH_1}")
    if(NOT DEFINED rank_${from})
      string(APPEND violations "  game/${source}: folder \"${from}\" stands on no floor (add it to INKWAY_GAME_FLOORS)\n")
      continue()
    endif()
    set(from_rank ${rank_${from}})
  else()
    set(from "(game)")
    set(from_rank ${top_rank})
  endif()
  file(STRINGS "${GAME_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"game/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"game/([^\"]+)\".*" "\\1" target "${line}")
    if(target MATCHES "^([^/]+)/")
      set(to "${CMAKE_MATCH_1}")
      set(to_rank ${rank_${to}})
    else()
      set(to "(game)")
      set(to_rank ${top_rank})
    endif()
    if(to STREQUAL from OR to_rank LESS from_rank)
      continue()
    endif()
    if("${source}>${to}" IN_LIST ALLOWED)
      list(REMOVE_ITEM unused_allowed "${source}>${to}")
      continue()
    endif()
    string(APPEND violations "  game/${source} (${from}) includes game/${target} (${to}), a floor above it\n")
  endforeach()
endforeach()

foreach(entry IN LISTS unused_allowed)
  string(APPEND violations "  allowed \"${entry}\" is no longer needed: remove it from the list\n")
endforeach()
if(violations)
  message(FATAL_ERROR "Game floors (bottom first: ${FLOORS}):\n${violations}")
endif()
list(LENGTH sources count)
message(STATUS "Game floors: ${count} files include only downward")
