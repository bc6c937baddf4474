#include "setup/BackupMedia.h"

#include "BackupLists.h"
#include "setup/PrivateFile.h"

#include <algorithm>

namespace
{
constexpr char kMagic[5] = "QBMD";
}

BOOL CBackupMedia::Create()
{
    m_items.clear();
    return TRUE;
}

BOOL CBackupMedia::Create(LPCSTR path)
{
    m_items.clear();
    std::vector<BYTE> data;
    const size_t maxSize = sizeof(tagBACKUP_LIST_HEADER) + MAX_MEDIA * sizeof(tagBACKUP_MEDIA);
    return path && setup::ReadSmallFile(path, maxSize, data) &&
           Parse(data.data(), data.size(), nullptr);
}

BOOL CBackupMedia::Parse(const void* pData, size_t size, std::string* error)
{
    if (!setup::ParseList(pData, size, kMagic, MAX_MEDIA, m_items, error))
        return FALSE;
    for (tagBACKUP_MEDIA& m : m_items)
    {
        m.szName[sizeof m.szName - 1] = '\0';
        m.szDrive[sizeof m.szDrive - 1] = '\0';
        m.szAddress[sizeof m.szAddress - 1] = '\0';
        m.szPassword[sizeof m.szPassword - 1] = '\0';
    }
    return TRUE;
}

int CBackupMedia::GetNextActiveItem(int nFrom) const
{
    for (int i = std::max(nFrom, 0); i < GetCount(); ++i)
        if (m_items[i].nType != MEDIA_UNUSED)
            return i;
    return -1;
}

BOOL CBackupMedia::GetItem(int nIndex, tagBACKUP_MEDIA* pMedia) const
{
    if (nIndex < 0 || nIndex >= GetCount() || !pMedia)
        return FALSE;
    *pMedia = m_items[nIndex];
    return TRUE;
}

int CBackupMedia::AddMedia(const tagBACKUP_MEDIA& media)
{
    if (GetCount() >= MAX_MEDIA || media.nType == MEDIA_UNUSED)
        return -1;
    m_items.push_back(media);
    return GetCount() - 1;
}

std::vector<BYTE> CBackupMedia::Build() const
{
    return setup::BuildList(kMagic, m_items);
}
