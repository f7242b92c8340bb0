# One static library for each folder of src/. Sources are globbed so that a
# new file needs no edit here; CONFIGURE_DEPENDS re-globs at build time.
function(zelkora_layer name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set(ZELKORA_LAYERS ${ZELKORA_LAYERS} ${name} CACHE INTERNAL "every layer library, lowest first")
endfunction()

# One GoogleTest program for each test folder; every TEST becomes a CTest case.
function(zelkora_tests name folder)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZELKORA_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")
  # The test preset sets the drivers (offscreen video, dummy audio); assets are found beside bin/.
  # Listing a sanitized binary can take seconds on a busy machine; the default limit of 5 s drops the whole binary.
  # TIMEOUT, when given, is each case's limit in seconds in place of the preset's.
  if(ARG_TIMEOUT)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
