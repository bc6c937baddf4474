# Fails when a folder of the tree includes a header of a folder it is not built on: each folder of
# platform/, libs/, ctrl/, source/zidiru/, companions/ and tools/ includes only its own headers,
# those of the folders its rule below names and those of the groups its group stands on. Every
# form counts: "session/SessionPool.h" and <session/SessionPool.h> name a folder by its include
# name, "../session/SessionPool.h" by where it lies from the including file's folder. The
# sessions reach the console, the display and the connection controller only through the
# interfaces they declare, the device setup pages reach the remote setup sheet through theirs,
# and so on up: a header of a higher folder included from a lower one, an include that leads out
# of these folders into the tree (tests/), or a folder with no rule fails the check.
# Run as a test: cmake -DTOP=<the source tree> -P CheckLayerIncludes.cmake
cmake_minimum_required(VERSION 3.25)

# Each group of folders: where its folders lie (ctrl/ is one folder at the top), and the groups
# under it that all of its folders may include whole.
set(groups platform libs ctrl program companions tools)
set(platform_folder platform)
set(platform_open "")
set(libs_folder libs)
set(libs_open platform)
set(ctrl_folder "")
set(ctrl_open platform)
set(program_folder source/zidiru)
set(program_open platform libs ctrl)
set(companions_folder companions)
set(companions_open platform)
set(tools_folder tools)
set(tools_open platform)

# Each folder of a group with the folders of its own group and of the groups under it (those not
# open to it) that it may include: what it is built on and uses. Lowest first: a rule names only
# folders with a rule above it, so no two folders can include each other.
set(platform_rules
    "win"
    "ffload|win"
    "sdlload|win"
    "afx|win"
    "afx/ui|win|afx|ffload"
    "ddraw|win|afx"
    "wmm|win|sdlload"
    "vfw|win|afx|ffload"
    "ras|win"
    "xinput|win|sdlload"
    "xbase|win")
set(libs_rules
    "tools"
    "lang"
    "cdrv"
    "layout"
    "mt"
    "protocol"
    "setup|tools"
    "audioengine"
    "image|lang"
    "qdb|tools|setup|audioengine"
    "playengine|tools|qdb")
set(ctrl_rules
    "ctrl|tools|lang|image|qdb")
# The sessions reach the console, the display and the connection controller through
# CSessionConsole, CLiveDisplay and CSiteReconnector; the play threads and the search window the
# console through CPlaybackConsole and CSearchConsole; the device setup pages the remote setup
# sheet through the interface they declare. The backups are built on the sessions alone; a site's
# backup schedule and its log reach the site through the remote setup run's site (devicesetup);
# the remote setup takes the schedule and the log, the console the remote setup and the log
# window (whose console it is).
set(program_rules
    "RegistryEx"
    "session|RegistryEx"
    "emap"
    "live|session|emap"
    "playthreads|session|live"
    "search|session|live|playthreads"
    "backup|session"
    "sites|session"
    "devicesetup|session|live"
    "backupschedule|session|live|devicesetup"
    "sitelog|session|live|devicesetup"
    "remotesetup|session|live|devicesetup|backupschedule|sitelog"
    "shell|RegistryEx|session|emap|live|playthreads|search|backup|sitelog|sites|devicesetup|remotesetup")
# The companions stand on the platform alone.
set(companions_rules
    "launcher"
    "monitor"
    "uninstall")
# The tools drive the libraries and the program; nothing but the tests includes a tool, but for
# the console stand-ins (fakeconsole), which the tools and benchmarks below the console run on.
set(tools_rules
    "fakerecorder"
    "umserver"
    "sitesim|tools|mt|protocol|setup|qdb"
    "oldsite|session"
    "fakeconsole|session|live"
    "sitecli|tools|protocol|setup|session|live|fakeconsole"
    "stationsetup|session|emap|sites"
    "skingen|image|layout|ctrl|devicesetup|shell"
    "e2e|layout|shell")

if(NOT TOP)
    message(FATAL_ERROR "usage: cmake -DTOP=<the source tree> -P CheckLayerIncludes.cmake")
endif()
get_filename_component(top "${TOP}" ABSOLUTE)
set(found "")

# Every folder: its path under the top (path_<name>), what it may include besides itself
# (allowed_<name>); and the groups' folders (members_<group>).
set(names "")
foreach(group IN LISTS groups)
    set(members_${group} "")
    foreach(rule IN LISTS ${group}_rules)
        string(REPLACE "|" ";" below "${rule}")
        list(POP_FRONT below name)
        if(name IN_LIST names)
            message(FATAL_ERROR "${name} has two rules")
        endif()
        foreach(other IN LISTS below)
            if(NOT other IN_LIST names)
                message(FATAL_ERROR "the rule of ${name} names ${other}, which has no rule above it")
            endif()
        endforeach()
        if(${group}_folder)
            set(path_${name} ${${group}_folder}/${name})
        else()
            set(path_${name} ${name})
        endif()
        set(allowed_${name} ${below})
        foreach(open IN LISTS ${group}_open)
            list(APPEND allowed_${name} ${members_${open}})
        endforeach()
        list(APPEND names ${name})
        list(APPEND members_${group} ${name})
        set(name_at_${path_${name}} ${name})
    endforeach()
endforeach()
# The folders inside another (afx/ui in afx: inner_afx), whose files are their own.
foreach(name IN LISTS names)
    set(inner_${name} "")
