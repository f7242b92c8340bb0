# Renders one ABC score into an Ogg Vorbis tune: abc2midi writes the MIDI file, fluidsynth plays it through
# the General MIDI soundfont, sox levels it, oggenc encodes it.
#
#   cmake -DSCORE=x.abc -DSOUNDFONT=x.sf3 -DOUT=x.ogg -DWORK=dir -P RenderTune.cmake
#
# Every tune is levelled to the same RMS over its whole length (-18 dBFS), with its peak at or under -2 dBFS
# (headroom for Vorbis), so switching tracks never jumps in loudness. A gentle 2:1 compression above -20 dB
# tames the drum peaks first. The synthesiser renders in floating point so that nothing clips on the way.
cmake_minimum_required(VERSION 3.25)

foreach(var SCORE SOUNDFONT OUT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RenderTune: ${var} is not set")
  endif()
endforeach()
set(loudness -18)
set(peak_limit -2)
find_program(ABC2MIDI abc2midi REQUIRED)
find_program(FLUIDSYNTH fluidsynth REQUIRED)
find_program(SOX sox REQUIRED)
find_program(OGGENC oggenc REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/Decibels.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})

# abc2midi reports problems of the score on stdout and still writes a file: any error or warning fails.
execute_process(COMMAND ${ABC2MIDI} ${SCORE} -o ${WORK}/tune.mid -silent
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR out MATCHES "[Ee]rror|[Ww]arning" OR err MATCHES "[Ee]rror|[Ww]arning")
  message(FATAL_ERROR "${SCORE}: abc2midi failed:\n${out}${err}")
endif()

execute_process(COMMAND ${FLUIDSYNTH} -n -i -q -r 44100 -g 0.5 -O float -T wav -F ${WORK}/tune.wav
    ${SOUNDFONT} ${WORK}/tune.mid
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCORE}: fluidsynth failed:\n${out}${err}")
endif()

# Mono: the tunes are background music for a phone speaker, and mono halves their size.
execute_process(COMMAND ${SOX} -R ${WORK}/tune.wav -b 32 -e floating-point ${WORK}/mono.wav remix -
    compand 0.01,0.25 -80,-80,-20,-20,0,-10 0 -90 0.02 stats
  RESULT_VARIABLE rc ERROR_VARIABLE stats)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCORE}: sox failed:\n${stats}")
endif()
zelkora_level_gain("${stats}" "RMS lev dB" ${loudness} ${peak_limit} gain)
if(gain STREQUAL "")
  message(FATAL_ERROR "${SCORE}: the tune is silent")
endif()

# The reverb tail after the last note is trimmed at -60 dB and faded out.
execute_process(COMMAND ${SOX} -R ${WORK}/mono.wav -b 16 ${WORK}/final.wav gain ${gain}
    reverse silence 1 0.05 -60d fade t 0.5 reverse
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR err MATCHES "clipped")
  message(FATAL_ERROR "${SCORE}: sox failed:\n${err}")
endif()
# A fixed stream serial keeps the file identical from build to build.
execute_process(COMMAND ${OGGENC} -Q -s 20240 -q 0 -o ${OUT} ${WORK}/final.wav RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCORE}: oggenc failed:\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
