/*
 * Holds byte blocks in a fixed ring, first in, first out, and can save them to a file and load
 * them again. Push copies a block in and signals the event; Pop takes the oldest one out. One lock
 * guards the ring, its indexes and the stop flag, so threads may share a queue.
 */
#include "session/NetQueu.h"

#include "afx/SingleLock.h"

#include "win/AtomicFileWriter.h"

#include <cstring>
#include <fstream>

CNetQueu::CNetQueu()
{
    // Auto-reset: several pushes before a waiter wakes leave one signal, so a woken reader should
    // Pop until it gets -1.
    m_hEvent = CreateEvent(nullptr, FALSE, FALSE, "CNetQueu");
}

CNetQueu::~CNetQueu()
{
    Clear();
    CloseHandle(m_hEvent);
}

int CNetQueu::Push(const void* pBlock, int nSize)
{
    if (nSize < 0 || (nSize > 0 && !pBlock))
        return -1;
    CSingleLock sectionLock(&m_cs, TRUE);
    int result = 0;
    // -1 means stopped or bad arguments, -2 full. The count tells full from empty, as the two
    // indexes are equal in both cases.
    if (m_bStopped)
        result = -1;
    else if (m_nCount == MAX_BLOCKS)
        result = -2;
    else
    {
        const BYTE* p = static_cast<const BYTE*>(pBlock);
        m_aBlocks[m_nWrite].assign(p, p + nSize);
        m_nWrite = (m_nWrite + 1) % MAX_BLOCKS;
        ++m_nCount;
        SetEvent(m_hEvent);
    }
    return result;
}

int CNetQueu::Pop(std::vector<BYTE>& block)
{
    CSingleLock sectionLock(&m_cs, TRUE);
    int result = -1;
    if (m_nCount > 0)
    {
        // Swapping hands over the block without copying its bytes. On an empty queue the caller's
        // vector stays untouched.
        block.swap(m_aBlocks[m_nRead]);
        m_aBlocks[m_nRead].clear();
        m_nRead = (m_nRead + 1) % MAX_BLOCKS;
        --m_nCount;
        result = 0;
    }
    return result;
}

void CNetQueu::Clear()
{
    CSingleLock sectionLock(&m_cs, TRUE);
    // Swapping with a temporary frees the memory, which clear() would keep. The stop flag is not
    // changed.
    for (auto& block : m_aBlocks)
        std::vector<BYTE>().swap(block);
    m_nCount = m_nWrite = m_nRead = 0;
}

int CNetQueu::GetCount()
{
    CSingleLock sectionLock(&m_cs, TRUE);
    int count = m_nCount;
    return count;
}

int CNetQueu::GetFrontSize()
{
    CSingleLock sectionLock(&m_cs, TRUE);
    // -1 means an empty queue; 0 is a queued block without bytes.
    int size = m_nCount ? static_cast<int>(m_aBlocks[m_nRead].size()) : -1;
    return size;
}

BOOL CNetQueu::IsFull()
{
    return GetCount() == MAX_BLOCKS;
}

void CNetQueu::Stop()
{
    CSingleLock sectionLock(&m_cs, TRUE);
    // Blocks already queued can still be popped.
    m_bStopped = 1;
}

void CNetQueu::Resume()
{
    CSingleLock sectionLock(&m_cs, TRUE);
    m_bStopped = 0;
}

int CNetQueu::SaveToFile(const std::string& path)
{
    // The blocks are copied in place under the lock; taking them out and pushing them back
    // would lose them while the queue is stopped.
    std::vector<BYTE> content;
    CSingleLock sectionLock(&m_cs, TRUE);
    // Only the front block's size is stored, so blocks must share one size to load back correctly.
    // Three blocks of 100 bytes make a 308-byte file.
    int32_t header[2] = {m_nCount, m_nCount ? static_cast<int32_t>(m_aBlocks[m_nRead].size()) : 0};
    const BYTE* pHeader = reinterpret_cast<const BYTE*>(header);
    content.assign(pHeader, pHeader + sizeof header);
    for (int i = 0; i < m_nCount; ++i)
    {
        const std::vector<BYTE>& block = m_aBlocks[(m_nRead + i) % MAX_BLOCKS];
        content.insert(content.end(), block.begin(), block.end());
    }
    // Released before the disk write, so pushes and pops need not wait for it.
    sectionLock.Unlock();
    return win::SaveFileAtomic(path, content.data(), content.size()) ? 0 : -1;
}

int CNetQueu::LoadFromFile(const std::string& path)
{
    Clear();
    std::ifstream file(win::NativePath(path), std::ios::binary);
    if (!file)
        return -1;
    int32_t header[2];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return -2;
    int32_t count = header[0], size = header[1];
    // Zero-size blocks are refused, since reading no bytes would never reach the file's end and
    // stop a huge count.
    if (count < 0 || size < 0 || size > MAX_FILE_BLOCK || (count > 0 && size == 0))
        return -2;
    std::vector<BYTE> block(size);
    for (int32_t i = 0; i < count; ++i)
    {
        if (!file.read(reinterpret_cast<char*>(block.data()), size))
            return -3;
        Push(block.data(), size); // beyond 16 blocks the rest is refused
    }
    return 0;
}
