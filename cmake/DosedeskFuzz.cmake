# libFuzzer targets are built with clang in a build of their own (the main
# build uses gcc), and run in two forms:
#  - a ctest entry that runs a fixed number of inputs with a fixed seed from a
#    fresh corpus: the same few seconds on every `make test`;
#  - a target fuzz-NAME, part of `make fuzz`, that runs for
#    DOSEDESK_FUZZ_SECONDS from a corpus kept in the build folder.
# Inputs are cut at DOSEDESK_FUZZ_MAX_LEN bytes: small inputs run by the
# thousand per second; large ones belong to the benchmarks.
#
# dosedesk_fuzzers(NAME project SOURCE_DIR dir PREFIX test-prefix
#                  TARGETS target:extension:runs... SEEDS dir...
#                  [MAX_LEN bytes] [FIXTURES ctest-fixture...]
#                  [DEPENDS build-target...] [RESULT var])
# builds the fuzz project in SOURCE_DIR (executables fuzz_TARGET) with clang
# as the external project NAME, and adds for each TARGET the ctest entry
# PREFIX.TARGET of `runs` inputs and the target fuzz-PREFIX.TARGET. Seeds are
# the files *.extension in the SEEDS folders. FIXTURES are ctest fixtures the
# ctest entries need (seeds made by a test); DEPENDS are build targets the
# time-boxed runs need besides the fuzzers (those seeds). RESULT receives the
# build folder, or nothing (with a warning, and no runs) when clang is missing.
set(DOSEDESK_FUZZ_SECONDS 300 CACHE STRING "Seconds each target runs in make fuzz")
set(DOSEDESK_FUZZ_MAX_LEN 4096 CACHE STRING "Largest input of a fuzz run, in bytes")
set(DOSEDESK_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run-fuzzer.sh)

if(NOT TARGET fuzz)
  add_custom_target(fuzz COMMENT "time-boxed fuzz runs (make fuzz)")
endif()

function(dosedesk_fuzzers)
  cmake_parse_arguments(F "" "NAME;SOURCE_DIR;PREFIX;MAX_LEN;RESULT" "TARGETS;SEEDS;FIXTURES;DEPENDS" ${ARGN})
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN ${DOSEDESK_FUZZ_MAX_LEN})
  endif()
  set(names "")
  foreach(run IN LISTS F_TARGETS)
    string(REPLACE ":" ";" run ${run})
    list(LENGTH run fields)
    if(NOT fields EQUAL 3)
      message(FATAL_ERROR "dosedesk_fuzzers: '${run}' is not target:extension:runs")
    endif()
    list(GET run 0 name)
    list(APPEND names ${name})
  endforeach()

  _dosedesk_fuzz_build(${F_NAME} ${F_SOURCE_DIR} build "${names}")
  if(F_RESULT)
    set(${F_RESULT} "${build}" PARENT_SCOPE)
  endif()
  if(NOT build)
    return()
  endif()

  foreach(run IN LISTS F_TARGETS)
    string(REPLACE ":" ";" run ${run})
    list(GET run 0 name)
    list(GET run 1 extension)
    list(GET run 2 runs)
    set(test ${F_PREFIX}.${name})
    set(fuzzer ${build}/fuzz_${name})
    add_test(NAME ${test}
      COMMAND ${DOSEDESK_FUZZ_RUNNER} ${fuzzer} ${extension}
              ${CMAKE_CURRENT_BINARY_DIR}/fuzz-run/${test} runs=${runs} ${F_MAX_LEN} ${F_SEEDS})
    set_tests_properties(${test} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;QT_HASH_SEED=0")
    if(F_FIXTURES)
      set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED "${F_FIXTURES}")
    endif()

    add_custom_target(fuzz-${test}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
              ${DOSEDESK_FUZZ_RUNNER} ${fuzzer} ${extension} ${CMAKE_BINARY_DIR}/fuzz-corpus/${test}
              seconds=${DOSEDESK_FUZZ_SECONDS} ${F_MAX_LEN} ${F_SEEDS}
      USES_TERMINAL
      COMMENT "fuzzing ${test} for ${DOSEDESK_FUZZ_SECONDS} s")
    add_dependencies(fuzz-${test} ${F_NAME} ${F_DEPENDS})
    add_dependencies(fuzz fuzz-${test})
  endforeach()
endfunction()

# The fuzz project in source_dir as the external project `name`, built with
# clang; out_var receives its build folder, or nothing when clang is missing.
function(_dosedesk_fuzz_build name source_dir out_var targets)
  find_program(DOSEDESK_CLANGXX NAMES clang++ clang++-14)
  if(NOT DOSEDESK_CLANGXX)
    message(WARNING "clang++ not found: ${name} are not built (scripts/install-deps installs it)")
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  include(ExternalProject)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
  list(TRANSFORM targets PREPEND ${dir}/fuzz_ OUTPUT_VARIABLE byproducts)
  ExternalProject_Add(${name}
    SOURCE_DIR ${source_dir}
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${DOSEDESK_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # One job: the outer build already runs two.
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir} -j 1
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${byproducts})
  set(${out_var} ${dir} PARENT_SCOPE)
endfunction()
