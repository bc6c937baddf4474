// CDiskList: the disks a site offers for backups, as its file "backupdisklist.dat" lists them.
#pragma once

#include "setup/BackupRecords.h"
#include "win/WinTypes.h"

#include <string>
#include <vector>

class CDiskList
{
public:
    // A site has at most one disk per drive letter; room for more is kept for safety.
    static constexpr int MAX_DISKS = 64;

    // Reads the list at path (a design path). FALSE, leaving the list empty, when the file is
    // missing or is not a whole disk list.
    BOOL Open(LPCSTR path);
    BOOL Parse(const void* pData, size_t size, std::string* error);

    int GetItemCount() const { return static_cast<int>(m_disks.size()); }
    // The disk's type, 0 for an index out of range.
    int GetDiskType(int nIndex) const;
    // The disk's name (its first character the drive letter in lower case); empty out of range.
    std::string GetDiskName(int nIndex) const;

    // The file's bytes for these disks (the site's side).
    static std::vector<BYTE> Build(const std::vector<tagBACKUP_DISK>& disks);

private:
    // Names read from a file end inside their fields.
    BOOL TerminateNames();

    std::vector<tagBACKUP_DISK> m_disks;
};
