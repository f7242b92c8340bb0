# Renders one sound effect recipe into a mono 44.1 kHz Ogg Vorbis file, at an even loudness.
#
#   cmake -DRECIPE=x.sox -DOUT=x.ogg -DWORK=dir -DLOUDNESS=-12 -P RenderEffect.cmake
#
# A recipe is a text file of sox effect chains, read without a shell:
#   layer ARGS   one layer, made from silence by sox (ARGS start with a `synth`); several layers are mixed
#   then ARGS    effects applied to the mix of all layers
# A line that starts with white space continues the line before it; `#` starts a comment.
#
# LOUDNESS is the RMS level in dBFS that the active part of the sound is scaled to, unless that would lift its
# peak above -2 dBFS: short clicks stop at the peak limit, long roars reach the target. The limit leaves room
# for Vorbis, whose decoded peaks on sharp transients overshoot the source by up to a decibel. Any sample that
# clips on the way fails the build, so a recipe can never ship distorted.
cmake_minimum_required(VERSION 3.25)

foreach(var RECIPE OUT WORK LOUDNESS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RenderEffect: ${var} is not set")
  endif()
endforeach()
set(peak_limit -2)
find_program(SOX sox REQUIRED)
find_program(OGGENC oggenc REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/Decibels.cmake)

file(STRINGS ${RECIPE} raw_lines)
set(directives "")
set(current "")
foreach(line IN LISTS raw_lines)
  string(REGEX REPLACE "#.*$" "" line "${line}")
  if(line MATCHES "^[ \t]" AND NOT current STREQUAL "")
    string(APPEND current " ${line}")
    continue()
  endif()
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT current STREQUAL "")
    list(APPEND directives "${current}")
  endif()
  set(current "${line}")
endforeach()
if(NOT current STREQUAL "")
  list(APPEND directives "${current}")
endif()

# Runs sox with the given arguments; any warning about clipped samples is an error of the recipe.
function(run_sox step)
  execute_process(COMMAND ${SOX} ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR err MATCHES "clipped")
    message(FATAL_ERROR "${RECIPE}: ${step}: sox failed (${rc}):\n${err}")
  endif()
  set(sox_stderr "${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
set(format -r 44100 -c 1 -b 32 -e floating-point)
set(layers "")
set(post "")
set(index 0)
foreach(d IN LISTS directives)
  string(REGEX MATCH "^([a-z]+)[ \t]*(.*)$" _ "${d}")
  set(word "${CMAKE_MATCH_1}")
  set(rest "${CMAKE_MATCH_2}")
  separate_arguments(args UNIX_COMMAND "${rest}")
  if(word STREQUAL "layer")
    math(EXPR index "${index} + 1")
    set(layer_file ${WORK}/layer${index}.wav)
    run_sox("layer ${index}" -R ${format} -n ${format} ${layer_file} ${args})
    list(APPEND layers ${layer_file})
  elseif(word STREQUAL "then")
    list(APPEND post ${args})
  else()
    message(FATAL_ERROR "${RECIPE}: unknown directive '${word}' (expected layer or then)")
  endif()
endforeach()
list(LENGTH layers count)
if(count EQUAL 0)
  message(FATAL_ERROR "${RECIPE}: no layer")
endif()

set(mix ${WORK}/mix.wav)
if(count GREATER 1)
  run_sox("mix" -R -m ${layers} ${format} ${mix} ${post})
else()
  run_sox("effects" -R ${layers} ${format} ${mix} ${post})
endif()

# The loudness of an effect is the RMS of its active part: with the peak at the limit, the span from the
# first to the last moment within 25 dB of it. A fixed window would judge a click by its silence and a roar by its tail.
set(normed ${WORK}/normed.wav)
run_sox("peak" ${mix} ${normed} norm ${peak_limit})
run_sox("measure" ${normed} -n silence 1 0.002 -27d reverse silence 1 0.002 -27d stats)
zelkora_level_gain("${sox_stderr}" "RMS lev dB" ${LOUDNESS} ${peak_limit} gain)
if(gain STREQUAL "")
  message(FATAL_ERROR "${RECIPE}: the sound is silent")
endif()

set(pcm ${WORK}/final.wav)
run_sox("level" -R ${normed} -b 16 ${pcm} gain ${gain})
# A fixed stream serial keeps the file identical from build to build.
execute_process(COMMAND ${OGGENC} -Q -s 20240 -q 5 -o ${OUT} ${pcm} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${RECIPE}: oggenc failed:\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
