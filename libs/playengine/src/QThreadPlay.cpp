#include "playengine/QThreadPlay.h"

#include "win/Message.h"
#include "win/Sync.h"

CQThreadPlay::CQThreadPlay(const CQIFManager* pSiteInfo)
{
    if (pSiteInfo)
        m_siteInfo = *pSiteInfo;
    for (int i = 0; i < MAX_CAMERA; ++i)
    {
        m_anWaterMark[i] = 2;
        m_bCameraFirst[i] = 1;
    }
    m_hStatusEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CQThreadPlay::~CQThreadPlay()
{
    FreeCurrentFrame();
    CloseHandle(m_hStatusEvent);
}

void CQThreadPlay::Exit()
{
    m_bStopRequest = true;
    StopSource(1);
    SetEvent(m_hStatusEvent);
    CQThread::Exit();
}

void CQThreadPlay::SetPlayStatus(int nStatus, void* /*pData*/)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nNextStatus = nStatus;
    }
    // A play step under way ends its wait at once.
    if (nStatus != STATUS_PLAY && nStatus != STATUS_BACK_PLAY)
        StopSource(1);
    SetEvent(m_hStatusEvent);
}

int CQThreadPlay::GetCurrPlayStatus()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nStatus;
}

int CQThreadPlay::GetNextPlayStatus()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nNextStatus < 0 ? 0 : m_nNextStatus;
}

void CQThreadPlay::SetStatusNotify(HWND hWnd, UINT nMessage)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_hNotify = hWnd;
    m_nNotifyMessage = nMessage;
}

void CQThreadPlay::ChangeStatusLocked(int nStatus)
{
    if (nStatus == m_nStatus)
        return;
    m_nStatus = nStatus;
    if (m_hNotify)
        ::PostMessage(m_hNotify, m_nNotifyMessage, WPARAM(nStatus), 0);
}

int CQThreadPlay::TakePlayStatus()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_nNextStatus >= 0)
    {
        ChangeStatusLocked(m_nNextStatus);
        m_nNextStatus = -1;
    }
    return m_nStatus;
}

void CQThreadPlay::WaitForPlayStatus()
{
    const HANDLE events[2] = {m_hStatusEvent, GetStopEvent()};
    WaitForMultipleObjects(2, events, FALSE, INFINITE);
}

BOOL CQThreadPlay::IsPossibleTimeChange()
{
    return !m_bJumping;
}

void CQThreadPlay::SetPlayFirst()
{
    m_bSeek = true;
}

BOOL CQThreadPlay::TakeSeek()
{
    return m_bSeek.exchange(false);
}

void CQThreadPlay::SetPlayStartTime(const CQTime& time)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_playPosition = time;
}

CQTime CQThreadPlay::GetPlayStartTime()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_playPosition;
}

void CQThreadPlay::SetFrameSkipCnt(long nCount)
{
    m_nFrameSkipCnt = nCount < 0 ? 0 : nCount;
}

BOOL CQThreadPlay::IsFrameSkip(int nCamera)
{
    return nCamera < 0 || nCamera >= MAX_CAMERA || !((m_dwCameraMask.load() >> nCamera) & 1);
}

void CQThreadPlay::SetCameraFirst(int nCamera)
{
    if (nCamera >= 0 && nCamera < MAX_CAMERA)
        m_bCameraFirst[nCamera] = 1;
}

void CQThreadPlay::SetCameraFirstAll()
{
    for (auto& flag : m_bCameraFirst)
        flag = 1;
}

int CQThreadPlay::GetWaterMarkStatus(int nCamera)
{
    return nCamera >= 0 && nCamera < MAX_CAMERA ? m_anWaterMark[nCamera].load() : 2;
}

void CQThreadPlay::FreeCurrentFrame()
{
    delete m_pCurrentFrame;
    m_pCurrentFrame = nullptr;
}

