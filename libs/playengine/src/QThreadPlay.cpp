#include "playengine/QThreadPlay.h"

#include "qdb/QCodecTable.h"
#include "qdb/QUtil.h"
#include "win/Message.h"
#include "win/Sync.h"

namespace
{
// The statuses that move the play position elsewhere than the next frame.
bool IsJumpStatus(int nStatus)
{
    return nStatus == CQThreadPlay::STATUS_DAY_START || nStatus == CQThreadPlay::STATUS_DAY_END ||
           nStatus == CQThreadPlay::STATUS_PLAY_FROM_TIME ||
           nStatus == CQThreadPlay::STATUS_INDEX_ITEM;
}

// A camera's catch-up from its key frame yields this long between its decodes while playing,
// so that the other cameras' pictures keep coming.
constexpr DWORD kCatchUpYieldMs = 1;
// Centiseconds in a minute of the index search's table.
constexpr LONGLONG kMinuteCSec = 6000;
} // namespace

CQThreadPlay::CQThreadPlay(const CQIFManager* pSiteInfo)
{
    if (pSiteInfo)
        m_siteInfo = *pSiteInfo;
    CQThreadPlay::_InitMember();
    m_hStatusEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // Not asked to stop until Exit: the idle waits and the play delay wait on the stop event.
    BeginStopHandshake();
}

CQThreadPlay::~CQThreadPlay()
{
    FreeCurrentFrame();
    CloseHandle(m_hStatusEvent);
}

void CQThreadPlay::_InitMember()
{
    FreeCurrentFrame();
    m_nFrameSkipCnt = 0;
    for (int i = 0; i < MAX_CAMERA; ++i)
    {
        m_anWaterMark[i] = CQUtil::WATERMARK_UNCHECKED;
        m_bCameraFirst[i] = 1;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nStatus = STATUS_STOPPED;
        m_nNextStatus = -1;
        m_bResyncAsked = false;
    }
    m_bSeek = false;
    m_bJumping = false;
    m_dwClearPending = 0;
    m_dwCamerasSeen = 0;
}

void CQThreadPlay::Exit()
{
    m_bStopRequest = true;
    StopSource(1);
    RequestStop(nullptr);
    SetEvent(m_hStatusEvent);
    CQThread::Exit();
}

void CQThreadPlay::SetPlayStatus(int nStatus, void* pData)
{
    if (nStatus == STATUS_INDEX_ITEM && !pData)
        return; // no item: nothing to show
    // A play step under way ends its wait at once. The stop comes before the loop can see the
    // new status: the new step's first move clears it, so it never ends the step asked for, as
    // it would if that step began before the stop came.
    if (nStatus != STATUS_PLAY && nStatus != STATUS_BACK_PLAY)
        StopSource(1);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The shown frames move the play position on: the chosen time is taken now.
        if (nStatus == STATUS_PLAY_FROM_TIME)
            m_playFrom = m_playPosition;
        if (nStatus == STATUS_INDEX_ITEM)
            m_indexItem = *static_cast<const tagBOX_INDEX2*>(pData);
        m_nNextStatus = nStatus;
    }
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
    // Exit sets the status event too. (The thread's stop event is no use here: without a stop
    // hand-shake it stays set, and the wait would return at once, turning the idle loop.)
    WaitForSingleObject(m_hStatusEvent, INFINITE);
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
    const BOOL bSeek = m_bSeek.exchange(false);
    // The read that seeks comes after every picture of the old position.
    TakePictureClear();
    return bSeek;
}

void CQThreadPlay::SetPlayStartTime(const CQTime& time)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_playPosition = time;
}

void CQThreadPlay::MoveTo(const CQTime& time)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_playPosition = time;
        // Asked before the seek: a read that takes the seek finds the clear asked too.
        m_dwClearPending |= ALL_CAMERAS;
        m_bSeek = true;
    }
    SetEvent(m_hStatusEvent);
}

void CQThreadPlay::NoteCamerasChanged()
{
    SetEvent(m_hStatusEvent);
}

void CQThreadPlay::AskAudioResync()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bResyncAsked = true;
}

