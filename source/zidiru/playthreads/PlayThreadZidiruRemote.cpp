#include "playthreads/PlayThreadZidiruRemote.h"

#include "qdb/QUtil.h"
#include "qdb/QUtilConfig.h"
#include "session/RemoteIndexRequester.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteLogin.h"
#include "win/File.h"
#include "win/Path.h"
#include "win/Sync.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using Store = CRCZidiruRemoteSearch2;

using namespace playread;
constexpr DWORD kDayEnd = 0x650000;
constexpr DWORD kSeek = Store::MOVE_AT_ID;
constexpr DWORD kFromId = Store::MOVE_FROM_ID;
// Bits a move drops once it ran: the start it was told.
constexpr DWORD kMoveStartBits = 0xFF7EFFDC;
// A read ends with an error rather than turn more rounds than the store could need.
constexpr int kMaxReadRounds = 4096;
// A time-check finds the frame when it lies within a second of the asked time.
constexpr LONGLONG kCheckToleranceCSec = 99;

void Trace(const char* pszText, int nValue = 0)
{
    (void)pszText;
    (void)nValue;
}

BOOL SameDrive(const std::string& a, const std::string& b)
{
    return a.size() >= 3 && b.size() >= 3 && strncasecmp(a.c_str(), b.c_str(), 3) == 0;
}
} // namespace

CPlayThreadZidiruRemote::CPlayThreadZidiruRemote(CPlaybackConsole* pConsole,
                                                 std::shared_ptr<CRemoteIndexRequester> pRequester,
                                                 const CQIFManager* pSiteInfo)
    : CPlayThreadControl(pSiteInfo), m_pConsole(pConsole), m_pRequester(std::move(pRequester))
{
    m_adapter.SetRequester(m_pRequester);
    // A new search asks the site again, whatever the end of the last one stopped.
    if (m_pRequester)
        m_pRequester->Resume();
    char root[8];
    std::snprintf(root, sizeof root, "%c:\\", pConsole ? pConsole->GetSaveDrive() : 'C');
    m_saveRoot = root;
    // The store is the site's that the session logged in to; without site information the
    // current session names the site in the information file too.
    CServiceManager* pSession = pSiteInfo ? nullptr : g_pServiceManager;
    const GUID suid = StoreSUID(pSession);
    // The option as it stands when the search starts picks the folder; the console tells the
    // thread of later changes, which decide whether the frames fetched are kept.
    SetSaveRemoteSearch(pConsole && pConsole->GetSaveRemoteSearch());
    m_folder = m_saveRoot +
               (GetSaveRemoteSearch() ? "qdb\\RemoteSearch\\" : "qdb\\RemoteSearchTemp\\") +
               CQUtil::SUIDToString(suid).GetString();
    char system[MAX_PATH] = {};
    if (GetSystemDirectoryA(system, sizeof system) >= 3 && SameDrive(system, m_saveRoot))
        m_qwReserve = RESERVE_SYSTEM_DRIVE_BYTES;
    CQUtil::MakeDirectory(m_folder.c_str());
    if (pSiteInfo)
        m_siteInfo.WriteQIF((m_folder + "\\qsInfo.qif").c_str(), m_siteInfo.GetSiteInformation());
    else if (pSession)
        CQUtilConfig::WriteQDBSiteInfo(m_folder.c_str(), suid, pSession->GetSiteCode().c_str(),
                                       pSession->GetSiteVersion().c_str(),
                                       CSiteLogin::STATION_VERSION, nullptr, nullptr, 0);
    m_bReadControllerCreated = m_source.Create(m_folder.c_str(), &m_siteInfo) == 0;
    m_playData.siteSUID = suid;
    std::snprintf(m_playData.szDataPath, sizeof m_playData.szDataPath, "%s", m_folder.c_str());
    m_playData.nSourceKind = 1005;
}

GUID CPlayThreadZidiruRemote::StoreSUID(const CServiceManager* pSession) const
{
    GUID suid{};
    if (m_pRequester && m_pRequester->GetSiteSUID(&suid))
        return suid;
    // The search's session has gone already: the site it was opened for names the store.
    return pSession ? pSession->GetSiteSUID() : m_siteInfo.GetSiteInformation()->siteSUID;
}

