# libFuzzer targets (clang, ASan, UBSan) for the project's parsers of outside
# input, built in a build of their own because libFuzzer needs clang while
# the main build uses gcc, and run briefly by ctest.
#
# In a component's CMakeLists.txt:
#   dosedesk_fuzz_subbuild(NAME firmware_fuzzers SOURCE_DIR fuzz TARGETS fuzz_a fuzz_b)
#   dosedesk_fuzz_test(NAME firmware.fuzz.a SUBBUILD firmware_fuzzers TARGET fuzz_a
#                      SEEDS dir... RUNS 20000 [SEED 1] [MAX_LEN 4096])
# In the fuzz folder's own CMakeLists.txt (a project of its own):
#   include(<repo>/cmake/Fuzzing.cmake)
#   dosedesk_fuzzer(fuzz_a fuzz_a.cpp LIBS lib...)   # and DOSEDESK_FUZZ_SANITIZERS for libraries
#
# A run is reproducible: a fixed seed and a fixed number of runs, starting
# from the seed files, with a small input size limit.
include_guard(GLOBAL)

set(DOSEDESK_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
set(DOSEDESK_FUZZ_RUN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/run-fuzzer.sh)

function(dosedesk_fuzz_subbuild)
  cmake_parse_arguments(F "" "NAME;SOURCE_DIR" "TARGETS;CMAKE_ARGS" ${ARGN})
  find_program(DOSEDESK_CLANGXX NAMES clang++ clang++-14)
  if(NOT DOSEDESK_CLANGXX)
    message(WARNING "clang++ not found: ${F_NAME} are not built (scripts/install-deps installs it)")
    return()
  endif()
  include(ExternalProject)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME})
  set(byproducts "")
  foreach(t IN LISTS F_TARGETS)
    list(APPEND byproducts ${dir}/${t})
  endforeach()
  get_filename_component(src ${F_SOURCE_DIR} ABSOLUTE)
  ExternalProject_Add(${F_NAME}
    SOURCE_DIR ${src}
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${DOSEDESK_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo ${F_CMAKE_ARGS}
    # One job: the outer build already runs two.
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir} -j 1
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${byproducts})
  set_property(GLOBAL PROPERTY DOSEDESK_FUZZ_DIR_${F_NAME} ${dir})
endfunction()

function(dosedesk_fuzz_test)
  cmake_parse_arguments(F "" "NAME;SUBBUILD;TARGET;RUNS;SEED;MAX_LEN" "SEEDS" ${ARGN})
  get_property(dir GLOBAL PROPERTY DOSEDESK_FUZZ_DIR_${F_SUBBUILD})
  if(NOT dir)
    return()
  endif()
  if(NOT F_SEED)
    set(F_SEED 1)
  endif()
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 4096)
  endif()
  add_test(NAME ${F_NAME}
    COMMAND ${DOSEDESK_FUZZ_RUN_SCRIPT} ${dir}/${F_TARGET} ${CMAKE_CURRENT_BINARY_DIR}/fuzz-run/${F_TARGET}
            ${F_RUNS} ${F_SEED} ${F_MAX_LEN} ${F_SEEDS})
  set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 120
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# Inside a fuzz project: one target from its sources.
function(dosedesk_fuzzer name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${F_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${DOSEDESK_FUZZ_SANITIZERS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer ${DOSEDESK_FUZZ_SANITIZERS})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
