// Plays the connected site's recordings without copying them first: box headers, index blocks
// and frames are fetched from the site as the play reaches them and kept in the remote-search
// store (CRCZidiruRemoteSearch2), which serves the moves. Created by the console when it enters
// search mode with a site session open; started with CreateQThread, ended with Exit and a wait
// for its end, then deleted.
#pragma once

#include "playthreads/PlayThreadControl.h"
#include "playthreads/PlaybackConsole.h"
#include "qdb/RCZidiruRemoteSearch2.h"
#include "session/RemoteIndexAdapter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CRemoteIndexRequester;
class CServiceManager;

class CPlayThreadZidiruRemote : public CPlayThreadControl
{
public:
    // The site information is copied; it names the site (its unique id names the store's
    // folder) and its time zone. The thread keeps the requester of the session the search is
    // opened on: when that session ends the site requests fail as on a lost link.
    CPlayThreadZidiruRemote(CPlaybackConsole* pConsole,
                            std::shared_ptr<CRemoteIndexRequester> pRequester,
                            const CQIFManager* pSiteInfo);
    ~CPlayThreadZidiruRemote() override;

    int StopSource(int nStop) override;
    int PlayForward() override { return PlayStep(TRUE); }
    int PlayBackward() override { return PlayStep(FALSE); }
    int GotoDayStart() override;
    int GotoDayEnd() override;
    int StepBackward() override;
    int StepForward() override { return GotoPlayTimeHere(0); }
    int IdleStopped() override;
    int IdlePaused() override;
    int SelectCameras(DWORD dwMask) override;
    // With nCheck (whether the site has a frame at the play position: 0 found, 2801 not), from
    // any thread: it runs on the play thread while the caller waits through the console.
    int GotoPlayTime(int nCheck) override;
    // Any thread: aborts the site request under way, then ends the loop.
    void Exit() override;
    void SetFrameSkipCnt(long nCount) override;

    // The days of the month that hold recordings (bit n-1 for day n); 0 or 3001.
    int GetMonthInDay(const CQTime& month, int nValue, DWORD* pdwDayMask) override;
    // The day's summary: callback(kind, camera, minute start, value) for every minute record
    // and camera with something recorded, on the calling thread; the request itself runs on
    // the play thread while the caller waits through the console. 0, 3001, or 3204 when the
    // play thread ended first. The wait is the LAN one while the station works on a LAN
    // (g_bLanMode); *pbTimedOut (when given) tells a wait that ran out from other failures.
    using IntelliCallback = std::function<void(int, int, const CQTime&, int)>;
    int RunIntelliSearch(const CQTime& day, const IntelliCallback& callback,
                         BOOL* pbTimedOut = nullptr);

    const std::string& GetStoreFolder() const { return m_folder; }
    // The free space kept on the save drive (10 MB, 300 MB on the system drive); tests set
    // their own. Before the thread starts.
    void SetFreeSpaceReserve(ULONGLONG qwBytes) { m_qwReserve = qwBytes; }
    // Measures the free bytes of the drive whose root ("%c:\\") it is given; FALSE when it
    // cannot. The drive itself by default; tests give a drive of their own. Before the thread
    // starts.
    using FreeSpaceMeasure = std::function<BOOL(const std::string& root, ULONGLONG* pqwFree)>;
    void SetFreeSpaceMeasure(FreeSpaceMeasure measure) { m_measureFree = std::move(measure); }
    // Removes the folder and everything in it, never following a symbolic link (a link is
    // removed, not what it points at). FALSE when it is not a folder or something stays.
    static BOOL DeleteFolderTree(LPCSTR pszPath);

