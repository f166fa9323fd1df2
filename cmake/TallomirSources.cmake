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
# registered with CTest under the folder's name.
function(tallomir_add_test_program folder)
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
    target_link_libraries(${program} PRIVATE tallomir_test_main tallomir_test_support ${ARGN})
    tallomir_reuse_precompiled(tallomir_test_support ${program})
    add_test(NAME ${folder} COMMAND ${program})
    set_tests_properties(${folder} PROPERTIES TIMEOUT 600)
endfunction()
