/*
 * Keeps a locked first-in, first-out queue of fixed-size records, copying the bytes in on AddLast
 * and out again on RemoveFirst. Until Create has set a positive item size, AddLast refuses
 * everything.
 */
#include "qdb/BufferBase.h"

#include "afx/SingleLock.h"

#include <cstring>

BOOL CBufferBase::Create(int /*nBlockItems*/, int nItemSize, ItemCallback pCallback)
{
    if (nItemSize <= 0)
        return FALSE;
    CSingleLock guard(&m_lock, TRUE);
    m_nItemSize = nItemSize;
    m_pCallback = pCallback;
    m_items.clear();
    return TRUE;
}

BOOL CBufferBase::AddLast(const void* pItem)
{
    CSingleLock guard(&m_lock, TRUE);
    if (!pItem || m_nItemSize <= 0)
        return FALSE;
    const BYTE* p = static_cast<const BYTE*>(pItem);
    m_items.emplace_back(p, p + m_nItemSize);
    return TRUE;
}

BOOL CBufferBase::RemoveFirst(void* pItem)
{
    CSingleLock guard(&m_lock, TRUE);
    if (m_items.empty() || !pItem)
        return FALSE;
    // pItem must have room for m_nItemSize bytes; Create empties the queue whenever it sets the
    // size.
    std::memcpy(pItem, m_items.front().data(), m_items.front().size());
    m_items.pop_front();
    return TRUE;
}

void CBufferBase::RemoveAll(ItemCallback pCallback)
{
    CSingleLock guard(&m_lock, TRUE);
    // A callback passed here takes precedence over the one from Create, and it runs with the lock
    // held.
    const ItemCallback callback = pCallback ? pCallback : m_pCallback;
    if (callback)
        for (std::vector<BYTE>& item : m_items)
            callback(item.data());
    m_items.clear();
}

int CBufferBase::GetCount()
{
    CSingleLock guard(&m_lock, TRUE);
    return int(m_items.size());
}
