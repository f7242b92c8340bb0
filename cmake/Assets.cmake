# The asset build: everything under assets/ becomes build/<preset>/assets, which the game reads at run time.
# Pictures: SVG sources rasterised into atlases. Sounds: sox recipes and ABC scores rendered to Ogg.
# Data (JSON) and the font are copied. Each step is a custom command, so only what changed is rebuilt.
set(ZELKORA_ASSET_OUT ${CMAKE_BINARY_DIR}/assets)
set(ZELKORA_ASSET_OUTPUTS "")

# Data files: scenes, templates, manager assets, texts.
file(GLOB_RECURSE data_files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/assets
  ${PROJECT_SOURCE_DIR}/assets/*.json)
foreach(file IN LISTS data_files)
  set(out ${ZELKORA_ASSET_OUT}/${file})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/assets/${file} ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/assets/${file} VERBATIM)
  list(APPEND ZELKORA_ASSET_OUTPUTS ${out})
endforeach()
# A data file taken out of assets/ goes from the build's copy too: the glob above configures again when its list
# changes. The atlas index is made by the picture step, not copied.
file(GLOB_RECURSE staged_files RELATIVE ${ZELKORA_ASSET_OUT} ${ZELKORA_ASSET_OUT}/*.json)
foreach(file IN LISTS staged_files)
  if(NOT file IN_LIST data_files AND NOT file STREQUAL "atlas/index.json")
    file(REMOVE ${ZELKORA_ASSET_OUT}/${file})
  endif()
endforeach()

# The font comes from its npm package (installed by tools/setup).
set(font_src ${PROJECT_SOURCE_DIR}/node_modules/@expo-google-fonts/baloo-bhaijaan-2/700Bold/BalooBhaijaan2_700Bold.ttf)
set(font_out ${ZELKORA_ASSET_OUT}/fonts/BalooBhaijaan2-Bold.ttf)
add_custom_command(OUTPUT ${font_out}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${font_src} ${font_out}
  DEPENDS ${font_src} VERBATIM)
list(APPEND ZELKORA_ASSET_OUTPUTS ${font_out})

foreach(part IN ITEMS art sound)
  if(EXISTS ${PROJECT_SOURCE_DIR}/cmake/Assets-${part}.cmake)
    include(${PROJECT_SOURCE_DIR}/cmake/Assets-${part}.cmake)
  endif()
endforeach()

add_custom_target(assets ALL DEPENDS ${ZELKORA_ASSET_OUTPUTS})
