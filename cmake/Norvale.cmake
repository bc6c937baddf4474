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
    norvale_library_compile(${target})
endfunction()

# Precompiled headers. The standard library's headers (and Qt's, where a target uses it) are
# half of a typical compile: without a compiler launcher (ccache caches no compile that takes a
# precompiled header unless told to) every test program, and in unoptimised builds every library,
# takes them precompiled, from one header per kind of target (library or test code, with or
# without Qt; cmake/pch/, and GoogleTest's for the tests). Each kind compiles alike
# (position-independent, the same optimisation), so one header fits all of it; a header that does
# not fit stops the compile (-Winvalid-pch with warnings as errors; clang refuses it outright), and
# GCC takes it only where the macros it was made with are defined: Qt's come with Qt6::Widgets, so
# only targets that use Qt's widgets get the Qt one. Other compilers and the fuzz build go without.
if(CMAKE_CXX_COMPILER_LAUNCHER OR NORVALE_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    set(norvale_pch_default OFF)
else()
    set(norvale_pch_default ON)
endif()
option(NORVALE_PCH "Libraries and test programs share precompiled standard, Qt and GoogleTest headers"
       ${norvale_pch_default})
set(NORVALE_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# Sets <out> to TRUE when what <dep> passes on to its users (directly or through what it links)
# has <what>: QT, Qt's widget headers (Qt6::Widgets or a Qt module built on it), or OPTIONS,
# compile options of a package's own (SDL's -D_REENTRANT), which a precompiled header made without
# them may not fit.
set(norvale_qt_widgets "^Qt6::(Widgets|PrintSupport|OpenGLWidgets)$")
function(norvale_passes out dep what)
    get_property(known GLOBAL PROPERTY norvale_passes_${what}_${dep} SET)
    if(NOT known)
        set(found FALSE)
        get_target_property(imported ${dep} IMPORTED)
        if(NOT imported)
            get_target_property(options ${dep} INTERFACE_COMPILE_OPTIONS)
            if(what STREQUAL "OPTIONS" AND options)
                set(found TRUE)
            endif()
            get_target_property(passed ${dep} INTERFACE_LINK_LIBRARIES)
            foreach(next IN LISTS passed)
                if(found)
                    break()
                elseif(what STREQUAL "QT" AND next MATCHES "${norvale_qt_widgets}")
                    set(found TRUE)
                elseif(TARGET ${next})
                    norvale_passes(found ${next} ${what})
                endif()
            endforeach()
        endif()
        set_property(GLOBAL PROPERTY norvale_passes_${what}_${dep} ${found})
    endif()
    get_property(result GLOBAL PROPERTY norvale_passes_${what}_${dep})
    set(${out} ${result} PARENT_SCOPE)
endfunction()
# Sets <out> to TRUE when <target> compiles with <what> (see norvale_passes) from what it links.
function(norvale_gets out target what)
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(dep IN LISTS links)
        if(what STREQUAL "QT" AND dep MATCHES "${norvale_qt_widgets}")
            set(${out} TRUE PARENT_SCOPE)
            return()
        elseif(TARGET ${dep})
            norvale_passes(found ${dep} ${what})
            if(found)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# Gives <target> the precompiled header of its kind: <donor> without Qt, <donor>_qt with it;
# none to a target compiled with a package's own options.
function(norvale_use_pch target donor)
    if(NOT NORVALE_PCH OR target MATCHES "^${donor}(_qt)?$")
        return()
    endif()
    norvale_gets(options ${target} OPTIONS)
    if(options)
        return()
    endif()
    norvale_gets(qt ${target} QT)
    if(qt AND TARGET ${donor}_qt)
        target_precompile_headers(${target} REUSE_FROM ${donor}_qt)
    else()
        target_precompile_headers(${target} REUSE_FROM ${donor})
    endif()
endfunction()

# The libraries' precompiled headers (see norvale_library); made once, here. Only in unoptimised
# builds and clang's (the sanitizer builds): optimising, g++ 12 finds false faults inside standard
# headers taken from a precompiled header (-Warray-bounds in std::string) that it does not find
# when they are parsed, and warnings are errors. Test programs compile unoptimised in every build.
if(NORVALE_PCH AND (CMAKE_BUILD_TYPE STREQUAL "Debug" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    set(norvale_library_pch ON)
else()
    set(norvale_library_pch OFF)
endif()
function(norvale_library_compile target)
    if(norvale_library_pch)
        norvale_use_pch(${target} norvale_pch)
    endif()
endfunction()
if(NORVALE_PCH)
    # Here, so that its targets are known in every folder.
    find_package(Qt6 QUIET COMPONENTS Widgets)
endif()
if(norvale_library_pch)
    add_library(norvale_pch STATIC ${NORVALE_PCH_DIR}/Pch.cpp)
    target_precompile_headers(norvale_pch PRIVATE ${NORVALE_PCH_DIR}/Std.h)
    if(TARGET Qt6::Widgets)
        add_library(norvale_pch_qt STATIC ${NORVALE_PCH_DIR}/Pch.cpp)
        target_link_libraries(norvale_pch_qt PRIVATE Qt6::Widgets)
        target_precompile_headers(norvale_pch_qt PRIVATE ${NORVALE_PCH_DIR}/Std.h ${NORVALE_PCH_DIR}/Qt.h)
    endif()
endif()

# How test programs compile (their own code; the libraries they test keep the build's flags).
# Unoptimised: a test file compiles in half the time, and what it runs is the libraries' code.
# Position-independent, as the Qt programs must, so one precompiled header fits every test
# program: tests/CMakeLists.txt makes it, with GoogleTest's headers besides.
function(norvale_test_compile target)
    target_compile_options(${target} PRIVATE -O0)
    if(NORVALE_PCH)
        target_compile_options(${target} PRIVATE -fPIC)
        norvale_use_pch(${target} norvale_test_pch)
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
