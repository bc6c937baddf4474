// The memory this process holds in RAM, for tests that a peer's figures cannot make it grow.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

// Whatever a site or a file says, the station stays below this.
constexpr size_t kMostResidentBytes = size_t(1) << 30;

// The resident set of this process from /proc/self/status; 0 when it cannot be read.
inline size_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return size_t(std::stoull(line.substr(6))) * 1024;
    return 0;
}
