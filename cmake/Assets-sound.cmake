# Sounds: assets/sound/catalog.json lists every effect and tune. Each entry's `file` names its output under
# the asset folder, and its source sits beside the same name in assets/: a sox recipe (.sox) for an effect,
# an ABC score (.abc) for a tune. One custom command renders each file, so an edit re-renders only that sound.
set(sound_catalog ${PROJECT_SOURCE_DIR}/assets/sound/catalog.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sound_catalog})
file(READ ${sound_catalog} sound_json)
set(sound_render_effect ${PROJECT_SOURCE_DIR}/cmake/sound/RenderEffect.cmake)
set(sound_render_tune ${PROJECT_SOURCE_DIR}/cmake/sound/RenderTune.cmake)
set(sound_work ${CMAKE_BINARY_DIR}/sound-work)

# The loudest 50 ms of each effect, in dBFS RMS, by category; the catalog's volume then balances single
# sounds in the mix. The peak stays at or under -1 dBFS whatever the target.
set(sound_loudness_explosion -8)
set(sound_loudness_weapon -10)
set(sound_loudness_impact -11)
set(sound_loudness_support -13)
set(sound_loudness_hud -14)
set(sound_loudness_ui -15)
set(sound_loudness_stinger -12)

# The soundfont of musescore-general-soundfont-small.
find_file(SOUND_FONT MuseScore_General_Lite.sf3 PATHS /usr/share/sounds/sf3 NO_DEFAULT_PATH REQUIRED)

function(zelkora_sound_entry kind index)
  string(JSON id GET "${sound_json}" ${kind} ${index} id)
  string(JSON file GET "${sound_json}" ${kind} ${index} file)
  string(REGEX REPLACE "\\.ogg$" "" stem "${file}")
  set(out ${ZELKORA_ASSET_OUT}/${file})
  if(kind STREQUAL "effects")
    string(JSON category GET "${sound_json}" effects ${index} category)
    if(NOT DEFINED sound_loudness_${category})
      message(FATAL_ERROR "${sound_catalog}: effects[${index}].category: unknown category '${category}'")
    endif()
    set(source ${PROJECT_SOURCE_DIR}/assets/${stem}.sox)
    set(script ${sound_render_effect})
    set(args -DRECIPE=${source} -DLOUDNESS=${sound_loudness_${category}})
  else()
    set(source ${PROJECT_SOURCE_DIR}/assets/${stem}.abc)
    set(script ${sound_render_tune})
    set(args -DSCORE=${source} -DSOUNDFONT=${SOUND_FONT})
  endif()
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${sound_catalog}: ${kind}[${index}] '${id}': no source ${source}")
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} ${args} -DOUT=${out} -DWORK=${sound_work}/${id} -P ${script}
    DEPENDS ${source} ${script}
    COMMENT "Rendering sound ${file}" VERBATIM)
  set_property(GLOBAL APPEND PROPERTY zelkora_sound_outputs ${out})
endfunction()

foreach(kind IN ITEMS effects music)
  string(JSON count LENGTH "${sound_json}" ${kind})
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      zelkora_sound_entry(${kind} ${index})
    endforeach()
  endif()
endforeach()
get_property(sound_outputs GLOBAL PROPERTY zelkora_sound_outputs)
list(APPEND ZELKORA_ASSET_OUTPUTS ${sound_outputs})
