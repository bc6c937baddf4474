// Events a test makes the site raise while it runs: lines written into a named pipe, one event
// each, sent to every logged-in station on its control link.
//   sensor N        a sensor alarm of sensor N (0-based, command 608)
//   relay N 0|1     relay N (1 to 16) switched off or on, then its status (command 603)
//   notice C [N]    command C with an empty body, N times (1 by default): notices the site
//                   sends unasked, or a flood of them
#pragma once

#include <string>

class SiteServer;
class SiteStore;

// Makes the pipe at path when it does not exist and reads it for the rest of the run; false
// when it cannot be opened.
bool StartCommandPipe(const std::string& path, SiteServer& server, SiteStore& store);
// The usage lines of the option.
const char* CommandPipeUsage();
