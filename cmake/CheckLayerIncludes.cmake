# Fails when a layer of the station's program includes a header of a layer above it: the
# sessions reach the console, the display and the connection controller only through the
# interfaces they declare, the E-maps know nothing of the display, and the display and the site
# directory know nothing of the console; the device setup pages know nothing of the remote setup
# sheet that creates them (they reach it through the interface they declare).
# Run as a test: cmake -DROOT=<source/zidiru> -P CheckLayerIncludes.cmake
set(rules
    "session|emap/|live/|playback/|sites/|shell/|devicesetup/|remotesetup/"
    "RegistryEx|emap/|live/|playback/|sites/|shell/|devicesetup/|remotesetup/"
    "emap|live/|playback/|sites/|shell/|devicesetup/|remotesetup/"
    "live|playback/|shell/|devicesetup/|remotesetup/"
    "playback|devicesetup/|remotesetup/|sites/|shell/"
    "sites|shell/|devicesetup/|remotesetup/"
    "devicesetup|shell/|sites/|remotesetup/"
    "remotesetup|shell/|sites/")
set(found "")
foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(POP_FRONT parts folder)
    list(JOIN parts "|" above)
    file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${above})")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH name ${ROOT} ${file})
            string(APPEND found "  ${name}: ${line}\n")
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "a layer includes a layer above it:\n${found}")
endif()
