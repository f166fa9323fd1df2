# What makes a build quick: the compiler cache, a fast linker, the test build's flags, and the
# precompiled headers of each layer (TallomirPrecompiledHeaders.cmake).

# ccache, set so that another clone of the same commit, in another folder of the same machine, finds
# the objects this one made, the units compiled with precompiled headers among them: the launcher
# says how. CCACHE_DISABLE=1 in the environment turns the cache off.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(TALLOMIR_COMPILE_LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/compile-with-cache.sh
        ${PROJECT_SOURCE_DIR})
    set(CMAKE_C_COMPILER_LAUNCHER ${TALLOMIR_COMPILE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${TALLOMIR_COMPILE_LAUNCHER})
endif()

# Some 120 programs link the same large static libraries: mold links them in a fraction of the
# time of the default linker, lld in less than half.
option(TALLOMIR_FAST_LINKER "Link with mold, or lld, when installed" ON)
if(TALLOMIR_FAST_LINKER AND NOT TALLOMIR_FUZZ)
    find_program(MOLD_PROGRAM mold)
    find_program(LLD_PROGRAM ld.lld)
    if(MOLD_PROGRAM)
        add_link_options(-fuse-ld=mold)
    elseif(LLD_PROGRAM)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# The build that `make test` makes: unoptimised, which compiles in about two thirds of the
# processor time of -O1 while the tests, most of whose time is waiting on windows, the bus and the
# disk, run a few per cent slower; line tables for backtraces but no full debug information, which
# would make every object, library and link of the test, benchmark and replay programs several
# times larger. Assertions are off, as in the program's own builds. Enabling the languages made
# these entries, empty, for a build type of our own.
foreach(language C CXX)
    if(NOT CMAKE_${language}_FLAGS_TEST)
        set(CMAKE_${language}_FLAGS_TEST "-O0 -g1 -DNDEBUG" CACHE STRING
            "${language} flags of the Test build" FORCE)
    endif()
endforeach()
# The installed libraries know release configurations only.
set(CMAKE_MAP_IMPORTED_CONFIG_TEST RelWithDebInfo Release None "")