endforeach()
foreach(name IN LISTS names)
    get_filename_component(parent ${path_${name}} DIRECTORY)
    while(parent)
        if(DEFINED name_at_${parent})
            list(APPEND inner_${name_at_${parent}} ${name})
        endif()
        get_filename_component(parent ${parent} DIRECTORY)
    endwhile()
endforeach()
# Drops from the list <paths> those under a folder inside <name>.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" top_pattern "${top}")
macro(drop_inner paths name)
    foreach(inner IN LISTS inner_${name})
        list(FILTER ${paths} EXCLUDE REGEX "^${top_pattern}/${path_${inner}}/")
    endforeach()
endmacro()

# A folder without a rule would go unchecked: each one is given its place.
foreach(group IN LISTS groups)
    if(NOT ${group}_folder)
        continue()
    endif()
    file(GLOB dirs LIST_DIRECTORIES true RELATIVE ${top}/${${group}_folder}
         ${top}/${${group}_folder}/*)
    foreach(dir IN LISTS dirs)
        if(IS_DIRECTORY ${top}/${${group}_folder}/${dir} AND NOT dir IN_LIST members_${group})
            string(APPEND found "  ${${group}_folder}/${dir}: a folder with no rule\n")
        endif()
    endforeach()
endforeach()

# Sets <out> to the folder that holds <file> (the deepest one: afx/ui, not afx), or to "".
function(owner_of file out)
    set(owner "")
    set(owner_length 0)
    foreach(name IN LISTS names)
        string(FIND "${file}/" "${top}/${path_${name}}/" at)
        string(LENGTH "${path_${name}}" length)
        if(at EQUAL 0 AND length GREATER owner_length)
            set(owner ${name})
            set(owner_length ${length})
        endif()
    endforeach()
    set(${out} "${owner}" PARENT_SCOPE)
endfunction()

# The names other folders include a folder's headers by (name_owner_<include name>): the program's
# folders by their own names, the others by the folders under their include/ folders
# (libs/qdb/include/qdb, companions/monitor/ui/include/monitorui).
set(include_names "")
foreach(name IN LISTS names)
    if(name IN_LIST members_program)
        set(include_dirs ${top}/${path_${name}})
    else()
        file(GLOB include_dirs LIST_DIRECTORIES true ${top}/${path_${name}}/include/*
             ${top}/${path_${name}}/*/include/*)
    endif()
    drop_inner(include_dirs ${name})
    foreach(dir IN LISTS include_dirs)
        if(IS_DIRECTORY ${dir})
            get_filename_component(include_name ${dir} NAME)
            if(DEFINED name_owner_${include_name})
                message(FATAL_ERROR "${include_name}/ names headers of both "
                                    "${name_owner_${include_name}} and ${name}")
            endif()
            set(name_owner_${include_name} ${name})
            list(APPEND include_names ${include_name})
        endif()
    endforeach()
endforeach()

# Adds to found the include lines of the files of <name> that reach a folder it may not include.
# Only the lines that may be such are read closely: those naming a folder it may not include, and
# every relative or absolute one.
function(check_folder name)
    set(others ${names})
    list(REMOVE_ITEM others ${name} ${allowed_${name}})
    set(banned "")
    foreach(include_name IN LISTS include_names)
        if(name_owner_${include_name} IN_LIST others)
            list(APPEND banned ${include_name})
        endif()
    endforeach()
    list(JOIN banned "|" banned)
    set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"]([./]|[^\">]*/\\.\\./")
    if(banned)
        string(APPEND pattern "|(${banned})/")
    endif()
    string(APPEND pattern ")")

    set(root ${top}/${path_${name}})
    file(GLOB_RECURSE files ${root}/*.h ${root}/*.hpp ${root}/*.c ${root}/*.cpp)
    drop_inner(files ${name})
    foreach(file IN LISTS files)
        file(STRINGS ${file} lines REGEX "${pattern}")
        get_filename_component(dir ${file} DIRECTORY)
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "include[ \t]*[<\"]([^\">]*)[\">]")
                continue()
            endif()
            set(written "${CMAKE_MATCH_1}")
            cmake_path(NORMAL_PATH CMAKE_MATCH_1 OUTPUT_VARIABLE header)
            if(written MATCHES "^\\.\\.?/" OR header MATCHES "^(\\.\\./|/)")
                cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${dir} NORMALIZE
                           OUTPUT_VARIABLE target)
                string(FIND "${target}" "${top}/" at)
                if(NOT at EQUAL 0)
                    continue() # a system header named by its path
                endif()
                owner_of(${target} owner)
                if(NOT owner)
                    file(RELATIVE_PATH owner ${top} ${target})
                endif()
            else()
                string(REGEX MATCH "^[^/]*" include_name "${header}")
                if(NOT DEFINED name_owner_${include_name})
                    continue()
                endif()
                set(owner ${name_owner_${include_name}})
            endif()
            if(NOT owner STREQUAL name AND NOT owner IN_LIST allowed_${name})
                file(RELATIVE_PATH shown ${top} ${file})
                string(STRIP "${line}" line)
                string(APPEND found "  ${shown}: ${line} (${name} may not include ${owner})\n")
            endif()
        endforeach()
    endforeach()
    set(found "${found}" PARENT_SCOPE)
endfunction()

foreach(name IN LISTS names)
    check_folder(${name})
endforeach()
if(found)
    message(FATAL_ERROR "a folder includes one it is not built on (its rule in "
                        "cmake/CheckLayerIncludes.cmake), or has no rule:\n${found}")
endif()
