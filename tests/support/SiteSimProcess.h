// Runs tools/sitesim as a child process on 127.0.0.1 with ports it picks itself.
#pragma once

#include "TempFolder.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class SiteSimProcess
{
public:
    SiteSimProcess() = default;
    SiteSimProcess(const SiteSimProcess&) = delete;
    SiteSimProcess& operator=(const SiteSimProcess&) = delete;
    ~SiteSimProcess();

    // Starts the simulator with free ports and the given extra options; false when it does not
    // report its ports within a few seconds.
    bool Start(const std::vector<std::string>& args = {});
    // Ends it with the signal (SIGKILL: the site dies at once) and reaps it. A simulator that is
    // still running 10 s after the signal is killed outright, and the result is false, so a stop
    // that hangs shows as a failure instead of blocking the test.
    bool Kill(int signal);
    // Stops the simulator where it stands, or lets it go on: a frozen site takes every request
    // on its links and answers none until it goes on.
    bool Freeze(bool bFrozen);

    int ControlPort() const { return m_controlPort; }
    int VideoPort() const { return m_videoPort; }
    static std::string Executable();

private:
    pid_t m_pid = -1;
    int m_controlPort = 0;
    int m_videoPort = 0;
    std::unique_ptr<TempFolder> m_dataFolder; // made here when the caller names none
};
