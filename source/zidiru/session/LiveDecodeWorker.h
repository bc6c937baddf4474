// A decode worker of the live decode thread: it decodes and shows the frames the live decode
// thread checks and hands it in order through a bounded ring. While a tile has frames at a worker
// its next ones go to the same worker, so they stay in order and its decoder and last frame time
// are touched by one thread at a time.
#pragma once

#include "afx/CriticalSection.h"
#include "qdb/QFrame2.h"
#include "session/FrameQueue.h"
#include "tools/QThread.h"
#include "win/Win32.h"

#include <array>
#include <atomic>
#include <memory>

// A checked frame on its way to its tile's decoder.
struct LiveTileFrame
{
    std::unique_ptr<CQFrame2> frame;
    int nSlot = 0;
    int nTile = 0;
    BYTE codec = 0;
    // The console shows through the renderer: the tile's decoder is made (or restarted for another
    // codec) before the decode.
    bool bMakeDecoder = false;
};

// What a worker does with each frame it takes (the live decode thread's per-tile decode).
class CLiveTileDecoder
{
public:
    virtual ~CLiveTileDecoder() = default;
    // The worker's thread: decodes the frame on its tile's decoder and shows the picture.
    virtual void DecodeTileFrame(LiveTileFrame& tileFrame) = 0;
    // The thread that ends the worker: frames handed over but never decoded (a stop).
    virtual void DropUndecoded(int nFrames) = 0;
    // The worker's thread: the frame of the tile it was handed is decoded (or dropped there).
    virtual void TileFrameDone(int nTile) = 0;
    // The worker's thread: it has decoded every frame it was handed so far.
    virtual void WorkerIdle() = 0;
};

class CLiveDecodeWorker : public CQThread
{
public:
    // A worker never holds more frames than the live frame queue itself can: the live decode
    // thread waits for room only when the worker is a whole queue behind.
    static constexpr int CAPACITY = CFrameQueue::SLOTS;

    explicit CLiveDecodeWorker(CLiveTileDecoder& decoder);
    ~CLiveDecodeWorker() override;

    // Live decode thread, at its run's start: opens the ring and starts the worker; FALSE when
    // the thread cannot be made (the ring is closed again).
    BOOL Begin();
    // Live decode thread: queues the frame without waking the worker (Wake does that once per
    // batch); while the ring is full it wakes the worker and waits for room. FALSE once the
    // worker is closed: the frame is left with the caller.
    bool Add(LiveTileFrame& tileFrame);
    // Live decode thread: wakes the worker for the frames added since.
    void Wake();
    // Any thread: frames handed over and not yet decoded or dropped.
    int GetWaiting() const { return m_nWaiting; }
    // Any thread: the worker takes no more frames and Add no longer waits.
    void Close();
    // The thread that began the worker (or its owner once that run has ended): closes, waits for
    // the worker's end and drops what it left, so its tiles' decoders are free afterwards.
    void Join();

protected:
    DWORD Run() override;

private:
    // Worker's thread: moves the oldest frame out; false when none is left or the ring is closed.
    bool Take(LiveTileFrame* pTileFrame);
    void SetClosed(bool bClosed);
    // Frees every frame left in the ring; the count of them.
    int DiscardLeft();

    CLiveTileDecoder& m_decoder;
    HANDLE m_hWork;        // auto-reset: frames were added, or the ring was closed
    HANDLE m_hRoom;        // auto-reset: the worker took a frame from a full ring, or it was closed
    CCriticalSection m_cs; // leaf: the ring and the closed flag
    std::array<LiveTileFrame, CAPACITY> m_ring;
    int m_nFirst = 0;
    int m_nCount = 0;
    bool m_bClosed = true;
    std::atomic<int> m_nWaiting{0};
};
