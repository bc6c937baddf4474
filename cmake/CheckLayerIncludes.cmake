# Fails when a layer of the station's program includes a header of a layer above it: the
# sessions reach the console, the display and the connection controller only through the
# interfaces they declare, the E-maps know nothing of the display, and the display and the site
# directory know nothing of the console; the device setup pages know nothing of the remote setup
# sheet that creates them (they reach it through the interface they declare). The play threads
# know nothing of the search window over them; the backups, a site's backup schedule and its
# log are built on the sessions alone, and the remote setup takes only the schedule and the log.
# The libraries under libs/ and the controls library (ctrl/) are held to their order too: each
# includes only the libraries it is built on, never the controls or the program.
# Run as a test: cmake -DROOT=<source/zidiru> -P CheckLayerIncludes.cmake

# Each folder of the program with the folders below it that it may include (its library's and
# what that is built on); the libraries and the platform layer under them all are open to every
# one.
set(program_rules
    "session|RegistryEx"
    "RegistryEx|session"
    "emap|session|RegistryEx"
    "live|session|RegistryEx|emap"
    "playthreads|session|RegistryEx|emap|live"
    "search|session|RegistryEx|emap|live|playthreads"
    "backup|session|RegistryEx"
    "backupschedule|session|RegistryEx"
    "sitelog|session|RegistryEx"
    "sites|session|RegistryEx|emap|live"
    "devicesetup|session|RegistryEx|emap|live"
    "remotesetup|session|RegistryEx|emap|live|devicesetup|backupschedule|sitelog"
    "shell|session|RegistryEx|emap|live|playthreads|search|backup|backupschedule|sitelog|sites|\
devicesetup|remotesetup")

# Each library with the libraries below it that it may include (what it is built on, and what
# those are built on); the platform layer under them all is open to every one.
get_filename_component(top "${ROOT}/../.." ABSOLUTE)
set(library_rules
    "libs/tools"
    "libs/lang"
    "libs/cdrv"
    "libs/layout"
    "libs/mt"
    "libs/protocol"
    "libs/setup|tools"
    "libs/audioengine"
    "libs/image|lang"
    "libs/qdb|tools|setup|audioengine"
    "libs/playengine|tools|setup|audioengine|qdb"
    "ctrl|tools|lang|setup|audioengine|image|qdb")
set(libraries tools lang cdrv layout mt protocol setup audioengine image qdb playengine ctrl)
set(program "")
foreach(rule IN LISTS program_rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 folder)
    list(APPEND program ${folder})
endforeach()

set(found "")
# A library without a rule would go unchecked: each one is given its place.
file(GLOB library_dirs LIST_DIRECTORIES true RELATIVE ${top}/libs ${top}/libs/*)
foreach(dir IN LISTS library_dirs)
    list(FIND libraries ${dir} index)
    if(IS_DIRECTORY ${top}/libs/${dir} AND index EQUAL -1)
        string(APPEND found "  libs/${dir}: a library with no place in the order above\n")
    endif()
endforeach()
# So is a folder of the program.
file(GLOB program_dirs LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
foreach(dir IN LISTS program_dirs)
    list(FIND program ${dir} index)
    if(IS_DIRECTORY ${ROOT}/${dir} AND index EQUAL -1)
        string(APPEND found "  source/zidiru/${dir}: a folder with no place in the order above\n")
    endif()
endforeach()
# Lists the includes of the files under dir that start with one of the prefixes in above.
function(find_includes dir above)
    file(GLOB_RECURSE files ${dir}/*.h ${dir}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${above})")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH name ${top} ${file})
            string(APPEND found "  ${name}: ${line}\n")
        endforeach()
    endforeach()
    set(found "${found}" PARENT_SCOPE)
endfunction()

foreach(rule IN LISTS program_rules)
    string(REPLACE "|" ";" below "${rule}")
    list(POP_FRONT below folder)
    set(above ${program})
    list(REMOVE_ITEM above ${folder} ${below})
    if(above)
        list(TRANSFORM above APPEND "/")
        list(JOIN above "|" above)
        find_includes(${ROOT}/${folder} "${above}")
    endif()
endforeach()
foreach(rule IN LISTS library_rules)
    string(REPLACE "|" ";" below "${rule}")
    list(POP_FRONT below folder)
    get_filename_component(self ${folder} NAME)
    set(above ${libraries} ${program})
    list(REMOVE_ITEM above ${self} ${below})
    list(TRANSFORM above APPEND "/")
    list(JOIN above "|" above)
    find_includes(${top}/${folder} "${above}")
endforeach()
if(found)
    message(FATAL_ERROR "a layer includes a layer above it, or a library one it is not built on:\n${found}")
endif()