CPlayThreadZidiruRemote::~CPlayThreadZidiruRemote()
{
    // The owner ends the thread first (abort, exit, a wait that pumps messages); one still
    // running ends here, before the members its steps use go.
    Exit();
    if (!IsRunThread())
        WaitForSingleObject(GetEndEvent(), INFINITE);
    m_source.Close();
    const std::string temp = m_saveRoot + "qdb\\RemoteSearchTemp";
    if (CQUtil::IsDirectory(temp.c_str()))
        DeleteFolderTree(temp.c_str());
}

BOOL CPlayThreadZidiruRemote::DeleteFolderTree(LPCSTR pszPath)
{
    if (!CQUtil::IsDirectory(pszPath))
        return FALSE;
    // remove_all removes a symbolic link itself and never what it points at.
    std::error_code error;
    fs::remove_all(win::NativePath(pszPath), error);
    return !error;
}

int CPlayThreadZidiruRemote::StopSource(int nStop)
{
    m_source.SearchStop(nStop);
    return 0;
}

int CPlayThreadZidiruRemote::BoxCheck(const tagIDENTIFY& box, long nExpectedItems)
{
    if (m_source.IsBoxExist(box) == 0)
    {
        UINT nItems = 0;
        if (nExpectedItems < 0)
            return 0;
        const int r = m_source.GetItemCount(box, &nItems);
        if (r != 0 || long(nItems) >= nExpectedItems)
            return r;
        // The stored box is behind the site (a box still being written): fetch it again.
    }
    CSIhBoxFileIndex header;
    if (m_adapter.GetBoxHeader(box, &header) != 0)
    {
        Trace("Error - _BoxCheck()\n");
        return RESULT_SITE_FAILED;
    }
    return m_source.AddBox(header);
}

int CPlayThreadZidiruRemote::FetchIndexBlock(const tagIDENTIFY& box, int nBlock)
{
    std::vector<CSIBoxIndex> entries(Store::INDEX_BLOCK);
    int nCount = Store::INDEX_BLOCK;
    if (m_adapter.GetIndexList(box, nBlock, entries.data(), &nCount) != 0)
    {
        Trace("Error - GetIndexBlock()\n");
        return RESULT_SITE_FAILED;
    }
    return m_source.AddIndex(box, nBlock, entries.data(), nCount);
}

int CPlayThreadZidiruRemote::FindPastBoxEdge(const tagIDENTIFY& box, BOOL bForward,
                                             tagIDENTIFY* pBox, int* pnBlock, UINT* pnItems,
                                             CSIBoxFrameID* pId)
{
    CSIBoxFrameID edge;
    if (!m_source.GetBoxEdge(box, bForward, &edge))
        return RESULT_SITE_FAILED;
    CQTime from = edge.GetFrameTime();
    from.OffsetCSecond(bForward ? 1 : -1);
    CQTime found;
    if (const int r =
            m_adapter.FindFrameIdByTime(from, bForward, 0, &found, pBox, pnBlock, pnItems, pId))
        return r;
    // A site that answers with the edge itself, or a frame behind it, would have the read go
    // round the same frames until it gave up: the search ends here instead.
    const LONGLONG beyond = CQTime::GetDiffCSec(pId->GetFrameTime(), edge.GetFrameTime());
    if (!(bForward ? beyond > 0 : beyond < 0))
        return RESULT_SITE_FAILED;
    // The recordings go on on another day: the day played ends at this edge, and nothing of
    // the other day's box, which would never be shown, is fetched.
    CQTime dayStart, dayEnd;
    if (edge.GetFrameTime().GetLocalDayZone(&m_siteInfo.GetTimeZoneInfo(), &dayStart, &dayEnd) &&
        (CQTime::GetDiffCSec(pId->GetFrameTime(), dayStart) < 0 ||
         CQTime::GetDiffCSec(pId->GetFrameTime(), dayEnd) > 0))
        return RESULT_OTHER_DAY;
    return 0;
}

int CPlayThreadZidiruRemote::ReadFrame(DWORD dwMode, const CQTime& time, int nCamera,
                                       const tagBOX_FRAMEID2* pStart, CQFrame2** ppFrame)
{
    const CSIBoxFrameID start = pStart ? CSIBoxFrameID(*pStart) : CSIBoxFrameID();
    return ReadRemoteFrame(dwMode, time, nCamera, pStart ? &start : nullptr, ppFrame, TRUE);
}

