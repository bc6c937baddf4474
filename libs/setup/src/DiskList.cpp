#include "setup/DiskList.h"

#include "BackupLists.h"
#include "setup/PrivateFile.h"
#include "win/TextField.h"

namespace
{
constexpr char kMagic[5] = "QBDL";
}

BOOL CDiskList::Open(LPCSTR path)
{
    m_disks.clear();
    std::vector<BYTE> data;
    const size_t maxSize = sizeof(tagBACKUP_LIST_HEADER) + MAX_DISKS * sizeof(tagBACKUP_DISK);
    return path && setup::ReadSmallFile(path, maxSize, data) &&
           Parse(data.data(), data.size(), nullptr);
}

BOOL CDiskList::Parse(const void* pData, size_t size, std::string* error)
{
    if (!setup::ParseList(pData, size, kMagic, MAX_DISKS, m_disks, error))
        return FALSE;
    for (tagBACKUP_DISK& disk : m_disks)
        disk.szName[sizeof disk.szName - 1] = '\0';
    return TRUE;
}

int CDiskList::GetDiskType(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetItemCount() ? m_disks[nIndex].nType : 0;
}

std::string CDiskList::GetDiskName(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return std::string();
    return win::GetTextField(m_disks[nIndex].szName, sizeof m_disks[nIndex].szName);
}

std::vector<BYTE> CDiskList::Build(const std::vector<tagBACKUP_DISK>& disks)
{
    return setup::BuildList(kMagic, disks);
}
