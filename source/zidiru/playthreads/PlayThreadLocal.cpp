#include "playthreads/PlayThreadLocal.h"

#include "playthreads/WaveOutAttach.h"
#include "win/Sync.h"

#include <cstdio>

namespace
{
using RC = CReadController2;

using namespace playread;
constexpr DWORD kKeysOnly = RC::READ_KEY_ONLY;
// The bits of a read that say where it starts; the reads after it go on from its frame.
constexpr DWORD kStartBits = RC::READ_AT_TIME | RC::READ_FROM_ID | 0x800000 | 0x200000;
// Sound frames passed over in one read before it gives up for this turn (a long stretch of
// sound without pictures of the selected cameras).
constexpr int kMaxSoundSkipped = 4096;
} // namespace

CPlayThreadLocal::CPlayThreadLocal(CPlaybackConsole* pConsole, CReadController2& source,
                                   LPCSTR pszFolder, const GUID& suid, const CQIFManager* pSiteInfo,
                                   int nSourceKind)
    : CPlayThreadControl(pSiteInfo), m_pConsole(pConsole), m_source(source)
{
    m_playData.siteSUID = suid;
    // The record keeps the folder as text of at most 259 bytes: a longer one is never cut into
    // another folder's name; the thread is then not created (SetCreated).
    const size_t nLength = pszFolder ? strlen(pszFolder) : 0;
    m_bFolderKept = nLength < sizeof m_playData.szDataPath;
    if (m_bFolderKept)
        std::snprintf(m_playData.szDataPath, sizeof m_playData.szDataPath, "%s",
                      pszFolder ? pszFolder : "");
    m_playData.nSourceKind = nSourceKind;
}

CPlayThreadLocal::~CPlayThreadLocal() = default;

void CPlayThreadLocal::SetCreated(int nCreateResult)
{
    m_bReadControllerCreated = nCreateResult == 0 && m_bFolderKept;
    m_playData.pConstitution = m_source.GetConstitutionData();
    m_playData.pIndexManager = m_source.GetIndexManager();
}

void CPlayThreadLocal::EndThread()
{
    Exit();
    if (!IsRunThread())
        WaitForSingleObject(GetEndEvent(), INFINITE);
}

int CPlayThreadLocal::AttachWaveOut(CWaveOut* pWaveOut)
{
    return ::AttachWaveOut(*this, pWaveOut);
}

int CPlayThreadLocal::GetTimeZone(const CQTime& start, const CQTime& end, long* plStartBias,
                                  long* plEndBias)
{
    return m_source.GetTimeZone(start, end, plStartBias, plEndBias);
}

int CPlayThreadLocal::GetMonthInDay(const CQTime& month, int nValue, DWORD* pdwDayMask)
{
    const int r = m_source.GetMonthInDay(month, nValue, pdwDayMask);
    if (r != 0 && pdwDayMask)
        *pdwDayMask = 0;
    return r;
}

int CPlayThreadLocal::StopSource(int nStop)
{
    m_source.SearchStop(nStop);
    return 0;
}

int CPlayThreadLocal::ReadFrame(DWORD dwMode, const CQTime& time, int nCamera,
                                const tagBOX_FRAMEID2* pStart, CQFrame2** ppFrame)
{
    // Sound is read only where it is heard: forward with the sound active. Elsewhere a sound
    // frame would be a step that shows nothing, so the read goes on past it.
    const BOOL bSoundWanted = !(dwMode & RC::READ_BACKWARD) && IsAudioActive();
    for (int nSkipped = 0;; ++nSkipped)
    {
        const int r = m_source.ReadFrame(dwMode, &time, nCamera, pStart, ppFrame);
        if (r != 0 || bSoundWanted || !(*ppFrame)->GetIndex()->IsAudioFrame())
            return r;
        delete *ppFrame;
        *ppFrame = nullptr;
        if (nSkipped >= kMaxSoundSkipped || IsStopping())
            return RESULT_SKIPPED;
        dwMode &= ~kStartBits;
    }
}

BOOL CPlayThreadLocal::ShowPlayPlanes(const CDecodedPicture& picture, int nCamera,
                                      const CQTime& time)
{
    // The frame being shown carries the planes to the sink.
    return ShowOnSink(nullptr, nCamera, time) ||
           (m_pConsole && m_pConsole->ShowPlayPlanes(picture, nCamera, time));
}

