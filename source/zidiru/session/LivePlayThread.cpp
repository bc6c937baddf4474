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

CLivePlayThread::CLivePlayThread()
{
    m_hEnded = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_bExit = TRUE;
    Reset();
}

CLivePlayThread::~CLivePlayThread()
{
    Stop();
    CloseHandle(m_hEnded);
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
    for (int i = 0; i < TILES; ++i)
    {
        m_aDecoder[i].Destroy();
        m_aTileTime[i].SetTime(0, 0);
    }
}

int CLivePlayThread::FindTile(int nKey, const CBitSet& cameraMask, const CBitSet& tileSet)
{
    const int camera = (nKey >> 8) & 0xFF;
    int n = 0;
    for (int c = 0; c <= camera && c < 32; ++c)
        if (cameraMask.IsSet(c))
            ++n;
    if (n == 0)
        return -1;
    for (int tile = 0; tile < TILES; ++tile)
        if (tileSet.IsSet(tile) && --n == 0)
            return tile;
    return -1;
}

DWORD CLivePlayThread::Run()
{
    Reset();
    while (!m_bExit)
    {
        if (WaitForSingleObject(g_evStreamStarted, WAKE_MS) != WAIT_OBJECT_0)
        {
            // The 50 ms poll catches a wake-up merged with another session's.
            Sleep(1);
        }
        Drain();
    }
    Reset();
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
        const int held = g_LiveFrameQueue.Get(&pData, &nLength, &nSlot);
        if (held == 0)
            return;
        const int waiting = held - 1; // after this one
        ++m_nTaken;
        // No pause between frames: the session threads run beside this one, and a sleep or a
        // yield per frame would only cap the thread or hand its warm caches to another.
        if (HandleFrame(pData, nLength, nSlot, waiting) == Outcome::EndDrain)
            return;
    }
}

CLivePlayThread::Outcome CLivePlayThread::HandleFrame(BYTE* pData, int nLength, int nSlot,
                                                      int nWaiting)
{
    CSessionConsole* pOwner = m_pOwner;
    CBitSet cameraMask(32, 0);
    CBitSet tileSet(TILES, 0);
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
        cameraMask = CBitSet(32, pContext->m_dwShownCameras);
        tileSet = pContext->m_tileSet;
    }

    if (g_LiveFrameQueue.GetCount() < RESUME_QUEUED && pOwner->IsLiveViewPaused())
        pOwner->ResumeLiveView();
    else if (nWaiting >= PAUSE_WAITING)
        pOwner->PauseLiveView();

    CQFrame2 frame; // owns pData from here on, whatever Create answers
    if (!frame.Create(pData, DWORD(nLength), 0))
    {
        TraceProtocolError("live frame of slot %d (%d bytes) damaged: dropped", nSlot, nLength);
        ++m_nDropped;
        return Outcome::Next;
    }
    const CSIBoxIndex* pIndex = frame.GetIndex();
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
    const int tile = FindTile(camera << 8 | nSlot, cameraMask, tileSet);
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
    CDecodeManager& decoder = m_aDecoder[tile];
    if (pOwner->GetDisplayMode() == CSessionConsole::DISPLAY_DIRECTX)
    {
        if (!decoder.IsCreated())
            decoder.Create(codec, QDECODE_OUTPUT_YUY2);
        else if (!decoder.IsMatchCurrentDecompress(codec))
            decoder.RestartDecompress(codec, nullptr); // the tile now shows another camera
    }

    const CQTime time = pIndex->GetFrameTime();
    CQTime& last = m_aTileTime[tile];
    if (!last.IsNull() && CQTime::GetDiffCSec(time, last) < 0)
    {
        ++m_nDropped; // older than the tile's last picture
        return Outcome::Next;
    }
    last = time;
    ++m_anTileFrames[tile];
    BYTE* pVideo = nullptr;
    DWORD dwVideo = 0;
    if (!frame.GetVideoBuffer(&pVideo, &dwVideo))
    {
        ++m_nDropped;
        return Outcome::Next;
    }
    // The picture stays in the decoder's planes: the view converts it once, onto the screen,
    // and makes the YUY2 form only for a reader that asks for it.
    const long result = decoder.Decode(pVideo, dwVideo);
    if (result == QDECODE_BAD_FRAME)
    {
        TraceProtocolError("live frame of slot %d camera %d: picture data refused: dropped", nSlot,
                           camera);
        ++m_nDropped;
        return Outcome::Next;
    }
    if (result == 0)
    {
        ++m_nDecoded;
        ++m_anTileDecoded[tile];
        frame.SetPicture(&decoder.GetPicture());
        if (g_bCurrentScreenOn)
            ShowFrame(nullptr, &frame, nSlot, tile);
    }
    return Outcome::Next;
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
    local.wMilliseconds = 0;
    const CTime time(local);
    const WORD tileCode = WORD(nTile << 8 | nSlot);
    if (CLiveDisplay* pDisplay = pOwner->GetDisplayManager())
        pDisplay->OnFrameReceived(pOwner, pPicture, pFrame, std::string(), &tileCode, time, 1, 0);
    return 0;
}
