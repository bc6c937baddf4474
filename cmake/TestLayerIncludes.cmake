# Runs the layer check on a small scratch tree, once with each case's file added: an include of
# the console from the sessions fails it in every form, and what the rules let through passes.
# The scratch folder is removed again whatever the outcome.
# Run as a test: cmake -DSCRATCH=<a folder of its own> -P TestLayerIncludes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SCRATCH)
    message(FATAL_ERROR "usage: cmake -DSCRATCH=<a folder of its own> -P TestLayerIncludes.cmake")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake)

# The tree every case starts from: a header or two in a few folders of each group.
set(tree
    platform/win/include/win/Types.h
    platform/afx/include/afx/Wnd.h
    libs/tools/include/tools/QTime.h
    source/zidiru/RegistryEx/RegistryEx.h
    source/zidiru/session/Pool.h
    source/zidiru/shell/MainDlg.h
    companions/launcher/src/Ignita.cpp
    tools/sitesim/media/include/simmedia/Clip.h
    tests/support/Fixture.h)

# Each case: the file added, the line it holds, and what the check says of it ("passes" when it
# lets it through).
set(cases
    "source/zidiru/session/Added.h|#include \"shell/MainDlg.h\"|session may not include shell"
    "source/zidiru/session/Added.h|#include <shell/MainDlg.h>|session may not include shell"
    "source/zidiru/session/Added.h|#include \"../shell/MainDlg.h\"|session may not include shell"
    "source/zidiru/session/more/Added.cpp|  #  include \"../../shell/MainDlg.h\"|session may not include shell"
    "source/zidiru/session/Added.h|#include \"session/../shell/MainDlg.h\"|session may not include shell"
    "source/zidiru/RegistryEx/Added.h|#include \"session/Pool.h\"|RegistryEx may not include session"
    "platform/win/src/Added.cpp|#include <afx/Wnd.h>|win may not include afx"
    "platform/win/src/Added.cpp|#include \"tools/QTime.h\"|win may not include tools"
    "libs/tools/src/Added.cpp|#include \"../../../source/zidiru/session/Pool.h\"|tools may not include session"
    "libs/tools/src/Added.cpp|#include <simmedia/Clip.h>|tools may not include sitesim"
    "libs/tools/src/Added.cpp|#include \"../../../tests/support/Fixture.h\"|tools may not include tests/support/Fixture.h"
    "companions/launcher/src/Added.cpp|#include \"tools/QTime.h\"|launcher may not include tools"
    "source/zidiru/newfolder/Added.h|#pragma once|source/zidiru/newfolder: a folder with no rule"
    "source/zidiru/session/Added.h|#include \"RegistryEx/RegistryEx.h\"|passes"
    "source/zidiru/session/Added.h|#include \"Pool.h\"|passes"
    "source/zidiru/session/Added.h|#include <win/Types.h>|passes"
    "source/zidiru/session/Added.h|#include <vector>|passes"
    "source/zidiru/session/Added.h|#include <QWidget>|passes"
    "source/zidiru/session/Added.h|#include </usr/include/stdio.h>|passes"
    "source/zidiru/shell/Added.cpp|#include \"../session/Pool.h\"|passes"
    "platform/afx/src/Added.cpp|#include \"win/Types.h\"|passes"
    "companions/launcher/src/Added.cpp|#include <afx/Wnd.h>|passes"
    "tools/sitesim/src/Added.cpp|#include \"tools/QTime.h\"|passes")

# Lays out the scratch tree with each case's file added (numbered, so that no two cases share a
# file) and sets <rc> and <out> to the check's outcome on it.
function(run_check cases rc out)
    file(REMOVE_RECURSE ${SCRATCH})
    foreach(header IN LISTS tree)
        file(WRITE ${SCRATCH}/${header} "#pragma once\n")
    endforeach()
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" parts "${case}")
        list(GET parts 0 file)
        list(GET parts 1 line)
        file(WRITE ${SCRATCH}/${file} "${line}\n")
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -DTOP=${SCRATCH} -P ${check}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${rc} ${result} PARENT_SCOPE)
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

# Two runs: every case the check lets through together (the tree with them must pass), and every
# one it refuses together (each must be named with its reason; the check names every finding).
set(passing "")
set(refused "")
set(number 0)
foreach(case IN LISTS cases)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "^([^|]*)(\\.[a-z]+\\|)" "\\1${number}\\2" case "${case}")
    if(case MATCHES "\\|passes$")
        list(APPEND passing "${case}")
    else()
        list(APPEND refused "${case}")
    endif()
endforeach()

set(failed "")
run_check("${passing}" rc out)
if(NOT rc EQUAL 0)
    string(APPEND failed "refused what the rules let through:\n${out}\n")
endif()
run_check("${refused}" rc out)
foreach(case IN LISTS refused)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    list(GET parts 2 said)
    string(STRIP "${line}" line)
    if(said MATCHES ": ")
        set(expected "${said}")
    else()
        set(expected "  ${file}: ${line} (${said})")
    endif()
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
        string(APPEND failed "not refused: ${file}: ${line} (expected \"${expected}\")\n")
    endif()
endforeach()
if(failed)
    string(APPEND failed "the check said:\n${out}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
if(failed)
    message(FATAL_ERROR "${failed}")
endif()