void CPlayThreadLocal::ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight, int nCamera,
                                     const CQTime& time)
{
    if (!ShowOnSink(pPicture, nCamera, time) && m_pConsole)
        m_pConsole->ShowPlayFrame(pPicture, nWidth, nHeight, nCamera, time);
}

void CPlayThreadLocal::PlayDelay()
{
    const int nDelay = GetPlayDelay();
    if (nDelay > 0)
        WaitForSingleObject(GetStatusEvent(), DWORD(nDelay));
}

BOOL CPlayThreadLocal::HasAudioPosition()
{
    return IsAudioOn() && m_pAudioPlayer->GetCurVideoPlayBoxFrameID() != nullptr;
}

int CPlayThreadLocal::DisplaySound(int nRestart)
{
    const int nCamera = int(m_pCurrentFrame->GetIndex()->GetCamera());
    if (nRestart)
        SetCameraFirstAll();
    int r = 0;
    // Sound of a camera not heard, or with the sound off, is passed over.
    if (nCamera >= MAX_CAMERA || !IsAudioActive() || !PaceByAudio(nCamera, &r))
    {
        FreeCurrentFrame();
        return r;
    }
    // The player handed back a picture whose sound has come.
    const int nShown = int(m_pCurrentFrame->GetIndex()->GetCamera());
    if (nShown >= MAX_CAMERA || m_pCurrentFrame->GetIndex()->IsAudioFrame())
    {
        FreeCurrentFrame();
        return RESULT_BAD_CAMERA;
    }
    ReadyDecoder(nShown, m_pCurrentFrame->GetIndex()->GetCodec());
    return ShowCurrentFrame(nShown);
}

int CPlayThreadLocal::Display(int nRestart)
{
    if (m_pCurrentFrame && m_pCurrentFrame->GetIndex() &&
        m_pCurrentFrame->GetIndex()->IsAudioFrame())
        return DisplaySound(nRestart);
    return DisplayCurrentFrame(nRestart);
}

int CPlayThreadLocal::ReadAndDisplay(DWORD dwMode, const CQTime& time, int nRestart)
{
    FreeCurrentFrame();
    int r = ReadFrame(dwMode, time, -1, nullptr, &m_pCurrentFrame);
    if (r == 0)
        r = Display(nRestart);
    FreeCurrentFrame();
    return r;
}

int CPlayThreadLocal::PlayForward()
{
    TellPlayButtons(1, 0);
    const BOOL bAudio = IsAudioActive();
    // Sound plays at normal speed only.
    if (bAudio)
        ResetPlaySpeed();
    if (bAudio && m_nFrameSkipCnt > 0)
        SetFrameSkipCnt(0);
    const DWORD dwKeys = !bAudio && m_nFrameSkipCnt > 0 ? kKeysOnly : 0u;
    int r;
    if (TakeSeek())
        r = ReadAndDisplay(kSeekForward | dwKeys, GetPlayStartTime(), 1);
    else if (bAudio && m_pAudioPlayer->IsAudioBufferFull() &&
             m_pAudioPlayer->GetAudioState() == CPlayAudio2::AUDIO_PLAYING)
        r = PlayAudioFrame();
    else
    {
        FreeCurrentFrame();
        r = ReadFrame(kNextForward | dwKeys, CQTime(), -1, nullptr, &m_pCurrentFrame);
        if (r == 0)
        {
            const BOOL bSound = m_pCurrentFrame->GetIndex()->IsAudioFrame();
            if (bAudio)
            {
                r = Display(0);
                if (!bSound)
                    PlayDelay();
            }
            else
            {
                const int nCamera = int(m_pCurrentFrame->GetIndex()->GetCamera());
                if (IsAudioOn() && nCamera < MAX_CAMERA &&
                    m_pAudioPlayer->IsAudioStopFirstPlay(nCamera))
                    SetCameraFirst(nCamera);
                PlayDelay();
                r = Display(0);
            }
        }
        else if (r == RC::RC_END_OF_DATA && bAudio && m_pAudioPlayer->GetHeldPictureCount() > 0)
            r = PlayAudioFrame(); // the pictures still held show as their sound comes
        FreeCurrentFrame();
    }
    CheckPlayReturnValue(r, 1);
    return r;
}

