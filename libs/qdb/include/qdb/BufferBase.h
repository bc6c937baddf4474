// A first-in first-out list of fixed-size items, copied in and out. Any thread: one lock guards
// the list.
#pragma once

#include "afx/CriticalSection.h"
#include "win/WinTypes.h"

#include <deque>
#include <vector>

class CBufferBase
{
public:
    typedef void (*ItemCallback)(void* pItem);

    // nBlockItems: items allocated at a time (a hint); nItemSize: bytes of one item. The
    // callback, when given, sees each item RemoveAll drops.
    BOOL Create(int nBlockItems, int nItemSize, ItemCallback pCallback);
    // Copies the item (nItemSize bytes) to the end.
    BOOL AddLast(const void* pItem);
    // Copies the oldest item out and removes it; FALSE when empty.
    BOOL RemoveFirst(void* pItem);
    // Drops every item (each shown to pCallback when given, else to Create's).
    void RemoveAll(ItemCallback pCallback);
    int GetCount();

private:
    CCriticalSection m_lock;
    int m_nItemSize = 0;
    ItemCallback m_pCallback = nullptr;
    std::deque<std::vector<BYTE>> m_items;
};
