/*
 * Holds a list of backup media and converts it from and to the framed file bytes of BackupLists.h;
 * entries marked unused may lie among the active ones.
 */
#include "setup/BackupMedia.h"

#include "BackupLists.h"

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
    return setup::ReadList(path, kMagic, MAX_MEDIA, m_items) && TerminateTexts();
}

// On failure the list ends up empty, not as it was, because ParseList clears the entries.
BOOL CBackupMedia::Parse(const void* pData, size_t size, std::string* error)
{
    return setup::ParseList(pData, size, kMagic, MAX_MEDIA, m_items, error) && TerminateTexts();
}

BOOL CBackupMedia::TerminateTexts()
{
    for (tagBACKUP_MEDIA& m : m_items)
        setup::TerminateMediaTexts(m);
    return TRUE;
}

// To walk on, pass the last result plus one: with only items 0 and 3 active, 1 gives 3 and 4 gives
// -1.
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

// Unused entries are written too, so indexes survive a reload.
std::vector<BYTE> CBackupMedia::Build() const
{
    return setup::BuildList(kMagic, m_items);
}
