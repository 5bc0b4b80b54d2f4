# Shared compile settings and the small helpers every folder uses.

# No fused or reordered floating-point arithmetic anywhere: scores must agree to the last bit.
set(VELTRASCO_COMPILE_OPTIONS -Wall -Wextra -ffp-contract=off -fno-fast-math)
if(VELTRASCO_WERROR)
  list(APPEND VELTRASCO_COMPILE_OPTIONS -Werror)
endif()
if(VELTRASCO_SANITIZE)
  list(APPEND VELTRASCO_COMPILE_OPTIONS
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing (scripts/fuzz, clang only): everything instrumented for libFuzzer, with both sanitizers.
option(VELTRASCO_FUZZ "Build the fuzz targets for libFuzzer (clang)" OFF)
if(VELTRASCO_FUZZ)
  list(APPEND VELTRASCO_COMPILE_OPTIONS
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# veltrasco_library(NAME SOURCES ... [DEPS ...] [SYSTEM_DEPS ...])
# A static library whose headers are included from the project root ("core/text_string.h").
function(veltrasco_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VELTRASCO_COMPILE_OPTIONS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
endfunction()

# veltrasco_executable(NAME SOURCES ... [DEPS ...])
function(veltrasco_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VELTRASCO_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# veltrasco_test(NAME SOURCES ... [DEPS ...] [TIMEOUT seconds] [LABELS ...])
# One GoogleTest program, registered with CTest as one test.
function(veltrasco_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VELTRASCO_COMPILE_OPTIONS})
  target_compile_definitions(${name} PRIVATE
    VELTRASCO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELTRASCO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# veltrasco_benchmark(NAME SOURCES ... [DEPS ...])
function(veltrasco_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VELTRASCO_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
endfunction()
