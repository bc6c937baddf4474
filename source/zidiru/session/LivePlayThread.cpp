#include "session/LivePlayThread.h"

#include "qdb/QCodecTable.h"
#include "qdb/QFrame2.h"
#include "session/LiveDisplay.h"
#include "session/ProtocolTrace.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/VideoStreamWorker.h"
#include "session/SessionConsole.h"
#include "win/System.h"

#include <algorithm>
#include <iterator>

namespace
{
// Frames handed to the workers before they are woken, however long the burst: a worker starts on
// a burst's first frames while the live decode thread still checks the rest, and one wake-up
// serves the batch.
constexpr int kWakeBatch = 8;
int DecodeThreadsForThisMachine()
{
    return std::min(int(CLivePlayThread::MOST_DECODE_THREADS), GetUsableProcessorCount());
}
} // namespace

CLivePlayThread::CLivePlayThread() : CLivePlayThread(DecodeThreadsForThisMachine()) {}

CLivePlayThread::CLivePlayThread(int nDecodeThreads)
    : m_nDecodeThreads(std::clamp(nDecodeThreads, 1, int(MOST_DECODE_THREADS)))
{
    for (int i = 0; i + 1 < m_nDecodeThreads; ++i)
        m_apWorker[i] = std::make_unique<CLiveDecodeWorker>(static_cast<CLiveTileDecoder&>(*this));
    m_hEnded = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hRecheck = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_bExit = TRUE;
    Reset();
}

CLivePlayThread::~CLivePlayThread()
{
    Stop();
    CloseHandle(m_hEnded);
    CloseHandle(m_hRecheck);
}

int CLivePlayThread::Start(CSessionConsole* pOwner)
{
    m_pOwner = pOwner;
    m_bExit = FALSE;
    ResetEvent(m_hEnded);
    if (!CreateQThread(nullptr, 0))
        m_bExit = TRUE;
    return 0;
}

void CLivePlayThread::Exit()
{
    if (m_bExit)
        return;
    // The workers first: from the exit on they decode nothing more, and a run waiting for room
    // at one ends at once. The frames still there are dropped.
    for (int i = 0; i + 1 < m_nDecodeThreads; ++i)
        m_apWorker[i]->Close();
    CQThread::Exit();
    WaitForSingleObject(m_hEnded, EXIT_WAIT_MS);
}

int CLivePlayThread::Stop()
{
    Exit();
    // The run may outlast the exit wait (a slow decode): its decoders are freed only after it.
    WaitForSingleObject(GetEndEvent(), INFINITE);
    Reset();
    return 0;
}

void CLivePlayThread::Reset()
{
    JoinWorkers();
    for (int i = 0; i < TILES; ++i)
    {
        m_aDecoder[i].Destroy();
        m_aTileTime[i].SetTime(0, 0);
        m_aTileSecond[i] = CPlayedSecond();
        m_anTileSize[i] = 0;
        m_anTileAtWorker[i] = 0;
    }
}

BOOL CLivePlayThread::GetTileImageRes(int nTile, int* pnWidth, int* pnHeight) const
{
    if (!ValidTile(nTile))
        return FALSE;
    const uint32_t size = m_anTileSize[nTile];
    if (size == 0)
        return FALSE;
    *pnWidth = int(size >> 16);
    *pnHeight = int(size & 0xFFFF);
    return TRUE;
}

void CLivePlayThread::BeginWorkers()
{
    m_nRunThreads = 1;
    for (int i = 0; i + 1 < m_nDecodeThreads && m_apWorker[i]->Begin(); ++i)
        ++m_nRunThreads;
    m_nSinceWake = 0;
    std::fill(std::begin(m_abWakeOwed), std::end(m_abWakeOwed), false);
}

void CLivePlayThread::JoinWorkers()
{
    for (int i = 0; i + 1 < m_nDecodeThreads; ++i)
        m_apWorker[i]->Join();
}

int CLivePlayThread::GetFramesAtWorkers() const
{
    int n = 0;
    for (int i = 0; i + 1 < m_nDecodeThreads; ++i)
        n += m_apWorker[i]->GetWaiting();
    return n;
}

void CLivePlayThread::WakeWorkers()
{
    for (int i = 0; i + 1 < m_nRunThreads; ++i)
        if (m_abWakeOwed[i])
        {
            m_abWakeOwed[i] = false;
            m_apWorker[i]->Wake();
        }
    m_nSinceWake = 0;
}

void CLivePlayThread::DropUndecoded(int nFrames)
{
    m_nDropped += nFrames;
}

int CLivePlayThread::FindTile(int nKey, DWORD dwCameraMask, const std::bitset<TILES>& tileSet)
{
    const int camera = (nKey >> 8) & 0xFF;
    int n = 0;
    for (int c = 0; c <= camera && c < 32; ++c)
        if (dwCameraMask >> c & 1)
            ++n;
    if (n == 0)
        return -1;
    for (int tile = 0; tile < TILES; ++tile)
        if (tileSet[size_t(tile)] && --n == 0)
            return tile;
    return -1;
}

