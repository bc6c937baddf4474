// The live decode thread: takes the frames of g_LiveFrameQueue, checks them and finds the view
// tile of each frame's camera and site. It decodes the frames itself while it keeps up; frames
// that waited too long go to its decode workers, and a tile's frames follow its earlier ones to a
// worker until that worker has decoded them, so they stay in order and one thread at a time uses
// the tile's decoder. The decoding thread drops frames older than the tile's last one, decodes
// with the tile's own decoder and hands the pictures, at the site's local time, to the display
// manager. The live decode thread pauses the sites' streams when the frames waiting (in the queue
// and at the workers) pile up and resumes them when they drain.
#pragma once

#include "afx/Time.h"
#include "qdb/DecodeManager.h"
#include "session/BitSet.h"
#include "session/LiveDecodeWorker.h"
#include "session/PlayedSecond.h"
#include "tools/QThread.h"
#include "tools/QTime.h"
#include "win/Win32.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>

class CSessionConsole;
class CQFrame2;

class CLivePlayThread : public CQThread, private CLiveTileDecoder
{
public:
    static constexpr int TILES = 36;
    // Decode threads at most, this one included (never more than the processors the process
    // may use). The sites' cameras send their key frames together, and a key frame of CIF H.264
    // takes about 2 ms to decode: on one thread the 36 key frames of two sites waited up to 70 ms
    // for their turn. The workers take such a backlog; a steady stream stays on this thread.
    static constexpr int MOST_DECODE_THREADS = 3;
    // A frame that waited this long in the queue goes to a worker rather than being decoded on
    // this thread. One thread decodes a steady stream of 36 CIF cameras for about a tenth less CPU
    // a picture than three sharing it (each decode finds more of what it needs in the caches),
    // and keeps up: two sites' bursts of 18 frames every 33 ms take it about 11 ms each. The
    // workers take only a backlog, such as a burst of key frames or more than one thread keeps
    // up with.
    static constexpr DWORD SPILL_AFTER_MS = 25;
    // Frames still waiting after a take that pause the streams.
    static constexpr int PAUSE_WAITING = 240;
    // Frames queued below which paused streams resume.
    static constexpr int RESUME_QUEUED = 20;
    static constexpr DWORD WAKE_MS = 50;
    static constexpr DWORD EXIT_WAIT_MS = 3000;

    // Decode threads as the processors this process may use allow, up to MOST_DECODE_THREADS.
    CLivePlayThread();
    // nDecodeThreads: 1 (this thread alone) .. MOST_DECODE_THREADS, clamped.
    explicit CLivePlayThread(int nDecodeThreads);
    ~CLivePlayThread() override;

    int Start(CSessionConsole* pOwner);
    // Any thread: asks the run to end (its workers take no more frames) and waits up to
    // EXIT_WAIT_MS for it.
    void Exit() override;
    // Exit, then resets once the run and its workers have really ended (their decoders are no
    // longer in use).
    int Stop();
    // The run's thread, or any once no run goes: ends and joins the workers, then frees the
    // decoders.
    void Reset();
    // Any thread: the decode threads of a run, this one included.
    int GetDecodeThreads() const { return m_nDecodeThreads; }
    // Any thread: frames handed to the workers and not yet decoded or dropped.
    int GetFramesAtWorkers() const;
    // Tile 0..35 of the camera of key (camera << 8 | slot), or -1: the k-th shown camera of a
    // site takes the k-th tile of its tile set.
    static int FindTile(int nKey, DWORD dwCameraMask, const std::bitset<TILES>& tileSet);
    // Any thread (the view asks on the thread delivering the tile's picture): the size of the
    // last picture the tile's decoder gave; FALSE before the first.
    BOOL GetTileImageRes(int nTile, int* pnWidth, int* pnHeight) const;
    // The tile's decode thread: pPicture packed YUY2, or null when pFrame carries its decoded
    // picture.
    int ShowFrame(const BYTE* pPicture, CQFrame2* pFrame, int nSlot, int nTile);