int CPlayThreadZidiruRemote::ReadRemoteFrame(DWORD dwMode, const CQTime& time, int nCamera,
                                             const CSIBoxFrameID* pStart, CQFrame2** ppFrame,
                                             BOOL bWaitingPicture)
{
    const BOOL bForward = (dwMode & Store::MOVE_FORWARD) != 0;
    tagIDENTIFY box{0};
    int nBlock = 0;
    UINT nItems = 0;
    CSIBoxFrameID id;
    *ppFrame = nullptr;
    if (dwMode & kSeek)
    {
        CQTime found;
        if (m_adapter.FindFrameIdByTime(time, bForward, 0, &found, &box, &nBlock, &nItems, &id) !=
            0)
            return RESULT_SITE_FAILED;
        if (const int r = BoxCheck(box, long(nItems)))
            return r;
        if (m_source.IsSubIDExist(box, nBlock) != 0)
            if (const int r = FetchIndexBlock(box, nBlock))
                return r;
    }
    if (dwMode & kFromId)
    {
        if (!pStart)
            return Store::RC_NOT_FOUND;
        id = *pStart;
    }
    for (int round = 0; round < kMaxReadRounds; ++round)
    {
        if (IsStopping())
            return RESULT_STOPPED;
        tagIDENTIFY outBox{0};
        int nOutBlock = 0;
        int r = m_source.MoveFrame(dwMode, nCamera, &id, nItems, box, nBlock, &outBox, &nOutBlock,
                                   ppFrame);
        const BOOL bFromId = (dwMode & kFromId) != 0;
        // The move has left its start: the next ones go on from where it stands (a start id kept
        // would bring back the same frame each round).
        dwMode &= kMoveStartBits & ~kFromId;
        switch (r)
        {
            case Store::RC_BOX_MISSING:
                // No box was played yet: none holds the id.
                if (bFromId)
                    return Store::RC_NOT_FOUND;
                if ((r = BoxCheck(outBox, -1)) != 0)
                    return r;
                dwMode = (dwMode & ~kSeek) | (bForward ? 0x21 : 0x22);
                box = outBox;
                break;
            case Store::RC_INDEX_MISSING:
                if ((r = FetchIndexBlock(outBox, nOutBlock)) != 0)
                    return r;
                dwMode |= Store::MOVE_INCLUDE;
                break;
            case Store::RC_END_OF_BOX:
                if ((r = FindPastBoxEdge(outBox, bForward, &box, &nBlock, &nItems, &id)) != 0)
                    return r == RESULT_OTHER_DAY ? r : RESULT_SITE_FAILED; // nothing more this way
                if ((r = BoxCheck(box, long(nItems))) != 0)
                    return r;
                if (m_source.IsSubIDExist(box, nBlock) != 0 && (r = FetchIndexBlock(box, nBlock)))
                    return r;
                dwMode |= kSeek | Store::MOVE_INCLUDE;
                break;
            case 0:
                return LoadFrameBody(outBox, ppFrame, bWaitingPicture);
            default:
                Trace("Error - MoveFrame() - %d\n", r);
                return r;
        }
    }
    return Store::RC_BAD_RECORD;
}

int CPlayThreadZidiruRemote::LoadFrameBody(const tagIDENTIFY& box, CQFrame2** ppFrame,
                                           BOOL bWaitingPicture)
{
    const CSIBoxIndex index = *(*ppFrame)->GetIndex();
    // A frame that waits for its key frame: its picture is fetched, if at all, after those it
    // depends on (fetched now, it would be asked for twice).
    if (index.HasPicture() || (!bWaitingPicture && WaitsForKeyFrame(index)))
        return 0;
    CQFrame2* pNew = nullptr;
    const int r = FetchAndStoreFrame(box, index, &pNew);
    delete *ppFrame;
    *ppFrame = r == 0 ? pNew : nullptr;
    return r;
}

BOOL CPlayThreadZidiruRemote::WaitsForKeyFrame(const CSIBoxIndex& index) const
{
    const DWORD c = index.GetCamera();
    return index.GetFrameType() == QFRAME_TYPE_DEPENDENT && c < DWORD(MAX_CAMERA) &&
           (m_bCameraFirst[c] || ((m_dwPendingCameras >> c) & 1));
}

