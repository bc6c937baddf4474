#include "session/VideoStreamWorker.h"

#include "live/LiveStreamController.h"
#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "qdb/QUtil.h"
#include "session/ProtocolTimeout.h"
#include "session/ProtocolTrace.h"
#include "session/ServiceManager.h"
#include "session/SiteCommands.h"
#include "session/SiteLink.h"
#include "shell/MainDlg.h"

#include <cstring>

HANDLE g_evStreamStarted = CreateEvent(nullptr, FALSE, FALSE, nullptr);
CFrameQueue g_LiveFrameQueue;

CVideoStreamWorker::CVideoStreamWorker(CServiceManager* pSession) : m_pSession(pSession)
{
    InitializeCriticalSection(&m_csImage);
    m_hImageEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hEnded = CreateEvent(nullptr, TRUE, TRUE, nullptr);
}

CVideoStreamWorker::~CVideoStreamWorker()
{
    Stop();
    // The base waits for a body that still runs, so no event is closed under it.
    WaitForSingleObject(GetEndEvent(), INFINITE);
    delete[] m_pImage;
    for (HANDLE h : {m_hImageEvent, m_hEnded, m_hStart, m_hExit})
        if (h)
            CloseHandle(h);
    DeleteCriticalSection(&m_csImage);
}

BOOL CVideoStreamWorker::StartRelay(int nMode, CSiteLink* pLink, CFrameQueue* pQueue, LPARAM lOwner)
{
    m_nMode = nMode;
    m_pLink = pLink;
    m_pFrameQueue = pQueue;
    m_lOwner = lOwner;
    if (!m_hStart)
        m_hStart = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!m_hExit)
        m_hExit = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(m_hStart);
    ResetEvent(m_hExit);
    // Cleared before the thread exists, so a Stop that comes before the run is not lost.
    m_bExit = FALSE;
    ResetEvent(m_hEnded);
    if (!CreateQThread(nullptr, 0))
    {
        m_bExit = TRUE;
        SetEvent(m_hEnded);
        return FALSE;
    }
    SetQThreadPriority(PRIORITY_HIGH);
    return TRUE;
}

void CVideoStreamWorker::Stop(HANDLE hStopper)
{
    if (hStopper)
    {
        m_bStopper = 1;
        m_hStopperGiven = hStopper;
    }
    if (m_hExit)
        SetEvent(m_hExit);
    Exit();
}

DWORD CVideoStreamWorker::Run()
{
    if (m_bStopper)
        ResetEvent(m_hStopperGiven.load());
    HANDLE events[2] = {m_hStart, m_hExit};
    while (!m_bExit)
    {
        DWORD r = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0)
        {
            ResetEvent(m_hStart);
            SetEvent(g_evStreamStarted);
        }
        else if (r == WAIT_OBJECT_0 + 1)
        {
            ResetEvent(m_hExit);
            m_bExit = TRUE;
        }
        else
            Stop();
    }
    SetEvent(m_bStopper ? m_hStopperGiven.load() : m_hEnded);
    return 0;
}

