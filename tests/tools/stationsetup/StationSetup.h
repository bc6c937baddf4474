// Runs the stationsetup tool built beside the tests.
#pragma once

#include <cstdlib>
#include <string>
#include <sys/wait.h>

// Runs stationsetup with the arguments (shell words) on the station root of $NORVALE_HOME;
// gives its exit status, -1 when it did not exit.
inline int RunStationSetup(const std::string& args)
{
    const std::string command = std::string(STATIONSETUP_EXE) + " " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