int CPlayThreadZidiruRemote::CatchUpKeyFrame(int nCamera)
{
    const CSIBoxIndex target = *m_pCurrentFrame->GetIndex();
    const DWORD dwCamera = 1u << nCamera;
    FreeCurrentFrame();
    if (m_dwKeyless & dwCamera)
        return RESULT_SKIPPED;
    if (ReadFrame(READ_KEY_OF, CQTime(), nCamera, &target.keyId, &m_pCurrentFrame) == 0)
        return DecodeUpTo(nCamera, target);
    FreeCurrentFrame();
    Trace("error GetIFrame()\n");
    m_dwKeyless |= dwCamera;
    // The next read goes on from the frame passed over (its picture is not fetched).
    const CSIBoxFrameID at(target.id);
    CQFrame2* pAt = nullptr;
    ReadRemoteFrame(READ_AT_ID, CQTime(), nCamera, &at, &pAt);
    delete pAt;
    return RESULT_SKIPPED;
}

int CPlayThreadZidiruRemote::FetchAndStoreFrame(const tagIDENTIFY& box, const CSIBoxIndex& index,
                                                CQFrame2** ppFrame)
{
    if (m_adapter.GetFrame(box, index.dwBoxPos, FALSE, ppFrame) != 0)
    {
        Trace("Error - GetFrame()\n");
        return RESULT_SITE_FAILED;
    }
    BYTE* pData = nullptr;
    DWORD dwLength = 0;
    if (GetSaveRemoteSearch() && (*ppFrame)->GetBuffer(&pData, &dwLength) && MakeRoom(dwLength))
    {
        ULONGLONG qwWritten = 0;
        const int r = m_source.WriteFrame(*ppFrame, &qwWritten);
        if (r != 0)
            Trace("Error - WriteFrame() - %d\n", r);
        m_qwRoom -= std::min(m_qwRoom, qwWritten);
    }
    return 0;
}

BOOL CPlayThreadZidiruRemote::MakeRoom(ULONGLONG qwBytes)
{
    // Others write to the drive too: the countdown has it measured again now and then; between
    // two measures this store's own writes are taken off the room.
    BOOL bMeasure = m_nWriteCountdown <= 0;
    if (bMeasure)
        m_nWriteCountdown = FRAMES_BETWEEN_MEASURES;
    else
        --m_nWriteCountdown;
    // Boxes go, oldest first, until the frame fits above the reserve.
    for (;;)
    {
        if ((bMeasure || m_qwRoom < qwBytes) && !MeasureRoom())
            return FALSE;
        if (m_qwRoom >= qwBytes)
            return TRUE;
        bMeasure = TRUE;
        ULONGLONG qwFreed = 0;
        if (m_source.RemoveFirstBox(&qwFreed) != 0)
            return FALSE; // nothing left to remove: the frame is not kept
    }
}

BOOL CPlayThreadZidiruRemote::MeasureRoom()
{
    ULONGLONG qwFree = 0;
    if (m_measureFree)
    {
        if (!m_measureFree(m_saveRoot, &qwFree))
            return FALSE;
    }
    else
    {
        ULONGLONG qwFreeMB = 0;
        if (!CQUtil::GetDiskFreeSpaceA(m_saveRoot.c_str(), nullptr, &qwFreeMB))
            return FALSE;
        qwFree = qwFreeMB << 20;
    }
    m_qwRoom = qwFree > m_qwReserve ? qwFree - m_qwReserve : 0;
    return TRUE;
}

void CPlayThreadZidiruRemote::PlayDelay()
{
    const int nDelay = GetPlayDelay();
    if (nDelay > 0)
        WaitForSingleObject(GetStopEvent(), DWORD(nDelay));
}

