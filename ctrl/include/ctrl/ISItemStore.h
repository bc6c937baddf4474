// ISItemStore: the index records that the search panel lists in its index mode, with the four
// event-mask filters that choose which of them are listed. Released item blocks are kept for
// reuse, so a day's list can be refilled without new allocations.
#pragma once

#include "win/WinTypes.h"

#include <vector>

// One index record as listed (nine 32-bit words).
struct tagISDATA
{
    LONG nKey;         // the value given beside the record when it was added
    DWORD dwRecordId;  // word 0 of the index record
    DWORD dwDayCamera; // low 24 bits day number, high 8 bits camera from 0
    DWORD dwTime;      // low 24 bits centisecond of the day
    DWORD dwMaskA;     // sensor inputs
    DWORD dwMaskB;     // motion bits
    DWORD dwMaskC;
    DWORD dwMaskD;
    DWORD dwReserved;
};
static_assert(sizeof(tagISDATA) == 36);

class ISItemStore
{
public:
    static constexpr int GROW_BY = 4000;

    ISItemStore();
    ISItemStore(const ISItemStore&) = delete;
    ISItemStore& operator=(const ISItemStore&) = delete;
    ~ISItemStore();

    int Create(int nCapacity);
    // Index of the new item; -1 for no record.
    int Add(const tagISDATA* pItem);
    void Clear();
    void Destroy();
    tagISDATA* GetAt(int nIndex) const;
    // The second and fourth arguments are not used.
    void SetMasks(DWORD a, DWORD, DWORD b, DWORD, DWORD c, DWORD d);
    BOOL Matches(int nIndex) const;
    int FirstMatch() const;
    int NextMatch(int nIndex) const;
    int Find(LONG nKey, DWORD dwRecordId) const;

    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    int GetFreeCount() const { return static_cast<int>(m_free.size()); }

private:
    int m_nCapacity = 0;
    int m_nCount = 0;
    tagISDATA** m_ppItems = nullptr;
    std::vector<tagISDATA*> m_free; // back = head: reused first
    DWORD m_dwMaskA = 0xFFFFFFFF;
    DWORD m_dwMaskB = 0xFFFFFFFF;
    DWORD m_dwMaskC = 0xFFFFFFFF;
    DWORD m_dwMaskD = 0xFFFFFFFF;
};