int CPlayThreadLocal::PlayBackward()
{
    TellPlayButtons(0, 1);
    int r = RESULT_AUDIO_CAMERA_OFF;
    // The picture goes back to where the sound was first.
    if (HasAudioPosition())
        r = ResyncAudio();
    if (r == RESULT_AUDIO_CAMERA_OFF)
    {
        const DWORD dwKeys = IsBackwardKeysOnly() ? kKeysOnly : 0u;
        if (TakeSeek())
            r = ReadAndDisplay(kSeekBackward | dwKeys, GetPlayStartTime(), 1);
        else
        {
            FreeCurrentFrame();
            r = ReadFrame(kNextBackward | dwKeys, CQTime(), -1, nullptr, &m_pCurrentFrame);
            if (r == 0)
            {
                PlayDelay();
                r = Display(1);
            }
            FreeCurrentFrame();
        }
    }
    ResetAudio();
    CheckPlayReturnValue(r, 0);
    return r;
}

int CPlayThreadLocal::GotoDayStart()
{
    TakeSeek();
    CQTime start;
    GetPlayStartTime().GetLocalDayZone(&m_siteInfo.GetTimeZoneInfo(), &start, nullptr);
    SetPlayStartTime(start);
    ResetAudio();
    const int r = ReadAndDisplay(kSeekForward | kKeysOnly, start, 1);
    CheckPlayReturnValue(r, 0);
    return r;
}

int CPlayThreadLocal::GotoDayEnd()
{
    TakeSeek();
    CQTime end;
    GetPlayStartTime().GetLocalDayZone(&m_siteInfo.GetTimeZoneInfo(), nullptr, &end);
    end = end.ClearSecond();
    SetPlayStartTime(end);
    ResetAudio();
    const DWORD dwKeys = m_nFrameSkipCnt > 0 ? kKeysOnly : 0u;
    const int r = ReadAndDisplay(kSeekBackward | dwKeys, end, 1);
    CheckPlayReturnValue(r, 1);
    return r;
}

int CPlayThreadLocal::Step(BOOL bForward)
{
    int r = RESULT_AUDIO_CAMERA_OFF;
    if (HasAudioPosition())
        r = ResyncAudio();
    if (r == RESULT_AUDIO_CAMERA_OFF)
    {
        const DWORD dwKeys =
            (bForward ? m_nFrameSkipCnt > 0 : IsBackwardKeysOnly()) ? kKeysOnly : 0u;
        if (TakeSeek())
            r = ReadAndDisplay((bForward ? kSeekForward : kSeekBackward) | dwKeys,
                               GetPlayStartTime(), 1);
        else
            r = ReadAndDisplay((bForward ? kNextForward : kNextBackward) | dwKeys, CQTime(),
                               bForward ? 0 : 1);
        CheckPlayReturnValue(r, bForward ? 1 : 0);
    }
    ResetAudio();
    return r;
}

int CPlayThreadLocal::IdleStopped()
{
    TellPlayButtons(0, 0);
    ResetAudio();
    return 0;
}

int CPlayThreadLocal::IdlePaused()
{
    TellPlayButtons(0, 0);
    if (m_pAudioPlayer)
        m_pAudioPlayer->AudioPause();
    return 0;
}

int CPlayThreadLocal::SelectCameras(DWORD dwMask)
{
    const DWORD dwOld = m_dwCameraMask;
    if (dwMask == dwOld)
        return 0;
    // The picture goes back to where the sound was, on the play thread, which reads the source.
    AskAudioResync();
    if (IsPlaying())
        m_source.SearchStop(1);
    else
        SetCamerasFirst(dwMask & ~dwOld);
    SetAudioPlayMode((dwMask & (dwMask - 1)) == 0 && dwMask != 0);
    const int r = m_source.SetCameraSelect(dwMask);
    m_dwCameraMask = dwMask;
    // A camera taken up shows nothing until a picture of the time shown comes.
    NoteCamerasChanged();
    return r;
}