    static constexpr DWORD RESERVE_BYTES = 10u * 1048576;
    static constexpr DWORD RESERVE_SYSTEM_DRIVE_BYTES = 300u * 1048576;
    // Other programs write to the save drive too (the station's stored live pictures, backups):
    // its free space is measured again after this many kept frames, whatever this store wrote.
    static constexpr int FRAMES_BETWEEN_MEASURES = 100;

protected:
    // Play thread: the source's read for the engine's own reads (a frame by its id, the key
    // frame a frame depends on): the start id goes with the mode that names it.
    int ReadFrame(DWORD dwMode, const CQTime& time, int nCamera, const tagBOX_FRAMEID2* pStart,
                  CQFrame2** ppFrame) override;
    // Play thread: every camera waits for its first picture after a jump, and asks for its key
    // frame again.
    void ResetPendingCameras()
    {
        m_dwPendingCameras = 0xFFFFFFFF;
        m_dwKeyless = 0;
    }

private:
    // The id that names the store: the site of the search's session.
    GUID StoreSUID(const CServiceManager* pSession) const;
    int GotoPlayTimeHere(int nCheck);
    // A move of the store, fetching from the site what it lacks. With MOVE_AT_ID it starts at
    // the frame the site names for the time; with MOVE_FROM_ID at pStart in the box the last
    // move was in (RC_NOT_FOUND when that box does not hold it).
    // With bWaitingPicture FALSE, the picture of a frame that waits for its key frame
    // (WaitsForKeyFrame) is left out: the display step fetches it after the pictures it depends
    // on. The engine's own reads, which name the frames of that catch-up, bring every picture.
    int ReadRemoteFrame(DWORD dwMode, const CQTime& time, int nCamera, const CSIBoxFrameID* pStart,
                        CQFrame2** ppFrame, BOOL bWaitingPicture = FALSE);
    // The move left a box: asks the site where the recordings go on past its edge; an answer that
    // is not past the edge fails.
    int FindPastBoxEdge(const tagIDENTIFY& box, BOOL bForward, tagIDENTIFY* pBox, int* pnBlock,
                        UINT* pnItems, CSIBoxFrameID* pId);
    int BoxCheck(const tagIDENTIFY& box, long nExpectedItems);
    int FetchIndexBlock(const tagIDENTIFY& box, int nBlock);
    int LoadFrameBody(const tagIDENTIFY& box, CQFrame2** ppFrame, BOOL bWaitingPicture);
    // A dependent frame of a camera not shown since the last jump (or a play backward, whose
    // pictures the decoder did not follow): it is decoded up from its key frame.
    BOOL WaitsForKeyFrame(const CSIBoxIndex& index) const;
    // The current frame waits for its key frame: the key frame and the camera's frames after it
    // are fetched and decoded, the current frame last (0, it current and not yet decoded). A
    // camera whose key frame cannot be had shows nothing until its next key frame
    // (RESULT_SKIPPED); a picture decoded against another than its own would be damaged.
    int CatchUpKeyFrame(int nCamera) override;
    int FetchAndStoreFrame(const tagIDENTIFY& box, const CSIBoxIndex& index, CQFrame2** ppFrame);
    // Frees boxes, oldest first, until the frame fits above the reserve; FALSE when it cannot.
    // The free space is measured at the first kept frame, then every FRAMES_BETWEEN_MEASURES + 1
    // frames, and whenever this store's own writes since the last measure used up the room.
    BOOL MakeRoom(ULONGLONG qwBytes);
    BOOL MeasureRoom();
    int DisplayCurrentFrame(int nRestart);
    BOOL ShowPlayPlanes(const CDecodedPicture& picture, int nCamera, const CQTime& time) override;
    void ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight, int nCamera,
                       const CQTime& time) override;
    void OnFrameShown(const CSIBoxIndex& index) override;
    // Play thread: a jump of the kind begins (bDone FALSE) or ends; the search controls are held
    // meanwhile (CPlayNotices::NotifyPlaySearch).
    void TellSearch(BOOL bDone, int nKind);
    // Waits for a job of the play thread through the console.
    void WaitFor(HANDLE hDone);
    // Waits the play delay, or less when a stop or another status comes.
    void PlayDelay();
    int ReadAndShow(DWORD dwMode, const CQTime& time, int nRestart);
    // From the key frame just shown, the camera's later pictures of the day in their order, so
    // that its last one is on screen. Stops early for a stop or another status.
    void ShowRestOfDay(int nCamera);
    // After a read of a jump (dwMode with the seek bit) that failed: the jump stays pending.
    void KeepJumpPending(DWORD dwMode);
    // One step of forward or backward play.
    int PlayStep(BOOL bForward);

    std::atomic<DWORD> m_dwPendingCameras{0};
    // Cameras whose key frame could not be had since the last jump: their dependent frames are
    // passed over, unasked, until a key frame of theirs is shown.
    std::atomic<DWORD> m_dwKeyless{0};
    BOOL m_bMovedBackward = FALSE; // the last move was a backward play or a step back (play thread)
    ULONGLONG m_qwReserve = RESERVE_BYTES;
    ULONGLONG m_qwRoom = 0;    // bytes that may still be written before the free space is measured
    int m_nWriteCountdown = 0; // kept frames until the free space is measured again
    FreeSpaceMeasure m_measureFree;
    CRCZidiruRemoteSearch2 m_source;
    CPlaybackConsole* m_pConsole;
    const std::shared_ptr<CRemoteIndexRequester> m_pRequester;
    CRemoteIndexAdapter m_adapter;
    std::string m_folder;   // the store's folder (a path of the program's code)
    std::string m_saveRoot; // "%c:\" of the save drive
};