void CVideoStreamWorker::OnFrame(int nCommand, int nLength1, int nLength2, const BYTE* pBody,
                                 int nSiteSlot)
{
    (void)nCommand;
    if (m_bStreamStopped || !m_pFrameQueue || nLength2 <= 0 || !pBody)
        return;
    const BYTE* pFrame = pBody + nLength1;
    int count = 0;
    CQFrame2 newFrame;
    if (m_pSession && !m_pSession->IsNewIndexProtocol())
    {
        // An older site's record: the queue carries the newer form only.
        CQFrame oldFrame;
        BYTE* pData = nullptr;
        DWORD dwLength = 0;
        if (!oldFrame.SetBuffer(const_cast<BYTE*>(pFrame), DWORD(nLength2), 1) ||
            !CQFrame2::Convert(oldFrame, newFrame, m_pSession->GetIFManager()) ||
            !newFrame.GetBuffer(&pData, &dwLength))
        {
            TraceProtocolError("live frame of slot %d: older record of %d bytes refused", nSiteSlot,
                               nLength2);
            return;
        }
        count = m_pFrameQueue->Put(pData, int(dwLength), nSiteSlot);
    }
    else
        count = m_pFrameQueue->Put(pFrame, nLength2, nSiteSlot);

    // The controller pauses once: a paused controller ignores the puts that follow.
    if (count >= PAUSE_QUEUED && g_pMainDlgLink &&
        !g_pMainDlgLink->m_liveStreamController.IsStopped())
        g_pMainDlgLink->m_liveStreamController.Pause(FALSE);

    // A failing store leaves the live path alone.
    if (!m_bStreamStopped && m_bNowScreenOpen && g_pMainDlgLink &&
        g_pMainDlgLink->m_clientConfig.GetSaveNowScreen())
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
    if (m_hStart)
        SetEvent(m_hStart);
}

BYTE* CVideoStreamWorker::RequestCameraImage(int nCamera, int* pnLength)
{
    EnterCriticalSection(&m_csImage);
    m_bImageReceived = 0;
    delete[] m_pImage;
    m_pImage = nullptr;
    m_nImageLength = 0;
    LeaveCriticalSection(&m_csImage);
    ResetEvent(m_hImageEvent);
    if (!m_pLink)
        return nullptr;
    int32_t camera = nCamera;
    if (m_pLink->Send(SITE_CMD_PICTURE_REQUEST, nullptr, 0, &camera, sizeof camera, FALSE,
                      nullptr) != 0)
        return nullptr;
    if (WaitForSingleObject(m_hImageEvent, ProtocolTimeout(10000)) != WAIT_OBJECT_0)
        return nullptr;
    EnterCriticalSection(&m_csImage);
    BYTE* pImage = nullptr;
    if (m_bImageReceived && m_pImage)
    {
        pImage = m_pImage;
        if (pnLength)
            *pnLength = m_nImageLength;
        m_pImage = nullptr;
        m_nImageLength = 0;
        m_bImageReceived = 0;
    }
    LeaveCriticalSection(&m_csImage);
    return pImage;
}

void CVideoStreamWorker::OnCameraImage(const BYTE* pData, int nLength)
{
    if (nLength <= 0 || !pData)
        return;
    EnterCriticalSection(&m_csImage);
    delete[] m_pImage;
    m_pImage = new BYTE[nLength];
    std::memcpy(m_pImage, pData, size_t(nLength));
    m_nImageLength = nLength;
    m_bImageReceived = 1;
    LeaveCriticalSection(&m_csImage);
    SetEvent(m_hImageEvent);
}

void CVideoStreamWorker::OnNoCameraImage()
{
    EnterCriticalSection(&m_csImage);
    m_bImageReceived = 0;
    LeaveCriticalSection(&m_csImage);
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

void CVideoStreamWorker::OpenNowScreenStore()
{
    const char cDrive = g_pMainDlgLink ? g_pMainDlgLink->m_clientConfig.GetSaveDrive() : 'C';
    const std::string folder = NowScreenFolder(cDrive, m_siteId);
    // The system drive keeps more boxes.
    int nBoxCount = 100;
    char system[MAX_PATH];
    if (GetSystemDirectory(system, sizeof system) >= 3 &&
        strncasecmp(folder.c_str(), system, 3) == 0)
        nBoxCount = 300;
    static CQIFManager s_noSiteInfo;
    m_nowScreenWriter.Create(folder.c_str(), m_siteId, 307200, 5242880, nBoxCount,
                             m_pSession ? m_pSession->GetIFManager() : s_noSiteInfo);
    m_bNowScreenOpen = 1;
}

void CVideoStreamWorker::CloseNowScreenStore()
{
    if (m_bNowScreenOpen)
        m_nowScreenWriter.Close();
    m_bNowScreenOpen = 0;
}
