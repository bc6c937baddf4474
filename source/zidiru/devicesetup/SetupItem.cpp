#include "devicesetup/SetupItem.h"

#include "devicesetup/SetupSite.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CSetupItem::CSetupItem(DWORD dwSize) : m_edited(dwSize), m_reference(dwSize) {}

void CSetupItem::Resize(DWORD dwSize)
{
    m_edited.assign(dwSize, 0);
    m_reference.assign(dwSize, 0);
    m_bLoaded = FALSE;
}

BOOL CSetupItem::Load(CSetupSite& site)
{
    std::vector<BYTE> fetched(m_edited.size());
    m_bLoaded = Fetch(site, fetched.data());
    if (!m_bLoaded)
        std::fill(fetched.begin(), fetched.end(), BYTE(0));
    m_reference = fetched;
    m_edited = std::move(fetched);
    return m_bLoaded;
}

BOOL CSetupItem::IsChanged() const
{
    return m_edited != m_reference;
}

void CSetupItem::RebaseOnHeld(CSetupSite& site)
{
    std::vector<BYTE> held(m_reference.size());
    if (held.empty() || !FetchHeld(site, held.data()) || held == m_reference)
        return;
    // A byte the page left as it loaded it takes the site's newer value; a byte it edited stays.
    for (size_t i = 0; i < held.size(); ++i)
        if (m_edited[i] == m_reference[i])
            m_edited[i] = held[i];
    m_reference = std::move(held);
}

CSetupItem::Outcome CSetupItem::Send(CSetupSite& site)
{
    if (!m_bLoaded)
        return OUTCOME_NOT_LOADED;
    RebaseOnHeld(site);
    if (!m_bAlwaysSent && !IsChanged())
        return OUTCOME_UNCHANGED;
    // What is stored is what the reference copy becomes, even if the page edits on meanwhile.
    const std::vector<BYTE> sent = m_edited;
    if (!Store(site, sent.data()))
        return site.LastRequestUnanswered() ? OUTCOME_UNCONFIRMED : OUTCOME_FAILED;
    m_reference = sent;
    return OUTCOME_STORED;
}

void CSetupItem::Revert()
{
    m_edited = m_reference;
}

BYTE* CSetupItem::CheckedData(size_t nSize)
{
    if (nSize > m_edited.size())
    {
        // A page reading a record as a larger one would read past it: a fault of the program.
        std::fprintf(stderr, "setup item: %zu-byte view of a %zu-byte item\n", nSize,
                     m_edited.size());
        std::abort();
    }
    return m_edited.data();
}

const BYTE* CSetupItem::CheckedReference(size_t nSize) const
{
    if (nSize > m_reference.size())
    {
        std::fprintf(stderr, "setup item: %zu-byte view of a %zu-byte item\n", nSize,
                     m_reference.size());
        std::abort();
    }
    return m_reference.data();
}
