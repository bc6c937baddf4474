# Build helpers shared by every folder.

if(NORVALE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address)
elseif(NORVALE_SANITIZE STREQUAL "undefined")
    add_compile_options(-fsanitize=undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=undefined)
elseif(NORVALE_SANITIZE STREQUAL "address,undefined")
    # Both in one build: what the test run can afford besides the normal build.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(NORVALE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
elseif(NOT NORVALE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "NORVALE_SANITIZE must be address, undefined, address,undefined or thread")
endif()

if(NORVALE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "NORVALE_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # Coverage for the fuzzer in every library; address and undefined-behaviour checks end a run.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Debug information: a build may ask for less than its type gives (-g), e.g. 1 for line tables
# only: backtraces and sanitizer reports keep their files and lines, at a fraction of the
# compile and link time (the CI builds do this).
set(NORVALE_DEBUG_LEVEL "" CACHE STRING "Debug information level 0..3 for every build (empty: as the build type gives)")
if(NOT NORVALE_DEBUG_LEVEL STREQUAL "")
    if(NOT NORVALE_DEBUG_LEVEL MATCHES "^[0-3]$")
        message(FATAL_ERROR "NORVALE_DEBUG_LEVEL must be 0, 1, 2 or 3")
    endif()
    # After the build type's own -g, so this one counts.
    add_compile_options(-g${NORVALE_DEBUG_LEVEL})
endif()

# Links with lld when it is installed: the big test programs link several times faster than
# with the default linker.
option(NORVALE_FAST_LINKER "Link with lld when it is installed" ON)
if(NORVALE_FAST_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld NORVALE_HAS_LLD)
    if(NORVALE_HAS_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Our own code builds without a warning: every g++ build treats them as errors, so a warning
# never lands unseen (other compilers, like the fuzz build's clang, only warn).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(norvale_werror_default ON)
else()
    set(norvale_werror_default OFF)
endif()
option(NORVALE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ${norvale_werror_default})
if(NORVALE_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()

# norvale_library(<target> [SHARED] [SOURCES_DIRS dir...] [INCLUDE dir...] [DEPS target...] [PRIVATE_DEPS target...])
# Compiles every .cpp under SOURCES_DIRS (default: src/ beside the calling CMakeLists.txt).
# Public headers live in INCLUDE (default: include/ beside it). With no source yet the
# target is header-only.
function(norvale_library target)
    cmake_parse_arguments(A "SHARED" "" "SOURCES_DIRS;INCLUDE;DEPS;PRIVATE_DEPS" ${ARGN})
    if(NOT A_SOURCES_DIRS)
        set(A_SOURCES_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/src)
    endif()
    if(NOT A_INCLUDE)
        set(A_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    endif()
    set(srcs)
    foreach(dir IN LISTS A_SOURCES_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
        list(APPEND srcs ${found})
    endforeach()
    if(NOT srcs)
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${A_INCLUDE})
        target_link_libraries(${target} INTERFACE ${A_DEPS})
        return()
    endif()
    if(A_SHARED)
        add_library(${target} SHARED ${srcs})
    else()
        add_library(${target} STATIC ${srcs})
    endif()
    target_include_directories(${target} PUBLIC ${A_INCLUDE})
    target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# How test programs compile (their own code; the libraries they test keep the build's flags).
# Unoptimised: a test file compiles in half the time, and what it runs is the libraries' code.
# GoogleTest's headers cost a second of every test file's compile: without a compiler launcher
# (ccache caches no compile that takes a precompiled header unless told to) every test program
# takes them from one header precompiled for all, tests/support/TestPch.cpp's. Every test
# program compiles position-independent, as the Qt programs must, so the one header fits all
# (a header that does not fit stops the compile: -Winvalid-pch with warnings as errors).
if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(norvale_pch_default OFF)
else()
    set(norvale_pch_default ON)
endif()
option(NORVALE_TEST_PCH "Test programs share a precompiled GoogleTest header" ${norvale_pch_default})
function(norvale_test_compile target)
    target_compile_options(${target} PRIVATE -O0)
    if(NOT NORVALE_TEST_PCH)
        return()
    endif()
    target_compile_options(${target} PRIVATE -fPIC)
    if(NOT target STREQUAL "norvale_test_pch")
        target_precompile_headers(${target} REUSE_FROM norvale_test_pch)
    endif()
endfunction()

# norvale_test(<name> [DIR dir] [DEPS target...] [LABELS label...] [LOCKED gtest-filter])
# Labels in use: asan (run again in CI's address-sanitizer build), tsan (run by scripts/tsan).
# One GoogleTest program from every .cpp in DIR (default: the calling folder), with the shared
# helpers of tests/support (test_common) at hand.
function(norvale_test name)
    cmake_parse_arguments(A "" "DIR;LOCKED" "DEPS;LABELS" ${ARGN})
    if(NOT A_DIR)
        set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
    # The test discovery passes one value per property: several labels go as one, "asan,tsan",
    # which `ctest -L asan` and `ctest -L tsan` both select (-L takes a regular expression).
    string(JOIN "," A_LABELS ${A_LABELS})
    # Sounds go to SDL's silent driver: tests never need (nor wait for) a sound device.
    set(env ENVIRONMENT "SDL_AUDIODRIVER=dummy")
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${A_DEPS} test_common GTest::gtest GTest::gtest_main
                                          GTest::gmock)
    norvale_test_compile(${name})
    if(A_LOCKED)
        # Tests matching the LOCKED filter share fixed resources (fixed ports): they run one
        # at a time, the others in parallel as usual.
        gtest_discover_tests(${name} TEST_FILTER "-${A_LOCKED}"
                             PROPERTIES LABELS "${A_LABELS}" ${env} DISCOVERY_TIMEOUT 60)
        gtest_discover_tests(${name} TEST_FILTER "${A_LOCKED}"
                             PROPERTIES LABELS "${A_LABELS}" RESOURCE_LOCK ${name} ${env}
                             DISCOVERY_TIMEOUT 60)
    else()
        gtest_discover_tests(${name} PROPERTIES LABELS "${A_LABELS}" ${env} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
