# Pictures: every SVG under assets/art is cut into sprites by tools/build-atlas (one custom command for
# each drawing, so an edit re-cuts only that drawing), and the sprites of all of them are packed into
# atlas/index.json and its pages. See docs/assets.md for the drawing conventions.
find_program(ZELKORA_RSVG rsvg-convert REQUIRED)
# The tool needs PIL, which Debian's python3-pil gives to Debian's own interpreter: prefer that one over
# any other python3 that comes first on the PATH.
find_program(ZELKORA_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(ZELKORA_PYTHON3 python3 REQUIRED)
execute_process(COMMAND ${ZELKORA_PYTHON3} -c "import PIL" RESULT_VARIABLE art_no_pil OUTPUT_QUIET ERROR_QUIET)
if(art_no_pil)
  message(FATAL_ERROR "The art build needs PIL for ${ZELKORA_PYTHON3} (Debian package python3-pil)")
endif()

set(art_dir ${PROJECT_SOURCE_DIR}/assets/art)
set(art_tool ${PROJECT_SOURCE_DIR}/tools/build-atlas)
set(art_palette ${art_dir}/palette.json)
set(art_work ${CMAKE_BINARY_DIR}/art-work)
file(GLOB_RECURSE art_sources CONFIGURE_DEPENDS RELATIVE ${art_dir} ${art_dir}/*.svg)

set(art_cut_files "")
foreach(source IN LISTS art_sources)
  string(REGEX REPLACE "(\\.team)?\\.svg$" "" name ${source})
  set(out ${art_work}/${name}.json)
  set(deps ${art_dir}/${source} ${art_tool})
  if(source MATCHES "\\.team\\.svg$" AND EXISTS ${art_palette})
    list(APPEND deps ${art_palette}) # the team tones come from it
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${ZELKORA_PYTHON3} ${art_tool} cut ${art_dir}/${source} ${name} ${out} --palette ${art_palette}
    DEPENDS ${deps}
    COMMENT "Cutting art/${source}" VERBATIM)
  list(APPEND art_cut_files ${out})
endforeach()

# The list changes only when a drawing is added or removed; then the atlas is packed again.
string(JOIN "\n" art_list_text ${art_cut_files})
file(CONFIGURE OUTPUT ${art_work}/cut-files.txt CONTENT "${art_list_text}\n")

set(art_index ${ZELKORA_ASSET_OUT}/atlas/index.json)
add_custom_command(OUTPUT ${art_index}
  COMMAND ${ZELKORA_PYTHON3} ${art_tool} pack ${ZELKORA_ASSET_OUT}/atlas ${art_work}/cut-files.txt
  DEPENDS ${art_cut_files} ${art_work}/cut-files.txt ${art_tool}
  COMMENT "Packing the atlas" VERBATIM)
list(APPEND ZELKORA_ASSET_OUTPUTS ${art_index})
