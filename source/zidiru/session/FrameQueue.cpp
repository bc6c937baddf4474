#include "session/FrameQueue.h"

#include "afx/SingleLock.h"
#include <cstring>
#include <new>

CFrameQueue::CFrameQueue() {}

CFrameQueue::~CFrameQueue()
{
    for (BYTE*& frame : m_apFrame)
    {
        delete[] frame;
        frame = nullptr;
    }
}

int CFrameQueue::Put(const void* frame, int length, int tag)
{
    if (length < 0 || (length > 0 && !frame))
        return 0;
    // Copied before the lock, so the decode thread never waits for a copy.
    BYTE* copy = new (std::nothrow) BYTE[length > 0 ? length : 1];
    if (!copy)
        return 0;
    if (length > 0)
        std::memcpy(copy, frame, length);
    return PutBlock(copy, length, tag);
}

int CFrameQueue::PutBlock(BYTE* block, int length, int tag)
{
    if (length < 0 || (length > 0 && !block))
    {
        delete[] block;
        return 0;
    }
    CSingleLock sectionLock(&m_cs, TRUE);
    int next = (m_nWrite + 1) % SLOTS;
    if (next == m_nRead || !m_bEnabled)
    {
        delete[] block;
        return 0;
    }
    m_nWrite = next;
    m_anLength[next] = length;
    m_anTag[next] = tag;
    m_aPut[next] = std::chrono::steady_clock::now();
    BYTE* old = m_apFrame[next];
    m_apFrame[next] = block;
    int count = ++m_nCount;
    sectionLock.Unlock();
    delete[] old;
    return count;
}

int CFrameQueue::Get(BYTE** frame, int* length, int* tag,
                     std::chrono::steady_clock::time_point* put)
{
    CSingleLock sectionLock(&m_cs, TRUE);
    // The frame put last is handed out too: held back until another arrived, a live picture
    // would wait for an unrelated one (a whole frame interval), and a stream's last never show.
    if (m_nCount == 0)
        return 0;
    const int next = (m_nRead + 1) % SLOTS;
    // The slot's own block goes to the caller: the same as a copy and freeing ours.
    m_nRead = next;
    *frame = m_apFrame[next];
    *length = m_anLength[next];
    *tag = m_anTag[next];
    if (put)
        *put = m_aPut[next];
    m_apFrame[next] = nullptr;
    const int held = m_nCount--;
    return held;
}

int CFrameQueue::DropOldest()
{
    CSingleLock sectionLock(&m_cs, TRUE);
    int next = (m_nRead + 1) % SLOTS;
    if (next == m_nWrite || m_nCount == 0)
        return 0;
    m_nRead = next;
    delete[] m_apFrame[next];
    m_apFrame[next] = nullptr;
    m_anLength[next] = 0;
    m_anTag[next] = 0;
    int count = --m_nCount;
    return count;
}

void CFrameQueue::Clear()
{
    CSingleLock sectionLock(&m_cs, TRUE);
    while (DropOldest() != 0)
    {
    }
    m_nWrite = 0;
    m_nRead = 0;
    m_nCount = 0;
}

void CFrameQueue::Disable()
{
    CSingleLock sectionLock(&m_cs, TRUE);
    m_bEnabled = 0;
}

void CFrameQueue::Enable()
{
    CSingleLock sectionLock(&m_cs, TRUE);
    m_bEnabled = 1;
}

int CFrameQueue::GetSlotLength(int slot)
{
    if (slot < 0 || slot >= SLOTS)
        return 0;
    CSingleLock sectionLock(&m_cs, TRUE);
    int length = m_anLength[slot];
    return length;
}
