# Each folder lists its sources by glob, so that adding a file needs no edit of a shared list.

# Adds every .cpp and .h file inside the calling folder and its subfolders to `target`.
function(tallomir_add_folder_sources target)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(folder_sources)
        target_sources(${target} PRIVATE ${folder_sources})
    endif()
endfunction()

# One GoogleTest program per source folder: tests/<folder>/**/*.cpp become `tests_<folder>`,
# registered with CTest under the folder's name. A program whose tests take long runs as SHARDS
# parts (`<folder>.1` ...), each its share of the tests in a process of its own, side by side.
function(tallomir_add_test_program folder)
    cmake_parse_arguments(PARSE_ARGV 1 test "" "SHARDS" "")
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    # The child programs that tests start sit in programs/ and have main functions of their own.
    list(FILTER test_sources EXCLUDE REGEX "/programs/")
    if(NOT test_sources)
        return()
    endif()
    set(program tests_${folder})
    add_executable(${program} ${test_sources})
    target_link_libraries(${program} PRIVATE tallomir_test_main tallomir_test_support
        ${test_UNPARSED_ARGUMENTS})
    tallomir_reuse_precompiled(tallomir_test_support ${program})
    if(NOT test_SHARDS)
        add_test(NAME ${folder} COMMAND ${program})
        set_tests_properties(${folder} PROPERTIES TIMEOUT 600)
        return()
    endif()
    math(EXPR last "${test_SHARDS} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        add_test(NAME ${folder}.${number} COMMAND ${program})
        set_tests_properties(${folder}.${number} PROPERTIES TIMEOUT 600
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${test_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
endfunction()