DWORD CLivePlayThread::Run()
{
    Reset();
    BeginWorkers();
    const HANDLE wakes[] = {g_evStreamStarted, m_hRecheck};
    while (!m_bExit)
    {
        if (WaitForMultipleObjects(DWORD(std::size(wakes)), wakes, FALSE, WAKE_MS) == WAIT_TIMEOUT)
        {
            // The 50 ms poll catches a wake-up merged with another session's.
            Sleep(1);
        }
        Drain();
        if (CSessionConsole* pOwner = m_pOwner; pOwner && m_bResumeOwed)
            PauseOrResume(pOwner, 0);
    }
    Reset(); // the workers end and are joined before the decoders go
    SetEvent(m_hEnded);
    return 0;
}

void CLivePlayThread::Drain()
{
    while (!m_bExit)
    {
        BYTE* pData = nullptr;
        int nLength = 0;
        int nSlot = 0;
        std::chrono::steady_clock::time_point put;
        const int held = g_LiveFrameQueue.Get(&pData, &nLength, &nSlot, &put);
        if (held == 0)
            break;
        const int waiting = held - 1; // after this one
        ++m_nTaken;
        // No pause between frames: the session threads run beside this one, and a sleep or a
        // yield per frame would only cap the thread or hand its warm caches to another.
        const bool late =
            std::chrono::steady_clock::now() - put >= std::chrono::milliseconds(SPILL_AFTER_MS);
        if (HandleFrame(pData, nLength, nSlot, waiting, late) == Outcome::EndDrain)
            break;
    }
    WakeWorkers();
}

CLivePlayThread::Outcome CLivePlayThread::HandleFrame(BYTE* pData, int nLength, int nSlot,
                                                      int nWaiting, bool bLate)
{
    CSessionConsole* pOwner = m_pOwner;
    // Plain values, not copies of the context's sets: no allocation per frame.
    DWORD dwCameraMask = 0;
    std::bitset<TILES> tileSet;
    {
        CSessionPoolLock lock;
        CSiteContext* pContext =
            nSlot >= 0 && nSlot < MAX_SITE_SLOTS ? g_apSiteContext[nSlot] : nullptr;
        if (!pContext || !pOwner)
        {
            delete[] pData;
            ++m_nDropped;
            return Outcome::Next;
        }
        dwCameraMask = pContext->m_dwShownCameras;
        for (int tile = 0; tile < TILES; ++tile)
            tileSet[size_t(tile)] = pContext->m_tileSet.IsSet(tile);
    }

    PauseOrResume(pOwner, nWaiting);

    auto frame = std::make_unique<CQFrame2>(); // owns pData from here on, whatever Create answers
    if (!frame->Create(pData, DWORD(nLength), 0))
    {
        TraceProtocolError("live frame of slot %d (%d bytes) damaged: dropped", nSlot, nLength);
        ++m_nDropped;
        return Outcome::Next;
    }
    const CSIBoxIndex* pIndex = frame->GetIndex();
    const int camera = int(pIndex->GetCamera());
    if (camera >= 32)
    {
        ++m_nDropped;
        return Outcome::EndDrain;
    }
    if (!(pOwner->GetLiveCameras(nSlot) & (1u << camera)))
    {
        ++m_nDropped;
        return Outcome::Next;
    }
    const int tile = FindTile(camera << 8 | nSlot, dwCameraMask, tileSet);
    if (tile < 0 || tile >= TILES)
    {
        ++m_nDropped;
        return Outcome::EndDrain;
    }

    const BYTE codec = pIndex->GetCodec();
    if (!QFindCodec(codec))
    {
        TraceProtocolError("live frame of slot %d camera %d: unknown codec byte %u: dropped", nSlot,
                           camera, codec);
        ++m_nDropped;
        return Outcome::Next;
    }
    LiveTileFrame tileFrame;
    tileFrame.frame = std::move(frame);
    tileFrame.nSlot = nSlot;
    tileFrame.nTile = tile;
    tileFrame.codec = codec;
    tileFrame.bMakeDecoder = pOwner->GetDisplayMode() == CSessionConsole::DISPLAY_DIRECTX;
    Route(tileFrame, nWaiting, bLate);
    return Outcome::Next;
}

void CLivePlayThread::PauseOrResume(CSessionConsole* pOwner, int nWaiting)
{
    // The frames handed to the workers and not yet decoded wait as the queue's do.
    const int atWorkers = GetFramesAtWorkers();
    if (g_LiveFrameQueue.GetCount() + atWorkers < RESUME_QUEUED && pOwner->IsLiveViewPaused())
        pOwner->ResumeLiveView();
    else if (nWaiting + atWorkers >= PAUSE_WAITING)
        pOwner->PauseLiveView();
    m_bResumeOwed = atWorkers > 0 && pOwner->IsLiveViewPaused();
}

void CLivePlayThread::WorkerIdle()
{
    if (m_bResumeOwed)
        SetEvent(m_hRecheck);
}

