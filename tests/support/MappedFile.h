// Whether memory is a file's own pages: the process's mapping list (/proc/self/maps) names the
// file's inode for the address.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline bool IsMappedFrom(const void* address, const std::filesystem::path& file)
{
    struct stat st;
    if (!address || ::stat(file.c_str(), &st) != 0)
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        // start-end perms offset major:minor inode [path]
        std::istringstream fields(line);
        std::string range, perms, offset, device;
        unsigned long long inode = 0;
        if (!(fields >> range >> perms >> offset >> device >> inode))
            continue;
        const size_t dash = range.find('-');
        const auto start = std::stoull(range.substr(0, dash), nullptr, 16);
        const auto end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (at >= start && at < end)
            return inode == static_cast<unsigned long long>(st.st_ino);
    }
    return false;
}
