# The fuzzing build: one libFuzzer program per reader of outside input (fuzz/), built with clang in
# a build folder of its own (`make fuzz`). The whole core is compiled with coverage instrumentation
# and the address and undefined-behaviour sanitizers, so that the fuzzer sees into every reader and
# any fault stops the run. The ordinary build leaves this off and replays the inputs in its tests.
option(TALLOMIR_FUZZ "Build the libFuzzer programs of fuzz/ (clang) instead of the tests and benchmarks" OFF)

if(TALLOMIR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TALLOMIR_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    # Undefined behaviour stops the run like a crash, so that the fuzzer keeps the input.
    set(TALLOMIR_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    add_compile_options(-fsanitize=fuzzer-no-link ${TALLOMIR_SANITIZERS} -fno-omit-frame-pointer)
    add_link_options(${TALLOMIR_SANITIZERS})
endif()