int CLivePlayThread::WorkerOfTile(int nTile, bool bLate) const
{
    if (m_nRunThreads == 1)
        return -1;
    // A late frame, or one whose tile still has frames at its worker (they stay in order there),
    // goes to the tile's own worker, always the same: its decoder stays in that worker's caches.
    if (bLate || m_anTileAtWorker[nTile].load(std::memory_order_acquire) > 0)
        return nTile % (m_nRunThreads - 1);
    return -1;
}

void CLivePlayThread::Route(LiveTileFrame& tileFrame, int nWaiting, bool bLate)
{
    const int tile = tileFrame.nTile;
    const int worker = WorkerOfTile(tile, bLate);
    if (worker < 0)
    {
        // The workers start on what they were handed before this thread decodes.
        WakeWorkers();
        DecodeTileFrame(tileFrame);
        return;
    }
    m_anTileAtWorker[tile].fetch_add(1, std::memory_order_relaxed);
    if (!m_apWorker[worker]->Add(tileFrame))
    {
        m_anTileAtWorker[tile].fetch_sub(1, std::memory_order_relaxed);
        ++m_nDropped; // the run is ending
        return;
    }
    m_abWakeOwed[worker] = true;
    if (nWaiting == 0 || ++m_nSinceWake >= kWakeBatch)
        WakeWorkers();
}

void CLivePlayThread::TileFrameDone(int nTile)
{
    // Its decoder and times go back to this thread with the last of them.
    m_anTileAtWorker[nTile].fetch_sub(1, std::memory_order_release);
}

void CLivePlayThread::DecodeTileFrame(LiveTileFrame& tileFrame)
{
    CQFrame2& frame = *tileFrame.frame;
    const int tile = tileFrame.nTile;
    const int nSlot = tileFrame.nSlot;
    CDecodeManager& decoder = m_aDecoder[tile];
    if (tileFrame.bMakeDecoder)
    {
        if (!decoder.IsCreated())
            decoder.Create(tileFrame.codec, QDECODE_OUTPUT_YUY2);
        else if (!decoder.IsMatchCurrentDecompress(tileFrame.codec))
        {
            // The tile now shows another camera.
            decoder.RestartDecompress(tileFrame.codec, nullptr);
            m_anTileSize[tile] = 0;
        }
    }

    const CSIBoxIndex* pIndex = frame.GetIndex();
    const CQTime time = pIndex->GetFrameTime();
    CQTime& last = m_aTileTime[tile];
    if (!last.IsNull() && CQTime::GetDiffCSec(time, last) < 0)
    {
        ++m_nDropped; // older than the tile's last picture
        return;
    }
    last = time;
    ++m_anTileFrames[tile];
    BYTE* pVideo = nullptr;
    DWORD dwVideo = 0;
    if (!frame.GetVideoBuffer(&pVideo, &dwVideo))
    {
        ++m_nDropped;
        return;
    }
    // The picture stays in the decoder's planes: the view converts it once, onto the screen,
    // and makes the YUY2 form only for a reader that asks for it.
    const long result = decoder.Decode(pVideo, dwVideo);
    if (result == QDECODE_BAD_FRAME)
    {
        TraceProtocolError("live frame of slot %d camera %d: picture data refused: dropped", nSlot,
                           int(pIndex->GetCamera()));
        ++m_nDropped;
        return;
    }
    if (result == 0)
    {
        ++m_nDecoded;
        ++m_anTileDecoded[tile];
        int w = 0, h = 0;
        if (decoder.GetDecompressedImageRes(&w, &h) && w > 0 && h > 0)
            m_anTileSize[tile] = uint32_t(w & 0xFFFF) << 16 | uint32_t(h & 0xFFFF);
        frame.SetPicture(&decoder.GetPicture());
        if (g_bCurrentScreenOn)
            ShowFrame(nullptr, &frame, nSlot, tile);
        // The view keeps what it shows by a reference of its own.
        frame.SetPicture(nullptr);
        decoder.ReleasePicture();
    }
}

int CLivePlayThread::ShowFrame(const BYTE* pPicture, CQFrame2* pFrame, int nSlot, int nTile)
{
    CSessionConsole* pOwner = m_pOwner;
    if (nTile < 0 || nTile >= TILES || !pOwner || pOwner->IsSearchMode())
        return 0;
    SYSTEMTIME local{};
    {
        CSessionPoolLock lock;
        CServiceManager* pSession =
            nSlot >= 0 && nSlot < MAX_SITE_SLOTS ? g_apServiceManager[nSlot] : nullptr;
        if (!pSession)
            return 0;
        const TIME_ZONE_INFORMATION zone = pSession->GetIFManager()->GetTimeZoneInfo();
        if (!pFrame->GetIndex()->GetFrameTime().GetLocalSystemTime(&zone, &local, nullptr))
            return 0;
    }
    // Made once per second of the tile's pictures, by its own decode thread.
    const CTime time = m_aTileSecond[nTile].Get(local);
    const WORD tileCode = WORD(nTile << 8 | nSlot);
    if (CLiveDisplay* pDisplay = pOwner->GetDisplayManager())
        pDisplay->OnFrameReceived(pOwner, pPicture, pFrame, std::string(), &tileCode, time, 1, 0);
    return 0;
}
