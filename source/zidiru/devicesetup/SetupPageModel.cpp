/*
 * Keeps a page's records and files in one list and runs load, send, compare and revert over it,
 * leaving the rules of a single item to CSetupItem. Send tallies the outcomes in a tagSENDRESULT,
 * which then decides whether the audit message is written. The site pointer may be null, so it is
 * checked before each use.
 */
#include "devicesetup/SetupPageModel.h"

#include "devicesetup/SetupSite.h"

CSetupRecord& CSetupPageModel::AddRecord(int nType)
{
    auto record = std::make_unique<CSetupRecord>(nType);
    // Taken before the move empties the pointer. The reference stays good when m_items grows,
    // because the vector moves only the owning pointers, not the record.
    CSetupRecord& added = *record;
    m_items.push_back(std::move(record));
    return added;
}

CSetupFile& CSetupPageModel::AddFile(LPCSTR pszName, DWORD dwSize, int nSizeClass)
{
    auto file = std::make_unique<CSetupFile>(pszName, dwSize, nSizeClass);
    CSetupFile& added = *file;
    m_items.push_back(std::move(file));
    return added;
}

void CSetupPageModel::tagSENDRESULT::Add(CSetupItem::Outcome outcome)
{
    switch (outcome)
    {
        case CSetupItem::OUTCOME_STORED:
            ++nStored;
            break;
        case CSetupItem::OUTCOME_FAILED:
            ++nFailed;
            break;
        case CSetupItem::OUTCOME_UNCHANGED:
            ++nUnchanged;
            break;
        case CSetupItem::OUTCOME_NOT_LOADED:
            ++nNotLoaded;
            break;
        case CSetupItem::OUTCOME_UNCONFIRMED:
            ++nUnconfirmed;
            break;
    }
}

CSetupPageModel::tagSENDRESULT&
CSetupPageModel::tagSENDRESULT::operator+=(const tagSENDRESULT& more)
{
    nStored += more.nStored;
    nFailed += more.nFailed;
    nUnchanged += more.nUnchanged;
    nNotLoaded += more.nNotLoaded;
    nUnconfirmed += more.nUnconfirmed;
    return *this;
}

BOOL CSetupPageModel::LoadAll()
{
    BOOL all = TRUE;
    for (auto& item : m_items)
    {
        // A failed item does not end the loop, so the ones after it still get their load.
        if (!m_pSite)
        {
            all = FALSE;
            continue;
        }
        if (!item->Load(*m_pSite))
            all = FALSE;
    }
    return all;
}

CSetupPageModel::tagSENDRESULT CSetupPageModel::Send(LPCSTR pszAuditMessage)
{
    tagSENDRESULT result;
    for (auto& item : m_items)
    {
        if (!m_pSite)
        {
            ++result.nNotLoaded; // nothing loads without a site
            continue;
        }
        result.Add(item->Send(*m_pSite));
    }
    // One stored item is enough, even when others failed, and the message is written once after
    // the whole list.
    if (result.Stored() && pszAuditMessage && m_pSite)
        m_pSite->WriteAudit(pszAuditMessage);
    return result;
}

BOOL CSetupPageModel::IsChanged() const
{
    // Edits to an item that never loaded do not count, since Send would not store them.
    for (const auto& item : m_items)
        if (item->IsLoaded() && item->IsChanged())
            return TRUE;
    return FALSE;
}

void CSetupPageModel::RevertAll()
{
    for (auto& item : m_items)
        item->Revert();
}

void TakeShownFlag(BYTE& byFlag, BOOL bShown)
{
    // Truth values are compared, not bytes: a flag of 5 shown checked stays 5, so merely showing
    // it does not make the item differ from its reference.
    if ((byFlag != 0) != (bShown != FALSE))
        byFlag = bShown ? 1 : 0;
}

void TakeShownFlag(int32_t& nFlag, BOOL bShown)
{
    if ((nFlag != 0) != (bShown != FALSE))
        nFlag = bShown ? 1 : 0;
}