int CPlayThreadZidiruRemote::DisplayCurrentFrame(int nRestart)
{
    int nCamera = 0;
    if (const int r = PrepareCurrentFrame(nRestart, &nCamera))
        return r;
    // After a jump a camera's first picture is decoded up from its key frame: shown against
    // another picture than those it depends on, it and the ones after it would be damaged. The
    // picture asked is shown (a point-of-sale moment, a click on the time line), at one request
    // per picture between its key frame and it; the key frame alone, with the camera held until
    // its next one, would show up to a key interval earlier and never the moment asked.
    if (WaitsForKeyFrame(*m_pCurrentFrame->GetIndex()))
        if (const int r = CatchUpKeyFrame(nCamera))
            return r;
    if (IsStopping())
    {
        FreeCurrentFrame();
        return RESULT_STOPPED;
    }
    return ShowCurrentFrame(nCamera);
}

BOOL CPlayThreadZidiruRemote::ShowPlayPlanes(const CDecodedPicture& picture, int nCamera,
                                             const CQTime& time)
{
    // The frame being shown carries the planes to the sink.
    return ShowOnSink(nullptr, nCamera, time) ||
           (m_pConsole && m_pConsole->ShowPlayPlanes(picture, nCamera, time));
}

void CPlayThreadZidiruRemote::ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight,
                                            int nCamera, const CQTime& time)
{
    if (!ShowOnSink(pPicture, nCamera, time) && m_pConsole)
        m_pConsole->ShowPlayFrame(pPicture, nWidth, nHeight, nCamera, time);
}

void CPlayThreadZidiruRemote::OnFrameShown(const CSIBoxIndex& index)
{
    m_dwPendingCameras &= ~(1u << index.GetCamera());
    if (index.IsKeyFrame())
        m_dwKeyless &= ~(1u << index.GetCamera());
}

int CPlayThreadZidiruRemote::ReadAndShow(DWORD dwMode, const CQTime& time, int nRestart)
{
    FreeCurrentFrame();
    int r = ReadRemoteFrame(dwMode, time, -1, nullptr, &m_pCurrentFrame);
    if (r != 0)
        KeepJumpPending(dwMode);
    if (r == 0)
        r = DisplayCurrentFrame(nRestart);
    FreeCurrentFrame();
    return r;
}

void CPlayThreadZidiruRemote::KeepJumpPending(DWORD dwMode)
{
    // The site refused the jump (or it was cut short): the store still stands where the last
    // picture came from, so the next step must ask for the jump's time again, never for the
    // frames after that old position.
    if (dwMode & kSeek)
        SetPlayFirst();
}

int CPlayThreadZidiruRemote::PlayStep(BOOL bForward)
{
    // Backward play shows key frames only; forward play too at a raised speed.
    const DWORD dwKeys = !bForward || m_nFrameSkipCnt > 0 ? DWORD(Store::MOVE_KEY_ONLY) : 0u;
    // Forward after a backward movement: the cameras' last pictures were key frames from
    // further on, so each camera starts again from its own key frame.
    if (bForward && m_bMovedBackward)
        ResetPendingCameras();
    m_bMovedBackward = !bForward;
    if (CPlayNotices* notices = Notices())
    {
        notices->SetPlayButtonState(bForward ? 1 : 0, 1);
        // While the play runs the time line, the day and the cameras stay as they are; the play
        // buttons and Stop do not (the idle step enables the controls again).
        notices->NotifySearchControls(FALSE);
    }
    int r;
    if (TakeSeek())
    {
        ResetPendingCameras();
        r = ReadAndShow((bForward ? kSeekForward : kSeekBackward) | dwKeys, GetPlayStartTime(), 1);
    }
    else
    {
        FreeCurrentFrame();
        r = ReadRemoteFrame((bForward ? kNextForward : kNextBackward) | dwKeys, CQTime(), -1,
                            nullptr, &m_pCurrentFrame);
        if (r == 0)
        {
            PlayDelay();
            r = DisplayCurrentFrame(bForward ? 0 : 1);
        }
        FreeCurrentFrame();
    }
    CheckPlayReturnValue(r, bForward ? 1 : 0);
    return r;
}

int CPlayThreadZidiruRemote::GotoDayStart()
{
    TellSearch(FALSE, 2);
    ResetPendingCameras();
    m_bMovedBackward = FALSE;
    TakeSeek();
    CQTime start;
    GetPlayStartTime().GetLocalDayZone(&m_siteInfo.GetTimeZoneInfo(), &start, nullptr);
    SetPlayStartTime(start);
    const int r = ReadAndShow(kSeekForward | Store::MOVE_KEY_ONLY, start, 1);
    CheckPlayReturnValue(r, 0);
    TellSearch(TRUE, 2);
    return r;
}

