# Fuzz runs of libFuzzer targets, in two forms:
#  - a ctest entry that runs a fixed number of inputs with a fixed seed from a
#    fresh corpus: the same few seconds on every `make test`;
#  - a target fuzz-NAME, part of `make fuzz`, that runs for
#    DOSEDESK_FUZZ_SECONDS from a corpus kept in the build folder.
#
# dosedesk_fuzz_run(NAME name FUZZER path EXTENSION ext RUNS n
#                   SEEDS dir... [FIXTURES ctest-fixture...] [DEPENDS target...])
# FIXTURES are ctest fixtures the ctest entry needs (seeds made by a test);
# DEPENDS are build targets the time-boxed run needs (the fuzzer, seeds).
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
