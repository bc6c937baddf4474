// The common frame of the disk list and the media list files: a header naming the list, its
// version and count, then count fixed-size entries.
#pragma once

#include "setup/BackupRecords.h"
#include "setup/PrivateFile.h"

#include <cstring>
#include <string>
#include <vector>

namespace setup
{

// Copies the entries of a whole list file; false with the reason in error otherwise.
template <typename T>
bool ParseList(const void* pData, size_t size, const char (&magic)[5], int maxCount,
               std::vector<T>& entries, std::string* error)
{
    auto fail = [&](const char* why)
    {
        entries.clear();
        if (error)
            *error = why;
        return false;
    };
    tagBACKUP_LIST_HEADER header{};
    if (!pData || size < sizeof header)
        return fail("the list is shorter than its header");
    std::memcpy(&header, pData, sizeof header);
    if (std::memcmp(header.szMagic, magic, 4) != 0 || header.nVersion != 1)
        return fail("not a list of this kind or version");
    if (header.nCount < 0 || header.nCount > maxCount)
        return fail("list count out of range");
    if (size != sizeof header + size_t(header.nCount) * sizeof(T))
        return fail("the list's length does not match its count");
    entries.resize(header.nCount);
    if (header.nCount > 0)
        std::memcpy(entries.data(), static_cast<const BYTE*>(pData) + sizeof header,
                    entries.size() * sizeof(T));
    if (error)
        error->clear();
    return true;
}

// Reads a whole list file of at most maxCount entries.
template <typename T>
bool ReadList(LPCSTR path, const char (&magic)[5], int maxCount, std::vector<T>& entries)
{
    entries.clear();
    std::vector<BYTE> data;
    const size_t maxSize = sizeof(tagBACKUP_LIST_HEADER) + size_t(maxCount) * sizeof(T);
    return path && ReadSmallFile(path, maxSize, data) &&
           ParseList(data.data(), data.size(), magic, maxCount, entries, nullptr);
}

// A medium's texts, read from a file, end inside their fields.
inline void TerminateMediaTexts(tagBACKUP_MEDIA& m)
{
    m.szName[sizeof m.szName - 1] = '\0';
    m.szDrive[sizeof m.szDrive - 1] = '\0';
    m.szAddress[sizeof m.szAddress - 1] = '\0';
    m.szPassword[sizeof m.szPassword - 1] = '\0';
}

template <typename T>
std::vector<BYTE> BuildList(const char (&magic)[5], const std::vector<T>& entries)
{
    tagBACKUP_LIST_HEADER header{};
    std::memcpy(header.szMagic, magic, 4);
    header.nVersion = 1;
    header.nCount = static_cast<int32_t>(entries.size());
    std::vector<BYTE> data(sizeof header + entries.size() * sizeof(T));
    std::memcpy(data.data(), &header, sizeof header);
    if (!entries.empty())
        std::memcpy(data.data() + sizeof header, entries.data(), entries.size() * sizeof(T));
    return data;
}

} // namespace setup