int CPlayThreadZidiruRemote::GotoDayEnd()
{
    TellSearch(FALSE, 3);
    ResetPendingCameras();
    m_bMovedBackward = FALSE;
    TakeSeek();
    CQTime end;
    // The day's last second is kept: a site's recordings of its final minute are shown too.
    GetPlayStartTime().GetLocalDayZone(&m_siteInfo.GetTimeZoneInfo(), nullptr, &end);
    SetPlayStartTime(end);
    // The site's pictures decode from their key frame on: the jump lands on the last key frame,
    // then its camera's pictures after it are shown up to the day's last one.
    FreeCurrentFrame();
    int r = ReadRemoteFrame(kDayEnd | Store::MOVE_KEY_ONLY, end, -1, nullptr, &m_pCurrentFrame);
    if (r != 0)
        KeepJumpPending(kDayEnd);
    const int nCamera = r == 0 ? int(m_pCurrentFrame->GetIndex()->GetCamera()) : -1;
    if (r == 0)
        r = DisplayCurrentFrame(1);
    FreeCurrentFrame();
    if (r == 0 && m_nFrameSkipCnt <= 0)
        ShowRestOfDay(nCamera);
    CheckPlayReturnValue(r, 1);
    TellSearch(TRUE, 3);
    return r;
}

void CPlayThreadZidiruRemote::ShowRestOfDay(int nCamera)
{
    // The box's end asks the site where the recordings go on: another day ends the pictures.
    constexpr DWORD kNextOfCamera = kNextForward | Store::MOVE_ONE_CAMERA;
    while (!IsStopping() && GetNextPlayStatus() == STATUS_NONE)
    {
        FreeCurrentFrame();
        int r = ReadRemoteFrame(kNextOfCamera, CQTime(), nCamera, nullptr, &m_pCurrentFrame);
        if (r == 0)
            r = DisplayCurrentFrame(0);
        FreeCurrentFrame();
        if (r != 0 && r != RESULT_SKIPPED)
            return;
    }
}

int CPlayThreadZidiruRemote::StepBackward()
{
    TellSearch(FALSE, 1);
    m_bMovedBackward = TRUE;
    int r;
    if (TakeSeek())
    {
        ResetPendingCameras();
        r = ReadAndShow(kSeekBackward | Store::MOVE_KEY_ONLY, GetPlayStartTime(), 1);
    }
    else
        r = ReadAndShow(kNextBackward | Store::MOVE_KEY_ONLY, CQTime(), 1);
    CheckPlayReturnValue(r, 0);
    TellSearch(TRUE, 1);
    return r;
}

void CPlayThreadZidiruRemote::Exit()
{
    // The loop may be waiting on the site (up to minutes): that wait ends first.
    m_bStopRequest = true;
    if (m_pRequester)
        m_pRequester->Stop();
    CQThreadPlay::Exit();
}

int CPlayThreadZidiruRemote::GotoPlayTime(int nCheck)
{
    if (!nCheck || IsRunThread())
        return GotoPlayTimeHere(nCheck);
    return RunOnPlayThread([this] { return GotoPlayTimeHere(1); },
                           [this](HANDLE hDone) { WaitFor(hDone); });
}

void CPlayThreadZidiruRemote::TellSearch(BOOL bDone, int nKind)
{
    if (CPlayNotices* notices = Notices())
        notices->NotifyPlaySearch(bDone, nKind);
}

void CPlayThreadZidiruRemote::WaitFor(HANDLE hDone)
{
    if (m_pConsole)
        m_pConsole->WaitForPlayThread(hDone);
    else
        WaitForSingleObject(hDone, INFINITE);
}

