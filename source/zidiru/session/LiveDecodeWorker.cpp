/*
 * Passes frames from one producing thread to a decoding thread through a ring guarded by one lock.
 * Adding does not signal the worker unless the ring is full, so a batch must be followed by a
 * wake. Closing makes both sides give up at their next check, and joining then clears what the
 * worker left behind.
 */
#include "session/LiveDecodeWorker.h"

#include "afx/SingleLock.h"

#include <utility>

CLiveDecodeWorker::CLiveDecodeWorker(CLiveTileDecoder& decoder) : m_decoder(decoder)
{
    m_hWork = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hRoom = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CLiveDecodeWorker::~CLiveDecodeWorker()
{
    Join();
    CloseHandle(m_hWork);
    CloseHandle(m_hRoom);
}

void CLiveDecodeWorker::SetClosed(bool bClosed)
{
    CSingleLock lock(&m_cs, TRUE);
    m_bClosed = bClosed;
}

BOOL CLiveDecodeWorker::Begin()
{
    // Opened before the thread exists: a run that found the ring closed would return at once.
    SetClosed(false);
    ResetEvent(m_hWork);
    ResetEvent(m_hRoom);
    if (CreateQThread(nullptr, 0))
        return TRUE;
    Close();
    return FALSE;
}

bool CLiveDecodeWorker::Add(LiveTileFrame& tileFrame)
{
    for (;;)
    {
        {
            CSingleLock lock(&m_cs, TRUE);
            if (m_bClosed)
                return false;
            if (m_nCount < CAPACITY)
            {
                // The oldest frame plus the count gives the free slot, wrapping at the end: first
                // CAPACITY - 1 with two held gives slot 1.
                m_ring[(m_nFirst + m_nCount) % CAPACITY] = std::move(tileFrame);
                ++m_nCount;
                // Counted under the lock, before the worker can take the frame, so its decrement
                // cannot come first.
                ++m_nWaiting;
                return true;
            }
        }
        // Full: the worker may be asleep on frames not yet woken for.
        Wake();
        WaitForSingleObject(m_hRoom, INFINITE);
    }
}

void CLiveDecodeWorker::Wake()
{
    SetEvent(m_hWork);
}

void CLiveDecodeWorker::Close()
{
    SetClosed(true);
    SetEvent(m_hWork);
    SetEvent(m_hRoom);
}

void CLiveDecodeWorker::Join()
{
    Close();
    WaitForSingleObject(GetEndEvent(), INFINITE);
    if (const int left = DiscardLeft())
    {
        // These frames never reach the decrement in Run, so they are uncounted here.
        m_nWaiting -= left;
        m_decoder.DropUndecoded(left);
    }
}

bool CLiveDecodeWorker::Take(LiveTileFrame* pTileFrame)
{
    bool wasFull = false;
    {
        CSingleLock lock(&m_cs, TRUE);
        if (m_bClosed || m_nCount == 0)
            return false;
        wasFull = m_nCount == CAPACITY;
        *pTileFrame = std::move(m_ring[m_nFirst]);
        m_nFirst = (m_nFirst + 1) % CAPACITY;
        --m_nCount;
    }
    // Add sleeps only on a full ring, so other takes need no signal.
    if (wasFull)
        SetEvent(m_hRoom);
    return true;
}

int CLiveDecodeWorker::DiscardLeft()
{
    CSingleLock lock(&m_cs, TRUE);
    const int left = m_nCount;
    for (; m_nCount > 0; --m_nCount)
    {
        m_ring[m_nFirst] = LiveTileFrame();
        m_nFirst = (m_nFirst + 1) % CAPACITY;
    }
    m_nFirst = 0;
    return left;
}

DWORD CLiveDecodeWorker::Run()
{
    for (;;)
    {
        // Every frame there is taken before the next sleep: a burst costs one wake-up.
        LiveTileFrame tileFrame;
        bool decoded = false;
        while (Take(&tileFrame))
        {
            m_decoder.DecodeTileFrame(tileFrame);
            const int tile = tileFrame.nTile;
            tileFrame = LiveTileFrame(); // the picture is shown: the record is let go
            m_decoder.TileFrameDone(tile);
            --m_nWaiting;
            decoded = true;
        }
        if (decoded)
            m_decoder.WorkerIdle();
        {
            CSingleLock lock(&m_cs, TRUE);
            if (m_bClosed)
                return 0;
        }
        // A wake-up sent after the last Take stays set in the event, so this wait returns at once.
        WaitForSingleObject(m_hWork, INFINITE);
    }
}