void CQThreadPlay::TakePictureClear()
{
    const DWORD dwSelected = m_dwCameraMask;
    const DWORD dwCameras = m_dwClearPending.exchange(0) | (dwSelected ^ m_dwCamerasSeen);
    m_dwCamerasSeen = dwSelected;
    if (dwCameras != 0)
        ClearShownPictures(dwCameras);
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
        case RESULT_STOPPED:
            return;
        default:
        {
            // Nothing more to show this way (the day shown ends, or the source failed): the
            // play stops, unless another status was asked meanwhile. Frames of another day
            // would never be shown, so none is fetched past the day's edge.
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
    PendingJob pending{&job, 0, CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    {
        std::lock_guard<std::mutex> guard(m_jobLock);
        m_jobs.push_back(&pending);
    }
    SetEvent(m_hStatusEvent);
    if (m_bEnded)
        DropPendingJob(); // the loop ended before it could see the job
    wait(pending.hDone);
    int nResult;
    {
        std::lock_guard<std::mutex> guard(m_jobLock);
        nResult = pending.nResult;
    }
    CloseHandle(pending.hDone);
    return nResult;
}

void CQThreadPlay::RunPendingJob()
{
    for (;;)
    {
        PendingJob* pending;
        {
            std::lock_guard<std::mutex> guard(m_jobLock);
            if (m_jobs.empty())
                return;
            pending = m_jobs.front();
        }
        const int nResult = (*pending->pJob)();
        std::lock_guard<std::mutex> guard(m_jobLock);
        m_jobs.pop_front();
        pending->nResult = nResult;
        SetEvent(pending->hDone);
    }
}

void CQThreadPlay::DropPendingJob()
{
    std::lock_guard<std::mutex> guard(m_jobLock);
    for (PendingJob* pending : m_jobs)
    {
        pending->nResult = RESULT_STOPPED;
        SetEvent(pending->hDone);
    }
    m_jobs.clear();
}

DWORD CQThreadPlay::Run()
{
    m_bEnded = false;
    while (!m_bExit && !m_bStopRequest)
    {
        RunPendingJob();
        TakePictureClear();
        TakeAudioResync();
        TakeAudioStop();
        const int nStatus = TakePlayStatus();
        // A jump leaves nothing of the old position on the screen, whatever it finds.
        if (IsJumpStatus(nStatus))
            ClearShownPictures(ALL_CAMERAS);
        switch (nStatus)
        {
            case STATUS_PLAY:
                PlayForward();
                break;
            case STATUS_PLAY_FROM_TIME:
                DisplayFrameNiceSearch();
                SetPlayStatusIfUnchanged(nStatus, STATUS_PLAY);
                break;
            case STATUS_INDEX_ITEM:
            {
                tagBOX_INDEX2 item;
                {
                    std::lock_guard<std::mutex> guard(m_lock);
                    item = m_indexItem;
                }
                m_bJumping = true;
                DisplayFrameIndexSearch(item);
                m_bJumping = false;
                SetPlayStatusIfUnchanged(nStatus, STATUS_STOPPED);
                break;
            }
            case STATUS_BACK_PLAY:
                PlayBackward();
                break;
            case STATUS_STEP_FORWARD:
            case STATUS_STEP_BACKWARD:
            case STATUS_DAY_START:
            case STATUS_DAY_END:
            {
                m_bJumping = true;
                int nResult;
                if (nStatus == STATUS_STEP_FORWARD)
                    nResult = StepForward();
                else if (nStatus == STATUS_STEP_BACKWARD)
                    nResult = StepBackward();
                else if (nStatus == STATUS_DAY_START)
                    nResult = GotoDayStart();
                else
                    nResult = GotoDayEnd();
                m_bJumping = false;
                // A step that met a frame passed over (a camera not played, a picture waiting
                // for its key frame) goes on to the next frame: a step ends on a picture shown.
                const bool bStep =
                    nStatus == STATUS_STEP_FORWARD || nStatus == STATUS_STEP_BACKWARD;
                if (!bStep || nResult != RESULT_SKIPPED)
                    SetPlayStatusIfUnchanged(nStatus, STATUS_STOPPED);
                break;
            }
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

BOOL CQThreadPlay::ChangeDecompressType(int nCodec, int nOutputForm)
{
    const BYTE byCodec = QCanonicalCodec(nCodec);
    if (!QFindCodec(byCodec) || nOutputForm != QDECODE_OUTPUT_YUY2)
        return FALSE;
    m_byDecompressCodec = byCodec;
    m_nOutputForm = nOutputForm;
    return TRUE;
}

int CQThreadPlay::GetTimeZone(const CQTime& start, const CQTime& end, long* plStartBias,
                              long* plEndBias)
{
    const TIME_ZONE_INFORMATION& zone = m_siteInfo.GetTimeZoneInfo();
    const auto bias = [&](const CQTime& t, long* pl)
    {
        SYSTEMTIME st;
        int bDaylight = 0;
        if (!t.GetLocalSystemTime(&zone, &st, &bDaylight))
            return FALSE;
        if (pl)
            *pl = zone.Bias + (bDaylight ? zone.DaylightBias : zone.StandardBias);
        return TRUE;
    };
    return bias(start, plStartBias) && bias(end, plEndBias) ? 0 : RESULT_NOT_SUPPORTED;
}

void CQThreadPlay::ISearchSetSelectedMask(int nKind, DWORD dwMask)
{
    if (nKind == 2 || nKind == 3)
        m_adwSelectedMask[nKind - 2] = dwMask;
}

DWORD CQThreadPlay::ISearchGetSelectedMask(int nKind) const
{
    return nKind == 2 || nKind == 3 ? m_adwSelectedMask[nKind - 2].load() : 0;
}

void CQThreadPlay::ISearchSetActiveMinute(const CActiveMinutes* pMinutes)
{
    auto pCopy = pMinutes ? std::make_unique<CActiveMinutes>(*pMinutes) : nullptr;
    std::lock_guard<std::mutex> guard(m_indexLock);
    m_pActiveMinutes = std::move(pCopy);
}

BOOL CQThreadPlay::IsIndexSkip(const CSIBoxIndex& index)
{
    if (m_nSearchMode != SEARCH_INDEX)
        return FALSE;
    const CQTime time = index.GetFrameTime();
    CQTime dayStart;
    if (!time.GetLocalDayZone(&m_siteInfo.GetTimeZoneInfo(), &dayStart, nullptr))
        return FALSE;
    const int nMinute = int(CQTime::GetDiffCSec(time, dayStart) / kMinuteCSec);
    std::lock_guard<std::mutex> guard(m_indexLock);
    return m_pActiveMinutes && !((m_pActiveMinutes->GetActive(nMinute) >> index.GetCamera()) & 1);
}

int CQThreadPlay::DisplayFrameNiceSearch()
{
    CQTime from;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        from = m_playFrom;
        m_playPosition = from;
    }
    SetPlayFirst();
    return PlayForward();
}

int CQThreadPlay::DisplayFrameIndexSearch(const tagBOX_INDEX2& item)
{
    SetPlayStartTime(static_cast<const CSIBoxIndex&>(item).GetFrameTime());
    SetPlayFirst();
    return StepForward();
}

int CQThreadPlay::PrepareCurrentFrame(int nRestart, int* pnCamera)
{
    if (!m_pCurrentFrame || !m_pCurrentFrame->GetIndex())
    {
        FreeCurrentFrame();
        return RESULT_NO_FRAME;
    }
    const CSIBoxIndex& index = *m_pCurrentFrame->GetIndex();
    const int nCamera = int(index.GetCamera());
    if (nCamera >= MAX_CAMERA)
    {
        FreeCurrentFrame();
        return RESULT_BAD_CAMERA;
    }
    if ((IsFrameSkip(nCamera) && !IsAudioActive()) || IsIndexSkip(index))
    {
        FreeCurrentFrame();
        return RESULT_SKIPPED;
    }
    if (nRestart)
        SetCameraFirstAll();
    ReadyDecoder(nCamera, index.GetCodec());
    *pnCamera = nCamera;
    return 0;
}

void CQThreadPlay::ReadyDecoder(int nCamera, BYTE byCodec)
{
    auto& pDecoder = m_apDecoder[nCamera];
    if (!pDecoder)
        pDecoder = std::make_unique<CDecodeManager>();
    const int nOutput = m_nOutputForm;
    if (!pDecoder->IsCreated() && m_byDecompressCodec != 0)
        pDecoder->RestartDecompress(m_byDecompressCodec, &nOutput);
    if (!pDecoder->IsMatchCurrentDecompress(byCodec))
        pDecoder->RestartDecompress(byCodec, &nOutput);
}

long CQThreadPlay::DecodeCurrentFrame(int nCamera)
{
    BYTE* pVideo = nullptr;
    DWORD dwVideo = 0;
    m_pCurrentFrame->GetVideoBuffer(&pVideo, &dwVideo);
    return m_apDecoder[nCamera]->Decode(pVideo, dwVideo);
}

int CQThreadPlay::HandOverPicture(int nCamera, const CQTime& time)
{
    CDecodeManager& decoder = *m_apDecoder[nCamera];
    m_pCurrentFrame->SetPicture(&decoder.GetPicture());
    if (ShowPlayPlanes(decoder.GetPicture(), nCamera, time))
        return 0;
    // A console that reads YUY2 gets the bytes the decoder packs, as the view would make them.
    BYTE* pPicture = nullptr;
    DWORD dwPicture = 0;
    int nWidth = 0, nHeight = 0;
    if (const long nPack = decoder.PackPicture(&pPicture, &dwPicture); nPack != 0)
        return int(nPack);
    if (!decoder.GetDecompressedImageRes(&nWidth, &nHeight))
        return RESULT_NO_FRAME;
    ShowPlayFrame(pPicture, nWidth, nHeight, nCamera, time);
    return 0;
}

int CQThreadPlay::ShowCurrentFrame(int nCamera)
{
    const long nDecode = DecodeCurrentFrame(nCamera);
    if (nDecode != 0)
    {
        FreeCurrentFrame();
        return int(nDecode);
    }
    const CSIBoxIndex index = *m_pCurrentFrame->GetIndex();
    const CQTime time = index.GetFrameTime();
    if (!SetPlayTimeSameDay(time, 0))
    {
        FreeCurrentFrame();
        return RESULT_OTHER_DAY;
    }
    m_anWaterMark[nCamera] = m_bWaterMarkCheck ? CQUtil::WaterMarkCheck(m_pCurrentFrame, nullptr)
                                               : CQUtil::WATERMARK_UNCHECKED;
    if (const int r = HandOverPicture(nCamera, time); r != 0)
    {
        FreeCurrentFrame();
        return r;
    }
    m_bCameraFirst[nCamera] = 0;
    OnFrameShown(index);
    // Where the sound was when this picture was shown: a backward step starts from there.
    if (m_pAudioPlayer && IsAudioActive())
        m_pAudioPlayer->SetCurVideoPlayBoxFrameID(index.id);
    FreeCurrentFrame();
    return 0;
}

int CQThreadPlay::CatchUpKeyFrame(int nCamera)
{
    const CSIBoxIndex target = *m_pCurrentFrame->GetIndex();
    FreeCurrentFrame();
    int r = ReadFrame(READ_KEY_OF, CQTime(), nCamera, &target.keyId, &m_pCurrentFrame);
    if (r != 0)
    {
        // No key frame: the target itself, or the camera's next frame when the source no longer
        // has it; what is read is shown (or refused by the decoder), never left behind.
        FreeCurrentFrame();
        r = ReadFrame(READ_AT_ID_FIRST, CQTime(), int(QFrameIdCamera(target.id)), &target.id,
                      &m_pCurrentFrame);
        if (r == 0 && m_pCurrentFrame->GetIndex()->dwBoxPos != target.dwBoxPos)
        {
            FreeCurrentFrame();
            r = ReadFrame(READ_NEXT_CAMERA, CQTime(), nCamera, nullptr, &m_pCurrentFrame);
        }
        if (r != 0)
            FreeCurrentFrame();
        return r;
    }
    return DecodeUpTo(nCamera, target);
}

int CQThreadPlay::DecodeUpTo(int nCamera, const CSIBoxIndex& target)
{
    const int nStatus = GetCurrPlayStatus();
    for (;;)
    {
        if (IsStopping() || GetNextPlayStatus() != STATUS_NONE)
        {
            FreeCurrentFrame();
            return RESULT_STOPPED;
        }
        // The target, or the camera's first frame past it when the source no longer has it:
        // shown by the display step (a catch-up never runs on to the end of the recordings).
        if (CQUtil::FrameIDCompareTime(m_pCurrentFrame->GetIndex()->id, target.id) >= 0)
            return 0;
        if (nStatus == STATUS_PLAY)
            WaitForSingleObject(GetStopEvent(), kCatchUpYieldMs);
        if (DecodeCurrentFrame(nCamera) < 0)
            return 0; // the decoder refused it: the display step reports that
        FreeCurrentFrame();
        const int r = ReadFrame(READ_NEXT_CAMERA, CQTime(), nCamera, nullptr, &m_pCurrentFrame);
        if (r != 0)
        {
            // The source goes back onto the target for the next read.
            FreeCurrentFrame();
            StopSource(0);
            ReadFrame(READ_AT_ID, CQTime(), nCamera, &target.id, &m_pCurrentFrame);
            FreeCurrentFrame();
            return r;
        }
    }
}

int CQThreadPlay::DisplayCurrentFrame(int nRestart)
{
    int nCamera = 0;
    int r = PrepareCurrentFrame(nRestart, &nCamera);
    if (r != 0)
        return r;
    if (m_bCameraFirst[nCamera] &&
        m_pCurrentFrame->GetIndex()->GetFrameType() == QFRAME_TYPE_DEPENDENT &&
        (r = CatchUpKeyFrame(nCamera)) != 0)
        return r;
    if (IsStopping())
    {
        FreeCurrentFrame();
        return RESULT_STOPPED;
    }
    if (!m_bCameraFirst[nCamera] && IsAudioActive() && !PaceAudio(nCamera))
    {
        FreeCurrentFrame(); // a frame the player did not take
        return 0;
    }
    if (!m_pCurrentFrame || !m_pCurrentFrame->GetIndex())
        return RESULT_NO_FRAME;
    nCamera = int(m_pCurrentFrame->GetIndex()->GetCamera());
    if (nCamera >= MAX_CAMERA)
    {
        FreeCurrentFrame();
        return RESULT_BAD_CAMERA;
    }
    // The player may have handed back another camera's frame.
    ReadyDecoder(nCamera, m_pCurrentFrame->GetIndex()->GetCodec());
    return ShowCurrentFrame(nCamera);
}
