/*
 * Growing list of tagISDATA records with a filter of four bit masks. Add copies a record into a
 * block of its own, and Clear keeps the blocks in m_free for later use, so refilling the list
 * needs few allocations. FirstMatch and NextMatch walk the records that pass the filter, while
 * Find ignores it.
 */
#include "ctrl/ISItemStore.h"

#include <algorithm>

ISItemStore::ISItemStore() = default;

ISItemStore::~ISItemStore()
{
    Destroy();
}

int ISItemStore::Create(int nCapacity)
{
    Destroy();
    m_nCapacity = std::max(nCapacity, 0);
    m_ppItems = new tagISDATA*[m_nCapacity]();
    m_dwMaskA = m_dwMaskB = m_dwMaskC = m_dwMaskD = 0xFFFFFFFF;
    return 1;
}

int ISItemStore::Add(const tagISDATA* pItem)
{
    if (!pItem)
        return -1;
    // Only the pointer array is moved when it grows, so pointers from GetAt stay good.
    if (m_nCount >= m_nCapacity)
    {
        tagISDATA** ppGrown = new tagISDATA*[m_nCapacity + GROW_BY]();
        std::copy(m_ppItems, m_ppItems + m_nCount, ppGrown);
        delete[] m_ppItems;
        m_ppItems = ppGrown;
        m_nCapacity += GROW_BY;
    }
    tagISDATA* pBlock;
    if (!m_free.empty())
    {
        pBlock = m_free.back();
        m_free.pop_back();
    }
    else
    {
        pBlock = new tagISDATA;
    }
    *pBlock = *pItem;
    m_ppItems[m_nCount] = pBlock;
    return m_nCount++;
}

void ISItemStore::Clear()
{
    // The highest slots go in first, so the lowest are at the head and reused first.
    for (int i = m_nCount - 1; i >= 0; --i)
    {
        if (m_ppItems[i])
            m_free.push_back(m_ppItems[i]);
        m_ppItems[i] = nullptr;
    }
    m_nCount = 0;
}

void ISItemStore::Destroy()
{
    // Clear hands the used blocks to m_free, so the one loop below deletes used and spare blocks
    // alike.
    Clear();
    for (tagISDATA* p : m_free)
        delete p;
    m_free.clear();
    delete[] m_ppItems;
    m_ppItems = nullptr;
    m_nCapacity = 0;
}

tagISDATA* ISItemStore::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    return m_ppItems[nIndex];
}

// The second and fourth arguments are ignored; callers must still keep the positions.
void ISItemStore::SetMasks(DWORD a, DWORD, DWORD b, DWORD, DWORD c, DWORD d)
{
    m_dwMaskA = a;
    m_dwMaskB = b;
    m_dwMaskC = c;
    m_dwMaskD = d;
}

// One shared bit in one of the four pairs is enough: 0x4 against 0x6 matches. A record with four
// zero masks never does.
BOOL ISItemStore::Matches(int nIndex) const
{
    const tagISDATA* p = GetAt(nIndex);
    if (!p)
        return FALSE;
    return (p->dwMaskA & m_dwMaskA) || (p->dwMaskB & m_dwMaskB) || (p->dwMaskC & m_dwMaskC) ||
           (p->dwMaskD & m_dwMaskD);
}

int ISItemStore::FirstMatch() const
{
    for (int i = 0; i < m_nCount; ++i)
        if (Matches(i))
            return i;
    return -1;
}

// A negative index stays -1, so a walk that has ended does not start again.
int ISItemStore::NextMatch(int nIndex) const
{
    if (nIndex < 0)
        return -1;
    for (int i = nIndex + 1; i < m_nCount; ++i)
        if (Matches(i))
            return i;
    return -1;
}

int ISItemStore::Find(LONG nKey, DWORD dwRecordId) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_ppItems[i]->nKey == nKey && m_ppItems[i]->dwRecordId == dwRecordId)
            return i;
    return -1;
}
