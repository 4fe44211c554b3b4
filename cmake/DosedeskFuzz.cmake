# libFuzzer targets are built with clang in a build of their own (the main
# build uses gcc), and run in two forms:
#  - a ctest entry that runs a fixed number of inputs with a fixed seed from a
#    fresh corpus: the same few seconds on every `make test`;
#  - a target fuzz-NAME, part of `make fuzz`, that runs for
#    DOSEDESK_FUZZ_SECONDS from a corpus kept in the build folder.
#
# dosedesk_fuzz_run(NAME name FUZZER path EXTENSION ext RUNS n
#                   SEEDS dir... [FIXTURES ctest-fixture...] [DEPENDS target...])
# FIXTURES are ctest fixtures the ctest entry needs (seeds made by a test);
# DEPENDS are build targets the time-boxed run needs (the fuzzer, seeds).
#
# dosedesk_fuzz_build(NAME target SOURCE_DIR dir FUZZERS name... [RESULT var])
# builds the fuzz project in SOURCE_DIR with clang as the external project
# NAME; RESULT receives its build folder, or nothing (with a warning) when
# clang is missing.
set(DOSEDESK_FUZZ_SECONDS 300 CACHE STRING "Seconds each target runs in make fuzz")
set(DOSEDESK_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_DIR}/../app/data/fuzz/run-fuzzer.sh)

if(NOT TARGET fuzz)
  add_custom_target(fuzz COMMENT "time-boxed fuzz runs (make fuzz)")
endif()

function(dosedesk_fuzz_run)
  cmake_parse_arguments(F "" "NAME;FUZZER;EXTENSION;RUNS" "SEEDS;FIXTURES;DEPENDS" ${ARGN})
  add_test(NAME ${F_NAME}
    COMMAND ${DOSEDESK_FUZZ_RUNNER} ${F_FUZZER} ${F_EXTENSION}
            ${CMAKE_CURRENT_BINARY_DIR}/fuzz-run/${F_NAME} runs=${F_RUNS} ${F_SEEDS})
  set_tests_properties(${F_NAME} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;QT_HASH_SEED=0")
  if(F_FIXTURES)
    set_tests_properties(${F_NAME} PROPERTIES FIXTURES_REQUIRED "${F_FIXTURES}")
  endif()

  add_custom_target(fuzz-${F_NAME}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
            ${DOSEDESK_FUZZ_RUNNER} ${F_FUZZER} ${F_EXTENSION}
            ${CMAKE_BINARY_DIR}/fuzz-corpus/${F_NAME} seconds=${DOSEDESK_FUZZ_SECONDS} ${F_SEEDS}
    DEPENDS ${F_DEPENDS}
    USES_TERMINAL
    COMMENT "fuzzing ${F_NAME} for ${DOSEDESK_FUZZ_SECONDS} s")
  add_dependencies(fuzz fuzz-${F_NAME})
endfunction()

function(dosedesk_fuzz_build)
  cmake_parse_arguments(F "" "NAME;SOURCE_DIR;RESULT" "FUZZERS" ${ARGN})
  find_program(DOSEDESK_CLANGXX NAMES clang++ clang++-14)
  if(NOT DOSEDESK_CLANGXX)
    message(WARNING "clang++ not found: ${F_NAME} are not built (scripts/install-deps installs it)")
    set(${F_RESULT} "" PARENT_SCOPE)
    return()
  endif()
  include(ExternalProject)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME})
  list(TRANSFORM F_FUZZERS PREPEND ${dir}/ OUTPUT_VARIABLE byproducts)
  ExternalProject_Add(${F_NAME}
    SOURCE_DIR ${F_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${DOSEDESK_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # One job: the outer build already runs two.
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir} -j 1
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${byproducts})
  set(${F_RESULT} ${dir} PARENT_SCOPE)
endfunction()