void CQThreadPlay::CheckPlayReturnValue(long nResult, int /*nForward*/)
{
    switch (nResult)
    {
        case 0:
        case RESULT_SKIPPED:
        case RESULT_OTHER_DAY:
        case RESULT_STOPPED:
            return;
        default:
        {
            // Nothing more to show this way (or the source failed): the play stops, unless
            // another status was asked meanwhile.
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_nNextStatus < 0 && (m_nStatus == STATUS_PLAY || m_nStatus == STATUS_BACK_PLAY))
                ChangeStatusLocked(STATUS_STOPPED);
        }
    }
}

int CQThreadPlay::RunOnPlayThread(const std::function<int()>& job,
                                  const std::function<void(HANDLE)>& wait)
{
    // No body runs (not started, or ended): nothing else uses the source.
    if (IsRunThread() || WaitForSingleObject(GetEndEvent(), 0) == WAIT_OBJECT_0)
        return job();
    const HANDLE hDone = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    {
        std::lock_guard<std::mutex> guard(m_jobLock);
        if (m_pJob) // one request at a time: the console disables its controls meanwhile
        {
            CloseHandle(hDone);
            return RESULT_STOPPED;
        }
        m_pJob = &job;
        m_hJobDone = hDone;
    }
    SetEvent(m_hStatusEvent);
    if (m_bEnded)
        DropPendingJob(); // the loop ended before it could see the job
    wait(hDone);
    std::lock_guard<std::mutex> guard(m_jobLock);
    const int nResult = m_nJobResult;
    CloseHandle(hDone);
    return nResult;
}

void CQThreadPlay::RunPendingJob()
{
    const std::function<int()>* pJob;
    {
        std::lock_guard<std::mutex> guard(m_jobLock);
        pJob = m_pJob;
    }
    if (!pJob)
        return;
    const int nResult = (*pJob)();
    std::lock_guard<std::mutex> guard(m_jobLock);
    m_nJobResult = nResult;
    m_pJob = nullptr;
    SetEvent(m_hJobDone);
}

void CQThreadPlay::DropPendingJob()
{
    std::lock_guard<std::mutex> guard(m_jobLock);
    if (!m_pJob)
        return;
    m_nJobResult = RESULT_STOPPED;
    m_pJob = nullptr;
    SetEvent(m_hJobDone);
}

DWORD CQThreadPlay::Run()
{
    m_bEnded = false;
    while (!m_bExit && !m_bStopRequest)
    {
        RunPendingJob();
        const int nStatus = TakePlayStatus();
        switch (nStatus)
        {
            case STATUS_PLAY:
            case STATUS_PLAY_FROM_TIME:
                PlayForward();
                if (nStatus == STATUS_PLAY_FROM_TIME)
                    SetPlayStatusIfUnchanged(nStatus, STATUS_PLAY);
                break;
            case STATUS_BACK_PLAY:
                PlayBackward();
                break;
            case STATUS_STEP_FORWARD:
            case STATUS_STEP_BACKWARD:
            case STATUS_DAY_START:
            case STATUS_DAY_END:
                m_bJumping = true;
                if (nStatus == STATUS_STEP_FORWARD)
                    StepForward();
                else if (nStatus == STATUS_STEP_BACKWARD)
                    StepBackward();
                else if (nStatus == STATUS_DAY_START)
                    GotoDayStart();
                else
                    GotoDayEnd();
                m_bJumping = false;
                SetPlayStatusIfUnchanged(nStatus, STATUS_STOPPED);
                break;
            case STATUS_PAUSE:
                IdlePaused();
                WaitForPlayStatus();
                break;
            default:
                IdleStopped();
                WaitForPlayStatus();
                break;
        }
    }
    m_bEnded = true;
    DropPendingJob();
    return 0;
}

void CQThreadPlay::SetPlayStatusIfUnchanged(int nWas, int nStatus)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_nNextStatus < 0 && m_nStatus == nWas)
        ChangeStatusLocked(nStatus);
}