    // Counts since construction, for the console's figures and the tests (a frame handed to a
    // worker and never decoded, at a stop, is a dropped one).
    LONG GetFramesTaken() const { return m_nTaken; }
    LONG GetFramesDecoded() const { return m_nDecoded; }
    LONG GetFramesDropped() const { return m_nDropped; }
    // Per tile: frames that reached its decoder, and the pictures it gave.
    LONG GetTileFrames(int nTile) const
    {
        return ValidTile(nTile) ? m_anTileFrames[nTile].load() : 0;
    }
    LONG GetTileDecoded(int nTile) const
    {
        return ValidTile(nTile) ? m_anTileDecoded[nTile].load() : 0;
    }

protected:
    DWORD Run() override;

private:
    static bool ValidTile(int nTile) { return nTile >= 0 && nTile < TILES; }
    // Takes frames until the queue hands out none or a frame ends the drain.
    void Drain();
    enum class Outcome
    {
        Next,    // the frame is done, take the next
        EndDrain // the frame ends this drain
    };
    Outcome HandleFrame(BYTE* pData, int nLength, int nSlot, int nWaiting, bool bLate);
    // Pauses the sites' streams when too many frames wait, resumes them when few are left.
    void PauseOrResume(CSessionConsole* pOwner, int nWaiting);
    // Decodes the frame here or hands it to a worker (woken at the batch's end): nWaiting frames
    // wait in the queue behind it.
    void Route(LiveTileFrame& tileFrame, int nWaiting, bool bLate);
    // The worker that decodes the tile's frame (the tile's own, for a late frame or while it holds
    // the tile's earlier ones), or -1 for this thread.
    int WorkerOfTile(int nTile, bool bLate) const;
    // Wakes the workers handed frames since their last wake.
    void WakeWorkers();
    // Run's thread: starts the workers (fewer threads decode when one cannot start).
    void BeginWorkers();
    void JoinWorkers();
    void DecodeTileFrame(LiveTileFrame& tileFrame) override;
    void DropUndecoded(int nFrames) override;
    void WorkerIdle() override;
    void TileFrameDone(int nTile) override;

    const int m_nDecodeThreads;
    int m_nRunThreads = 1; // run's thread: those started for this run
    std::unique_ptr<CLiveDecodeWorker> m_apWorker[MOST_DECODE_THREADS - 1];
    bool m_abWakeOwed[MOST_DECODE_THREADS - 1] = {};
    int m_nSinceWake = 0; // frames handed over since the last wake

    // Set while the streams are paused with frames at the workers: no frame may come to the
    // queue to bring the resume, so a worker done with its frames wakes this thread (m_hRecheck)
    // to look again.
    std::atomic<bool> m_bResumeOwed{false};
    HANDLE m_hRecheck; // auto-reset

    std::atomic<CSessionConsole*> m_pOwner{nullptr};
    HANDLE m_hEnded;
    // Per tile, touched by the tile's decode thread only (and by Reset once they have ended).
    CQTime m_aTileTime[TILES];
    CDecodeManager m_aDecoder[TILES];
    // The local second of the tile's last shown picture, as a CTime.
    CPlayedSecond m_aTileSecond[TILES];
    // Per tile: width << 16 | height of the last picture, 0 before the first; read by any thread.
    std::atomic<uint32_t> m_anTileSize[TILES] = {};
    // Per tile: frames handed to its worker and not yet decoded or dropped there. A tile whose
    // count is 0 is this thread's: the worker's decrement after its last frame hands the decoder
    // back.
    std::atomic<int> m_anTileAtWorker[TILES] = {};
    std::atomic<LONG> m_nTaken{0};
    std::atomic<LONG> m_nDecoded{0};
    std::atomic<LONG> m_nDropped{0};
    std::atomic<LONG> m_anTileFrames[TILES] = {};
    std::atomic<LONG> m_anTileDecoded[TILES] = {};
};
