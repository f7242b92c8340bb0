# Flags shared by every target of the project.
#
# -ffp-contract=off: fused multiply-adds round differently on other processors, and the battle
# must give the same result on every device.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Wnull-dereference -Wimplicit-fallthrough -Werror
  -ffp-contract=off)

if(ZELKORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Each sanitized program carries the whole game with its debug information: compressed, the test build
  # takes about a third less disk.
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()
if(ZELKORA_FUZZ)
  # Every library carries the fuzzer's coverage, not only the targets' own files: else the fuzzer is blind to
  # the code a target drives and mutates at random.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(MOLD mold)
if(MOLD)
  add_link_options(-fuse-ld=mold)
endif()
