/*
 * Carries live pictures from a site into the station's queue, or from the station to a peer,
 * depending on m_nMode. Receiving work happens in OnFrame on the caller's thread, while the
 * worker's own thread only waits for m_hExit. When sending, OnStartRequest publishes the camera
 * mask and sets m_hStart, RunSender wakes, and SendPictures follows the camera events until a stop
 * or an exit. The two threads meet only through events, atomics and values under m_csValues. The
 * mode must be set before the thread starts, because Run picks its loop from it once.
 */
#include "session/VideoStreamWorker.h"

#include "afx/SingleLock.h"
#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "qdb/QUtil.h"
#include "session/NowScreenController.h"
#include "session/ProtocolTimeout.h"
#include "session/ProtocolTrace.h"
#include "session/ServiceManager.h"
#include "protocol/SiteCommands.h"
#include "session/SiteLink.h"
#include "session/SessionConsole.h"

#include <cstring>

// Several sets before the waiter wakes count as one, so the number of wake-ups says nothing about
// the number of queued frames.
HANDLE g_evStreamStarted = CreateEvent(nullptr, FALSE, FALSE, nullptr);
CFrameQueue g_LiveFrameQueue;

CVideoStreamWorker::CVideoStreamWorker(CServiceManager* pSession) : m_pSession(pSession)
{
    m_hImageEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // Starts out set, because no run is under way yet; StartThread clears it.
    m_hEnded = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    m_hStopSending = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_hSendDone = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_hImageCamera = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CVideoStreamWorker::~CVideoStreamWorker()
{
    Stop();
    // The base waits for a body that still runs, so no event is closed under it.
    WaitForSingleObject(GetEndEvent(), INFINITE);
    // Needs the camera events still open, since the controller finds this client by the first of
    // them.
    Unregister();
    delete[] m_pImage;
    for (HANDLE h :
         {m_hImageEvent, m_hEnded, m_hStart, m_hExit, m_hStopSending, m_hSendDone, m_hImageCamera})
        if (h)
            CloseHandle(h);
    for (HANDLE h : m_ahCameraEvents)
        if (h)
            CloseHandle(h);
}

BOOL CVideoStreamWorker::StartRelay(int nMode, CSiteLink* pLink, CFrameQueue* pQueue, LPARAM lOwner)
{
    m_nMode = nMode;
    m_pLink = pLink;
    m_pFrameQueue = pQueue;
    m_lOwner = lOwner;
    if (!m_hExit)
        m_hExit = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // A Stop made while no thread ran leaves this manual-reset event set, and the new run would
    // end at once.
    ResetEvent(m_hExit);
    if (!StartThread())
        return FALSE;
    SetQThreadPriority(PRIORITY_HIGH);
    return TRUE;
}

BOOL CVideoStreamWorker::StartThread()
{
    // Cleared before the thread exists, so a Stop that comes before the run is not lost.
    m_bExit = FALSE;
    ResetEvent(m_hEnded);
    BeginStopHandshake();
    if (!CreateQThread(nullptr, 0))
    {
        m_bExit = TRUE;
        // The handshake is closed here too, since no Run will do it: whoever waits for the end,
        // through m_hEnded or a stopper of its own, is released.
        SetEvent(EndStopHandshake(m_hEnded));
        return FALSE;
    }
    return TRUE;
}

void CVideoStreamWorker::Stop(HANDLE hStopper)
{
    // The stopper is handed over before anything wakes the thread, as the run may end right after
    // the events below and must find it by then.
    RequestStop(hStopper);
    // A sender ends its sending first.
    m_bNotSending = 1;
    SetEvent(m_hStopSending);
    if (m_hExit)
        SetEvent(m_hExit);
    Exit();
}

DWORD CVideoStreamWorker::Run()
{
    if (m_nMode == MODE_SENDER)
    {
        RunSender();
        SetEvent(EndStopHandshake(m_hEnded));
        return 0;
    }
    while (!m_bExit)
    {
        DWORD r = WaitForSingleObject(m_hExit, INFINITE);
        if (r == WAIT_OBJECT_0)
        {
            ResetEvent(m_hExit);
            m_bExit = TRUE;
        }
        else
            Stop();
    }
    SetEvent(EndStopHandshake(m_hEnded));
    return 0;
}

// The caller keeps *ppBody except on the PutBlock path, where it becomes null. bStore is read once
// for both the ownership choice and the store step: read twice, it could turn true after the block
// was given away, and pFrame would then be read from memory the queue owns.
void CVideoStreamWorker::OnFrame(int nCommand, int nLength1, int nLength2, BYTE** ppBody,
                                 int nSiteSlot)
{
    (void)nCommand;
    if (m_bStreamStopped || !m_pFrameQueue || nLength2 <= 0 || !ppBody || !*ppBody)
        return;
    const BYTE* pFrame = *ppBody + nLength1;
    // The now-screen store reads the frame after the put: the queue then gets a copy.
    const bool bStore = m_bNowScreenOpen && g_pMainDlgLink && g_pMainDlgLink->GetSaveNowScreen();
    int count = 0;
    CQFrame2 newFrame;
    if (m_pSession && !m_pSession->IsNewIndexProtocol())
    {
        // An older site's record: the queue carries the newer form only.
        CQFrame oldFrame;
        BYTE* pData = nullptr;
        DWORD dwLength = 0;
        if (!oldFrame.SetBuffer(const_cast<BYTE*>(pFrame), DWORD(nLength2), 1) ||
            !CQFrame2::Convert(oldFrame, newFrame, *m_pSession->GetIFManager()) ||
            !newFrame.GetBuffer(&pData, &dwLength))
        {
            TraceProtocolError("live frame of slot %d: older record of %d bytes refused", nSiteSlot,
                               nLength2);
            return;
        }
        // A copy goes into the queue even without a store; the received body was only converted
        // from and stays with the caller.
        count = m_pFrameQueue->Put(pData, int(dwLength), nSiteSlot);
    }
    else if (bStore)
        count = m_pFrameQueue->Put(pFrame, nLength2, nSiteSlot);
    else
    {
        // The frame is the body's second part: moved to the block's start, the block goes on.
        BYTE* pBlock = *ppBody;
        *ppBody = nullptr;
        // The queue must get the address new[] returned, not one inside the block. With nLength1 =
        // 16 and nLength2 = 4000, bytes 16 to 4015 move to 0 to 3999; the ranges overlap, which
        // memmove allows.
        if (nLength1 > 0)
            std::memmove(pBlock, pBlock + nLength1, size_t(nLength2));
        count = m_pFrameQueue->PutBlock(pBlock, nLength2, nSiteSlot);
    }

    // The controller pauses once: a paused controller ignores the puts that follow.
    if (count >= PAUSE_QUEUED && g_pMainDlgLink)
        g_pMainDlgLink->PauseLiveView();

    // A failing store leaves the live path alone.
    if (bStore && !m_bStreamStopped)
    {
        if (m_pSession && !m_pSession->IsNewIndexProtocol())
            m_nowScreenWriter.SetFrame(newFrame, 0);
        else
        {
            CQFrame2 copy;
            if (copy.Create(const_cast<BYTE*>(pFrame), DWORD(nLength2), 1))
                m_nowScreenWriter.SetFrame(copy, 0);
        }
    }
    // The decode thread takes every frame held, the one put last too: each frame queued wakes it.
    if (count >= 1)
        SetEvent(g_evStreamStarted);
}

// Clears the reply slot, sends the request and waits for OnCameraImage or OnNoCameraImage to set
// m_hImageEvent. There is one slot, so requests must not overlap. Nor may the session thread call
// this: it delivers the reply, so it would wait out the whole time-out.
BYTE* CVideoStreamWorker::RequestCameraImage(int nCamera, int* pnLength)
{
    {
        CSingleLock imageLock(&m_csImage, TRUE);
        m_bImageReceived = 0;
        delete[] m_pImage;
        m_pImage = nullptr;
        m_nImageLength = 0;
    }
    // A reply that came after an earlier wait had timed out leaves the event set; this wait would
    // then return at once with nothing in the slot.
    ResetEvent(m_hImageEvent);
    if (!m_pLink)
        return nullptr;
    int32_t camera = nCamera;
    if (m_pLink->Send(SITE_CMD_PICTURE_REQUEST, nullptr, 0, &camera, sizeof camera, FALSE,
                      nullptr) != 0)
        return nullptr;
    if (WaitForSingleObject(m_hImageEvent, ProtocolTimeout(10000)) != WAIT_OBJECT_0)
        return nullptr;
    CSingleLock imageLock(&m_csImage, TRUE);
    BYTE* pImage = nullptr;
    if (m_bImageReceived && m_pImage)
    {
        pImage = m_pImage;
        if (pnLength)
            *pnLength = m_nImageLength;
        // The block now belongs to the caller; a pointer left here would be freed again by the
        // next request.
        m_pImage = nullptr;
        m_nImageLength = 0;
        m_bImageReceived = 0;
    }
    return pImage;
}

// Keeps a copy, so pData stays the caller's, and frees a picture nobody fetched. An empty reply is
// dropped without waking the requester, which then runs into its time-out.
void CVideoStreamWorker::OnCameraImage(const BYTE* pData, int nLength)
{
    if (nLength <= 0 || !pData)
        return;
    {
        CSingleLock imageLock(&m_csImage, TRUE);
        delete[] m_pImage;
        m_pImage = new BYTE[nLength];
        std::memcpy(m_pImage, pData, size_t(nLength));
        m_nImageLength = nLength;
        m_bImageReceived = 1;
    }
    SetEvent(m_hImageEvent);
}

void CVideoStreamWorker::OnNoCameraImage()
{
    {
        CSingleLock imageLock(&m_csImage, TRUE);
        m_bImageReceived = 0;
    }
    // Wakes the requester early: it finds m_bImageReceived at 0 and returns null without waiting
    // out its time.
    SetEvent(m_hImageEvent);
}

void CVideoStreamWorker::SetSiteInfo(const GUID& siteId, const std::string& text)
{
    m_siteId = siteId;
    m_strSite = text;
}

std::string CVideoStreamWorker::NowScreenFolder(char cDrive, const GUID& siteId)
{
    char folder[MAX_PATH];
    snprintf(folder, sizeof folder, "%c:\\qdb\\%s\\%s", cDrive, "NOWSCREEN",
             static_cast<LPCSTR>(CQUtil::SUIDToString(siteId)));
    return folder;
}

// SetSiteInfo must have come first, since m_siteId names the folder and is passed to the writer.
void CVideoStreamWorker::OpenNowScreenStore()
{
    const char cDrive = g_pMainDlgLink ? g_pMainDlgLink->GetSaveDrive() : 'C';
    const std::string folder = NowScreenFolder(cDrive, m_siteId);
    // The system drive keeps more boxes.
    int nBoxCount = NOW_SCREEN_BOXES;
    char system[MAX_PATH];
    // Compares the drive part only, ignoring case: "C:\qdb\..." and "c:\windows\..." agree in
    // three characters and give 300 boxes, while a folder on D: keeps 100. A failed call returns 0
    // and also keeps 100.
    if (GetSystemDirectory(system, sizeof system) >= 3 &&
        strncasecmp(folder.c_str(), system, 3) == 0)
        nBoxCount = NOW_SCREEN_BOXES_SYSTEM_DRIVE;
    const std::shared_ptr<const CQIFManager> info =
        m_pSession ? m_pSession->GetIFManager() : std::make_shared<const CQIFManager>();
    m_nowScreenWriter.Create(folder.c_str(), m_siteId, NOW_SCREEN_BUFFER_SIZE, NOW_SCREEN_BOX_SIZE,
                             nBoxCount, *info);
    // Set after Create, so OnFrame hands no frame to a writer that is still being set up.
    m_bNowScreenOpen = 1;
}

void CVideoStreamWorker::CloseNowScreenStore()
{
    if (m_bNowScreenOpen)
        m_nowScreenWriter.Close();
    m_bNowScreenOpen = 0;
}

// Works once per object: any mode already set, relay included, refuses the start. All events exist
// before the thread does, because RunSender copies their handles at its beginning.
BOOL CVideoStreamWorker::StartSender(int nMode, HANDLE hExit, CNowScreenController* pController,
                                     CSiteLink* pLink)
{
    if (nMode != MODE_SENDER || !pController || !pLink || m_nMode != MODE_NONE)
        return FALSE;
    m_nMode = MODE_SENDER;
    m_pNowScreen = pController;
    m_pLink = pLink;
    m_hSenderExit = hExit;
    m_hStart = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hExit = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    for (HANDLE& h : m_ahCameraEvents)
        h = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_bNotSending = 1;
    return StartThread();
}

// Idles between streams. A start clears m_bNotSending and SendPictures runs; after a stop it
// returns here to await the next start, and after an exit the loop ends.
void CVideoStreamWorker::RunSender()
{
    HANDLE events[3] = {m_hStart, m_hExit, m_hSenderExit ? m_hSenderExit : m_hExit};
    while (!m_bExit)
    {
        const DWORD r = WaitForMultipleObjects(3, events, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0)
            m_bNotSending = 0;
        else if (r == WAIT_OBJECT_0 + 1 || r == WAIT_OBJECT_0 + 2)
            m_bExit = TRUE;
        else
            break;
        if (!m_bNotSending && !m_bExit)
            SendPictures();
    }
    m_bNotSending = 1;
}

void CVideoStreamWorker::SendPictures()
{
    while (!m_bNotSending && !m_bExit)
    {
        // Every requested camera is waited for at once: one without pictures holds up no other,
        // a stop or the exit ends the wait, and a new start brings the new mask.
        HANDLE events[4 + SENDER_CAMERAS];
        int cameras[SENDER_CAMERAS];
        DWORD count = 0;
        // When several events are set, the wait reports the lowest index, so stop, exit and
        // restart come before the cameras and a busy camera cannot delay them.
        events[count++] = m_hStopSending;
        events[count++] = m_hExit;
        events[count++] = m_hSenderExit ? m_hSenderExit : m_hExit;
        events[count++] = m_hStart;
        // One snapshot serves the whole round, keeping cameras[] and events[] in step. Mask 0x12
        // gives cameras {1, 4} at event slots 4 and 5; a wait result of 5 makes first = 1, hence
        // camera 4. With mask 0 only the four control events are waited for.
        const DWORD mask = m_dwRequestMask;
        int nCameras = 0;
        for (int camera = 0; camera < SENDER_CAMERAS; ++camera)
            if (mask & (1u << camera))
            {
                cameras[nCameras++] = camera;
                events[count++] = m_ahCameraEvents[camera];
            }
        const DWORD r = WaitForMultipleObjects(count, events, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0)
        {
            m_bNotSending = 1;
            return;
        }
        if (r == WAIT_OBJECT_0 + 1 || r == WAIT_OBJECT_0 + 2)
        {
            m_bExit = TRUE;
            return;
        }
        if (r == WAIT_OBJECT_0 + 3)
            continue;
        if (r < WAIT_OBJECT_0 + 4 || r >= WAIT_OBJECT_0 + count)
        {
            TraceProtocolError("sender: wait for the camera pictures failed");
            m_bExit = TRUE;
            return;
        }
        const int first = int(r - WAIT_OBJECT_0 - 4);
        SendCameraPicture(cameras[first]);
        // The cameras after it in turn, so a busy low camera starves none above it.
        for (int i = 1; i < nCameras && !m_bNotSending && !m_bExit; ++i)
        {
            // With three cameras and first = 2, k runs 0, then 1. The zero-time wait also consumes
            // the auto-reset event, so a picture sent here does not wake the next round again.
            const int k = (first + i) % nCameras;
            if (WaitForSingleObject(m_ahCameraEvents[cameras[k]], 0) == WAIT_OBJECT_0)
                SendCameraPicture(cameras[k]);
        }
    }
}

// Gives the controller the value of the picture last sent and stores the one it hands back. The
// lock is released during TakePicture; when that fails, the stored value stays as it was.
void CVideoStreamWorker::SendCameraPicture(int nCamera)
{
    BYTE* pPicture = nullptr;
    int nLength = 0;
    BOOL bSame = FALSE;
    CSingleLock valuesLock(&m_csValues, TRUE);
    DWORD dwValue = m_adwLastValue[nCamera];
    valuesLock.Unlock();
    if (m_pNowScreen->TakePicture(nCamera, &pPicture, &nLength, &bSame, &dwValue) != 0)
        return;
    {
        CSingleLock valuesLock(&m_csValues, TRUE);
        m_adwLastValue[nCamera] = dwValue;
    }
    // Cleared before Send, as a set left from an earlier frame would end the wait while this
    // picture is still being written.
    ResetEvent(m_hSendDone);
    if (m_pLink->Send(SITE_CMD_LIVE_FRAME, nullptr, 0, pPicture, nLength, TRUE, m_hSendDone) == 0)
        WaitForSingleObject(m_hSendDone, ProtocolTimeout(10000));
    ResetEvent(m_hSendDone);
    delete[] pPicture;
}

void CVideoStreamWorker::Unregister()
{
    if (m_bRegistered && m_pNowScreen)
        m_pNowScreen->RemoveClient(m_ahCameraEvents[0]);
    m_bRegistered = 0;
}

// Part 2 follows part 1 directly: with nLength1 = 10 the mask starts at byte 10, and bit n stands
// for camera n. Everything is checked before any state changes, so a refused request leaves a
// running stream as it was.
void CVideoStreamWorker::OnStartRequest(int nLength1, int nLength2, const BYTE* pBody)
{
    if (!IsSender())
        return;
    if (nLength1 < 0 || nLength2 < 0 || (nLength1 + nLength2 > 0 && !pBody))
        return;
    CKeyValueText text;
    if (nLength1 > 0)
    {
        std::string part1;
        if (!GetPart1Text(pBody, nLength1, part1) || (!part1.empty() && !text.Parse(part1)))
        {
            TraceProtocolError("start request refused: part 1 of %d bytes is no text", nLength1);
            return;
        }
    }
    // Stations that take the peer for an older site send the low 2 bytes of the mask.
    DWORD mask = 0;
    if (nLength2 >= 4)
        memcpy(&mask, pBody + nLength1, 4);
    else if (nLength2 >= 2)
    {
        WORD low = 0;
        memcpy(&low, pBody + nLength1, 2);
        mask = low;
    }
    else
    {
        TraceProtocolError("start request refused: camera mask of %d bytes", nLength2);
        return;
    }
    m_requestText = text;
    m_extraBlock.assign(pBody + nLength1, pBody + nLength1 + nLength2);
    // A second start replaces the first registration instead of adding to it.
    Unregister();
    m_dwRequestMask = mask;
    // The mask is stored and the old stop cleared before m_hStart is set; otherwise the sender
    // could wake with the previous mask, or leave SendPictures at its first wait.
    ResetEvent(m_hStopSending);
    SetEvent(m_hStart);
    HANDLE events[CNowScreenController::CLIENT_EVENTS];
    memcpy(events, m_ahCameraEvents, sizeof events);
    if (m_pNowScreen->AddClient(events, mask) == 0)
        m_bRegistered = 1;
    else
        TraceProtocolError(
            "start request: no room for another client at the now-screen controller");
}

void CVideoStreamWorker::OnStopRequest()
{
    if (!IsSender())
        return;
    m_bNotSending = 1;
    // Drops a start the thread has not taken yet, which would otherwise resume sending after this
    // stop.
    ResetEvent(m_hStart);
    // Stays set until the next start request. A thread that had just taken a start and cleared
    // m_bNotSending therefore still stops at its first wait.
    SetEvent(m_hStopSending);
    Unregister();
}

// In sender mode each request is answered, with the picture or with SITE_CMD_PICTURE_NONE, so the
// peer need not wait for its time-out. A body too short for a camera number leaves camera at -1
// and is refused that way.
void CVideoStreamWorker::OnImageRequest(int nLength1, int nLength2, const BYTE* pBody)
{
    if (!IsSender())
        return;
    int32_t camera = -1;
    if (nLength1 >= 0 && nLength2 >= 4 && pBody)
        memcpy(&camera, pBody + nLength1, sizeof camera);
    BYTE* pPicture = nullptr;
    int nLength = 0;
    if (camera < 0 || camera >= SENDER_CAMERAS)
        TraceProtocolError("picture request refused: camera %d of a %d-byte request", camera,
                           nLength2);
    else
    {
        HANDLE events[CNowScreenController::CLIENT_EVENTS];
        for (HANDLE& h : events)
            h = m_hImageCamera;
        ResetEvent(m_hImageCamera);
        if (m_pNowScreen->AddClient(events, 1u << camera) == 0)
        {
            const BOOL bCame =
                WaitForSingleObject(m_hImageCamera, ProtocolTimeout(PICTURE_WAIT_MS)) ==
                WAIT_OBJECT_0;
            // Removed whether or not a picture came, so the registration lasts for this one wait
            // only.
            m_pNowScreen->RemoveClient(m_hImageCamera);
            BOOL bSame = FALSE;
            CSingleLock valuesLock(&m_csValues, TRUE);
            DWORD dwValue = m_adwLastValue[camera];
            if (bCame &&
                m_pNowScreen->TakePicture(camera, &pPicture, &nLength, &bSame, &dwValue) == 0)
                m_adwLastValue[camera] = dwValue;
        }
    }
    if (pPicture)
        m_pLink->Send(SITE_CMD_PICTURE, nullptr, 0, pPicture, nLength);
    else
        m_pLink->Send(SITE_CMD_PICTURE_NONE, nullptr, 0, nullptr, 0);
    delete[] pPicture;
}
