// The live decode thread: takes the frames of g_LiveFrameQueue, finds the view tile of each
// frame's camera and site, drops frames older than the tile's last one, decodes with one
// decoder per tile and hands the pictures, at the site's local time, to the display manager.
// It pauses the sites' streams when the queue fills and resumes them when it drains.
#pragma once

#include "qdb/DecodeManager.h"
#include "session/BitSet.h"
#include "tools/QThread.h"
#include "tools/QTime.h"
#include "win/Win32.h"

#include <atomic>

class CSessionConsole;
class CQFrame2;

class CLivePlayThread : public CQThread
{
public:
    static constexpr int TILES = 36;
    // Frames still waiting after a take that pause the streams.
    static constexpr int PAUSE_WAITING = 240;
    // Frames queued below which paused streams resume.
    static constexpr int RESUME_QUEUED = 20;
    static constexpr DWORD WAKE_MS = 50;
    static constexpr DWORD EXIT_WAIT_MS = 3000;

    CLivePlayThread();
    ~CLivePlayThread() override;

    int Start(CSessionConsole* pOwner);
    // Asks the run to end and waits up to EXIT_WAIT_MS for it.
    void Exit() override;
    // Exit, then resets once the run has really ended (its decoders are no longer in use).
    int Stop();
    void Reset();
    // Tile 0..35 of the camera of key (camera << 8 | slot), or -1: the k-th shown camera of a
    // site takes the k-th tile of its tile set.
    static int FindTile(int nKey, const CBitSet& cameraMask, const CBitSet& tileSet);
    // Live decode thread (the view asks while it takes a picture): the size of the last picture
    // the tile's decoder gave; FALSE before the first.
    BOOL GetTileImageRes(int nTile, int* pnWidth, int* pnHeight) const
    {
        return ValidTile(nTile) && m_aDecoder[nTile].GetDecompressedImageRes(pnWidth, pnHeight);
    }
    // pPicture: packed YUY2, or null when pFrame carries its decoded picture.
    int ShowFrame(const BYTE* pPicture, CQFrame2* pFrame, int nSlot, int nTile);

    // Counts since construction, for the console's figures and the tests.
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
    Outcome HandleFrame(BYTE* pData, int nLength, int nSlot, int nWaiting);

    std::atomic<CSessionConsole*> m_pOwner{nullptr};
    HANDLE m_hEnded;
    CQTime m_aTileTime[TILES];
    CDecodeManager m_aDecoder[TILES];
    std::atomic<LONG> m_nTaken{0};
    std::atomic<LONG> m_nDecoded{0};
    std::atomic<LONG> m_nDropped{0};
    std::atomic<LONG> m_anTileFrames[TILES] = {};
    std::atomic<LONG> m_anTileDecoded[TILES] = {};
};
