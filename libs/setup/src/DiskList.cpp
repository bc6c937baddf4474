/*
 * Loads a list of backup disks through the shared list helpers, ends each name inside its field
 * and builds the same form again. Lookups by index give 0 or an empty string outside the list.
 */
#include "setup/DiskList.h"

#include "BackupLists.h"
#include "win/TextField.h"

namespace
{
constexpr char kMagic[5] = "QBDL";
}

BOOL CDiskList::Open(LPCSTR path)
{
    return setup::ReadList(path, kMagic, MAX_DISKS, m_disks) && TerminateNames();
}

BOOL CDiskList::Parse(const void* pData, size_t size, std::string* error)
{
    return setup::ParseList(pData, size, kMagic, MAX_DISKS, m_disks, error) && TerminateNames();
}

// Returns TRUE so that Open and Parse can chain it after a successful read.
BOOL CDiskList::TerminateNames()
{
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