int CPlayThreadZidiruRemote::GotoPlayTimeHere(int nCheck)
{
    TellSearch(FALSE, 0);
    const DWORD dwSkip = m_nFrameSkipCnt > 0 ? DWORD(Store::MOVE_KEY_ONLY) : 0u;
    if (m_bMovedBackward)
        ResetPendingCameras();
    m_bMovedBackward = FALSE;
    int r;
    if (TakeSeek())
    {
        ResetPendingCameras();
        const CQTime at = GetPlayStartTime();
        FreeCurrentFrame();
        r = ReadRemoteFrame(kSeekForward | dwSkip, at, -1, nullptr, &m_pCurrentFrame);
        if (r != 0)
            KeepJumpPending(kSeekForward);
        if (r == 0 && nCheck)
        {
            // Whether the site has a frame at the time: the frame is kept, nothing is shown.
            const CQTime t = m_pCurrentFrame->GetIndex()->GetFrameTime();
            const LONGLONG diff = CQTime::GetDiffCSec(t, at);
            const BOOL bNear = t.GetTotalDay() == at.GetTotalDay() && diff <= kCheckToleranceCSec &&
                               diff >= -kCheckToleranceCSec;
            // No frame at the time: the jump is refused, and stays to be asked again.
            if (!bNear)
                KeepJumpPending(kSeekForward);
            TellSearch(TRUE, 0);
            return bNear ? 0 : 2801;
        }
        if (r == 0)
            r = DisplayCurrentFrame(1);
        FreeCurrentFrame();
    }
    else
        r = ReadAndShow(kNextForward | dwSkip, CQTime(), 0);
    CheckPlayReturnValue(r, 1);
    TellSearch(TRUE, 0);
    return nCheck ? 2801 : r;
}

int CPlayThreadZidiruRemote::IdleStopped()
{
    TellPlayButtons(0, 0);
    TellSearch(TRUE, CPlayNotices::SEARCH_IDLE);
    return 0;
}

int CPlayThreadZidiruRemote::IdlePaused()
{
    return IdleStopped();
}

int CPlayThreadZidiruRemote::SelectCameras(DWORD dwMask)
{
    if (IsPlaying())
        m_source.SearchStop(1);
    m_source.SetCameraSelect(dwMask);
    m_dwCameraMask = dwMask;
    // A camera taken up shows nothing until a picture of the time shown comes.
    NoteCamerasChanged();
    return 0;
}

void CPlayThreadZidiruRemote::SetFrameSkipCnt(long nCount)
{
    CQThreadPlay::SetFrameSkipCnt(nCount);
    if (IsPlaying() && nCount == 0)
        ResetPendingCameras();
}

int CPlayThreadZidiruRemote::GetMonthInDay(const CQTime& month, int nValue, DWORD* pdwDayMask)
{
    if (!m_pRequester)
        return RESULT_SITE_FAILED;
    if (!m_pRequester->OlderSiteInfo())
        return m_pRequester->RequestMonthInDay(month, nValue, pdwDayMask);
    // The older request carries the month as seconds since 1970 in UTC, as those sites read
    // it. The month's GMT fields taken as the station's own local time (a CTime made from them
    // without daylight saving) would be off by the station's distance from UTC, and near a
    // month's start would ask for the month before.
    return m_pRequester->RequestMonthInDayOld(LONG(month.GetGMTTimeT()), nValue, pdwDayMask);
}

int CPlayThreadZidiruRemote::RunIntelliSearch(const CQTime& day, const IntelliCallback& callback,
                                              BOOL* pbTimedOut)
{
    if (pbTimedOut)
        *pbTimedOut = FALSE;
    if (!m_pRequester)
        return RESULT_SITE_FAILED;
    std::vector<BYTE> table(INTELLI_SEARCH_TABLE_SIZE);
    BOOL bTimedOut = FALSE;
    const int r = RunOnPlayThread(
        [&] {
            return m_pRequester->RequestIntelliSearch(day, table.data(), g_bLanMode.load(),
                                                      &bTimedOut);
        },
        [this](HANDLE hDone) { WaitFor(hDone); });
    if (pbTimedOut)
        *pbTimedOut = bTimedOut;
    if (r != 0)
        return r;
    constexpr int kInts = 64;
    for (int m = 0; m < INTELLI_SEARCH_MINUTES; ++m)
        for (int c = 0; c < MAX_CAMERA; ++c)
        {
            int32_t kind, value;
            memcpy(&kind, table.data() + (m * kInts + c) * 4, 4);
            if (kind == -1)
                continue;
            memcpy(&value, table.data() + (m * kInts + 32 + c) * 4, 4);
            CQTime minute = day;
            minute.OffsetCSecond(LONGLONG(m) * 6000);
            if (callback)
                callback(kind, c, minute, value);
        }
    return 0;
}
