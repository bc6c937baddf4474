// The station's session with one remote site: its control and video links, the session thread
// that takes every packet from either link and acts on it, and the services built on them.
//
// Threads: the owner (the user-interface thread, or a tool's main thread) connects, serves,
// disconnects and deletes the session. The requests that wait for a reply (login, files, setup,
// services, control commands) may come from any thread but the session thread, which dispatches
// the replies they wait for; they are serialised per session. Getters of plain state may be
// called from any thread.
#pragma once

#include "afx/CriticalSection.h"
#include "qdb/QIFManager.h"
#include "session/BoxSearchResponder.h"
#include "session/FrameQueue.h"
#include "protocol/Packet.h"
#include "session/RemoteIndexRequester.h"
#include "session/SiteCommander.h"
#include "session/SiteFileTransfer.h"
#include "session/SiteLink.h"
#include "session/LogBatch.h"
#include "protocol/SiteVersion.h"
#include "session/SiteLogin.h"
#include "session/VideoStreamWorker.h"
#include "setup/SetupManager.h"
#include "tools/QThread.h"
#include "win/Win32.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CConnectGate;
class CNowScreenController;

class CServiceManager : public CQThread
{
public:
    // Slots of the event table.
    enum
    {
        EV_CONTROL_PACKET = 0,
        EV_VIDEO_PACKET = 1,
        EV_CONTROL_SEND_END = 2,
        EV_CONTROL_CLOSED = 3,
        EV_VIDEO_SEND_END = 4,
        EV_VIDEO_CLOSED = 5,
        EV_SENDER_EXIT = 6,
        EV_VIDEO_SEND_STOP = 9,
        EV_CONTROL_SEND_STOP = 10,
        EV_SLOTS = 16
    };
    // The slots of a listening session: a peer's control and video connections accepted, and
    // the ends of the two listening threads.
    enum
    {
        EV_CONTROL_ACCEPTED = 0,
        EV_CONTROL_LISTEN_END = 1,
        EV_VIDEO_LISTEN_END = 2,
        EV_VIDEO_ACCEPTED = 3
    };
    // Server start modes.
    enum
    {
        SERVER_LISTEN = 1,
        SERVER_ACCEPTED = 2
    };
    static constexpr int MAX_CHILDREN = 16;
    // Pause of the session thread after a link event while a connect owns the failure: the
    // link events stay set until the connector is done.
    static constexpr DWORD LINK_EVENTS_PAUSE_MS = 100;

    CServiceManager();
    // A session serving one peer that a listening session accepted.
    explicit CServiceManager(CServiceManager* pMaster);
    ~CServiceManager() override;

    // Serves peers as a site does. SERVER_LISTEN: listens on the stored control and video
    // ports, accepts the peers of the stored list "Listen_Allowed_Peers" and starts a child
    // session for each (site code and data folder are handed on to the children). SERVER_ACCEPTED:
    // serves the peer on the two accepted sockets as child number nSlot: pictures of the master's
    // now-screen controller, box headers from the recorded data in pszDataFolder. FALSE when the
    // ports cannot be listened on or the links or threads cannot be started.
    // Owner's thread (for SERVER_ACCEPTED: the master's session thread).
    BOOL StartServer(int nMode, int nSlot, SOCKET controlSocket, SOCKET videoSocket,
                     LPCSTR pszSiteCode, LPCSTR pszAddress, LPCSTR pszDataFolder);
    // Owner's thread, before the session starts.
    void SetMaster(CServiceManager* pMaster) { m_pMaster = pMaster; }
    // Any thread.
    int GetStopFlag() const { return IsStopRequested(); }
    // Any thread: the listening session's pictures for its peers (null on other sessions).
    CNowScreenController* GetNowScreenController() { return m_pNowScreenController.get(); }
    // Any thread. Listening session: the peers it serves now.
    int GetChildCount();

    // Connection. Connect, Disconnect, CloseConnect and ExitThread: the owner's thread (Connect
    // pumps its window messages while it waits). SetConnecting, ClearConnecting and
    // IsConnecting: the connecting thread and any reader. CancelConnect: any thread, it ends a
    // Connect in progress. HandleLinkClosed: the session thread, or the user-interface thread
    // for a site found silent; it ends every wait for a reply at once, and while a connect
    // runs (SetConnecting to ClearConnecting) leaves the rest to the connect, which closes the
    // session itself. IsConnected and GetConnectionId: any thread.
    int Connect(const char* address, int videoPort, int controlPort, const char* siteCode,
                CFrameQueue* pFrameQueue);
    void SetConnecting();
    void ClearConnecting();
    BOOL IsConnecting();
    void CancelConnect();
    BOOL Disconnect();
    BOOL CloseConnect() { return Disconnect(); }
    void HandleLinkClosed(int reason);
    // Any thread: a link of this connection closed (cleared by Connect). A connect in progress
    // looks at it when a step fails: the failure is the closed link, not the site's answer.
    BOOL IsLinkLost() const { return m_bLinkLost; }
    void ExitThread();
    int IsConnected() const { return m_bConnected; }
    // The session's connection id: unique in the process for each connect (a socket number
    // would be handed to the next connection as soon as it is closed); never -1.
    int GetConnectionId() const { return m_nConnectionId; }

    // Identity and folders. SetSiteIndex: the user-interface thread, under the pool lock; the
    // site code and address: set by the owner or the connecting thread while other threads read
    // them, so each getter hands out a copy. The getters: any thread.
    void SetSiteIndex(int slot);
    int GetSiteIndex() const { return m_nSiteIndex; }
    void SetSiteCode(const std::string& code);
    std::string GetSiteCode() const;
    void SetSiteAddress(const std::string& address);
    std::string GetSiteAddress() const;
    void SetNotifyWindow(HWND hWnd) { m_hNotifyWnd = hWnd; }
    // The site's own folder inside the station's remote folder.
    std::string GetRemoteFolder() const;
    // The folder name of a site code: the code itself, or a plain name that stays inside the
    // remote folder for a code that would leave it.
    static std::string SiteFolderName(const std::string& siteCode);
    std::string GetTempFolder() const;
    int IsNewIndexProtocol() const { return m_bNewIndexProtocol; }
    CFrameQueue* GetOwnFrameQueue() { return &m_ownFrameQueue; }

    // Login and the site's version. Login: any thread but the session thread; the rest: any
    // thread. The site's model and overlay from the reply go to this session's own slot (a
    // session outside the pool keeps them to itself), whichever slot is current meanwhile.
    int Login(const char* siteCode, const char* password);
    int GetLoginResult() const { return m_nLoginResult; }
    GUID GetSiteSUID() const;
    std::string GetSiteVersion() const;
    BOOL GetSiteTimeZone(BYTE* pTimeZone) const { return m_login.GetTimeZone(pTimeZone); }
    BOOL IsOverUserLimit() const { return m_login.IsOverUserLimit(); }
    BOOL IsSiteInSetup() const { return m_login.IsInSetup(); }
    BOOL IsModemNotUsed() const { return m_login.IsModemNotUsed(); }
    int GetLastLoginReply() const { return m_nLastLoginReply; }
    static BOOL ParseVersion(const char* text, float* pNumber, int* pPatch, int* pAlpha)
    {
        return ParseSiteVersion(text, pNumber, pPatch, pAlpha);
    }
    // TRUE when `siteVersion` is not older than `required`.
    static BOOL IsVersionAtLeast(const char* siteVersion, const char* required)
    {
        return ::IsVersionAtLeast(siteVersion, required);
    }
    BOOL IsSiteVersionAtLeast(const char* required) const;
    BOOL SupportsSetupInMemory() const { return IsSiteVersionAtLeast("4.130 Alpha13"); }
    BOOL SupportsLongCameraMask() const { return IsSiteVersionAtLeast("4.130 Alpha13"); }
    BOOL SupportsRemoteLog() const { return IsSiteVersionAtLeast("4.130 Patch4 Alpha1"); }

    // Setup records and files, in the session's remote folder (ServiceManagerFiles.cpp). Any
    // thread but the session thread.
    BOOL DownloadFile(LPCSTR pszFileName, int nSizeClass);
    BOOL DownloadLogFile(LPCSTR pszFileName, int nSizeClass);
    BOOL UploadFile(LPCSTR pszFolder, LPCSTR pszFileName, int nSizeClass);
    BOOL UploadBuffer(const void* pData, int nLength, LPCSTR pszFileName, int nSizeClass);
    BOOL LoadSetupFromSite(void* pRecord, int nType);
    BOOL SaveSetupToSite(const void* pRecord, int nType);
    BOOL LoadSetupFromFile(void* pRecord, int nType);
    BOOL SaveSetupToFile(const void* pRecord, int nType);

    // Live stream (ServiceManagerServices.cpp). Any thread but the session thread; the mask and
    // the worker: any thread.
    int StartLiveStream(DWORD dwCameraMask);
    int StopLiveStream(BOOL bClearQueue);
    void ResumeLiveStream();
    int RequestPtzSpec(DWORD dwCameraMask);
    // Stores the received live frames as now-screen data while the console's option is on.
    void StartNowScreenStore();
    void StopNowScreenStore();
    DWORD GetLiveCameraMask() const { return m_dwLiveCameraMask; }
    // Any thread: the site was asked for these cameras' stream and not asked to stop since.
    BOOL IsLiveStreaming(DWORD dwMask) const
    {
        return m_dwLiveCameraMask == dwMask && !m_streamWorker.IsStreamStopped();
    }
    void SetLiveCameraMask(DWORD dwMask) { m_dwLiveCameraMask = dwMask; }
    // A 32-camera site's live camera buttons show cameras 17 to 32 (user-interface thread).
    BYTE m_bCameraPage = 0;
    // One camera's picture (a frame record) as a block the caller frees with delete[]; null
    // when the site gives none in time.
    BYTE* RequestCameraImage(int nCamera, int* pnLength);
    CVideoStreamWorker& GetStreamWorker() { return m_streamWorker; }

    // Other services of the site (ServiceManagerServices.cpp). Any thread but the session
    // thread; GetLocalAddress and GetPtzSpecFileName: any thread.
    BOOL RestartSite();
    BOOL ChangeScreenDivision(int nDivision);
    BOOL RequestSiteTime();
    // TRUE once the clock asked for has arrived; gives it and clears the arrival.
    BOOL TakeSiteTime(SYSTEMTIME* pTime);
    BOOL SetSiteTime(const SYSTEMTIME& time);
    BOOL ApplySetupFiles();
    BOOL WaitResult();
    // Sends a 16-byte result request (651); on success gives the first 4 bytes of the result.
    BOOL RequestResultBlock(const BYTE* pBlock16, int* pnResult);
    BOOL RequestSiteCapabilities();
    void GetCapability(BYTE* pBlock84);
    BOOL SendTextRequest(LPCSTR pszText, std::string& reply);
    // The request is 2784 bytes; its byte 2524 chooses the extended form.
    int RequestNetImmediateBackup(const BYTE* pRequest);
    int RequestBackupSize(int32_t nStart, int32_t nEnd);
    void SetLogWindow(HWND hWnd);
    BOOL SendLogQuery(const tagLOGQUERY* pQuery);
    BOOL SendLogRecord(const tagSITELOG* pRecord);
    BOOL WriteSiteLog(LPCSTR pszUser, LPCSTR pszSource, LPCSTR pszAddress, LPCSTR pszCategory,
                      LPCSTR pszMessage);
    static std::string GetLocalAddress();
    // The station's address on the control link as the site sees it coming (dotted IPv4), empty
    // without a connection: the address the site reaches this station at. The user-interface
    // thread, while the session is connected.
    std::string GetControlLocalAddress() const;
    std::string GetPtzSpecFileName() const;
    BOOL DownloadPtzSpecFile();
    void DeletePtzSpecFile();
    BOOL DeleteRemoteFile(LPCSTR pszFileName);
    BOOL RequestPtzSpeedInfo(int nCamera, int* pnSpeed1, int* pnSpeed2, int* pnMode)
    {
        return m_fileTransfer.RequestPtzSpeedInfo(nCamera, pnSpeed1, pnSpeed2, pnMode);
    }

    // Control commands. Any thread but the session thread.
    BOOL SendPtzCommand(int nValue, int nCommand, int nCamera)
    {
        return m_commander.SendPtz(nValue, nCommand, nCamera);
    }
    BOOL SendPtzCommandEx(int nCamera, int nCommand, BYTE byValue)
    {
        return m_commander.SendPtzEx(nCamera, nCommand, byValue);
    }
    BOOL SendPtzCommandLong(int nValue, int nCommand, int nCamera)
    {
        return m_commander.SendPtzLong(nValue, nCommand, nCamera);
    }
    BOOL ManualControl(int nState, int nRelay) { return m_commander.ManualControl(nState, nRelay); }
    BOOL RequestControlStatus() { return m_commander.RequestControlStatus(); }
    BOOL RequestPantiltControlStatus(int nCamera)
    {
        return m_commander.RequestPantiltControlStatus(nCamera);
    }
    BOOL RequestPtzStatus2(int nValue) { return m_commander.RequestPtzStatus2(nValue); }
    // The PTZ panel's camera (from 1), told to the site with the same request.
    BOOL SendPtzCameraNumber(int nCamera) { return m_commander.RequestPtzStatus2(nCamera); }
    BOOL SetPtzControlState(int nCamera, BOOL bOn)
    {
        return m_commander.SetPtzPanelState(nCamera, bOn);
    }
    BOOL SendPtzSpeedStep1(int nCamera, BOOL bUp)
    {
        return m_fileTransfer.SpeedStep1(nCamera, bUp);
    }
    BOOL SendPtzSpeedStep2(int nCamera, BOOL bUp)
    {
        return m_fileTransfer.SpeedStep2(nCamera, bUp);
    }

    // Recorded data of the site. Any thread. A search keeps the requester for its life: it
    // outlives the session, whose end fails its requests as a lost link does.
    const std::shared_ptr<CRemoteIndexRequester>& GetIndexRequester() { return m_pIndexRequester; }
    // The site's information ("qsinfo.qif"), which converts the older sites' records. The
    // connecting thread replaces it whole at the end of a connect while the console, the live
    // decode thread and the stream worker read it: a reader keeps the record it is handed, which
    // a later connect never changes. Any thread; never null.
    std::shared_ptr<const CQIFManager> GetIFManager() const;
    void SetIFManager(const CQIFManager& info);

    // A request made for a window that keeps its thread pumping while it waits (the remote
    // setup's): until the matching End, deleting the session ends every reply wait and then waits
    // for the request to return, so it never runs on a deleted session. Begin on the thread that
    // owns the session, before the request starts; End on the thread that made it. Any thread.
    void BeginOutsideRequest();
    void EndOutsideRequest();

    // The site's log options (setup type 45), loaded after login.
    tagLOGOPTION m_LogOptions{};

    // Session thread only.
    void DispatchPacket(const tagPACKET_HEADER& header);
    void DropPayload();
    // Acts on one received packet, taking over its body (part 1 then part 2, made with new[]).
    // The session thread, or the owner of a session whose thread does not run (a tool or test
    // that hands it packets itself).
    void DispatchReceived(const tagPACKET_HEADER& header, BYTE* pBody, int nBodySize);
    // Any thread.
    DWORD GetFirstFrameTick() const { return m_dwFirstFrameTick; }

protected:
    DWORD Run() override;

private:
    HANDLE CreateSessionEvent(int slot);
    // Stores the login reply's model and overlay in this session's slot, under the pool lock.
    void StoreSiteModel();
    // The session thread, or any thread while the session runs no thread.
    bool IsDispatchThread() const;
    void TakeAndDispatch(CSiteLink& link);
    // Closes links and clears the connected state; shared by Disconnect and HandleLinkClosed.
    void CloseSession();
    // Ends the reply waits of the pumping windows' requests and waits until they have returned.
    void WaitForOutsideRequests();
    // The replies of the services; FALSE for a command they do not answer.
    BOOL DispatchServiceReply(const tagPACKET_HEADER& header);
    // Replies 652 and 654: the text with "RESULT" in part 1, their data in part 2.
    void OnResultReply(const tagPACKET_HEADER& header);
    void PostLogRecords(const BYTE* pData, int nSize);
    void PostNotice(UINT nMessage, LPARAM lParam);
    // A notice the site sent unasked (a clock answer with no clock setting waiting, a port
    // change told already) is dropped; the first of a connection is traced.
    void DropUnaskedNotice(int nCommand);
    // Counts one answer to a clock setting; FALSE when none waits for it.
    BOOL TakeWaitingClockSet();
    // Ends every wait for a reply of this connection: its links closed.
    void EndReplyWaits();
    BOOL SendControl(int nCommand, const void* pPart2, int nLength2);
    // Sends a request answered on the result events and waits for the answer.
    BOOL RequestResult(int nCommand, const void* pPart2, int nLength2);
    // Ends every request that waits for a reply (the links closed).
    void CancelServiceWaits();
    // Listening session: one peer's control connection came in.
    void AcceptPeer();
    // Deletes the children whose peer has gone; with bAll, every child.
    void ReleaseChildren(BOOL bAll);

    std::atomic<DWORD> m_dwFirstFrameTick{0};
    // Written by the UI thread when the slots are renumbered, read by the dispatch thread.
    std::atomic<int> m_nSiteIndex{0};
    std::atomic<int> m_nConnectionId{NewConnectionId()};
    static int NewConnectionId();
    std::atomic<int> m_nLoginResult{0};
    CCriticalSection m_csClose;
    int m_bClosed = 0;
    CCriticalSection m_csConnecting;
    int m_bConnecting = 0;
    std::atomic<int> m_bLinkLost{0};
    // Clock settings (793) sent and not answered yet: only their answers reach the operator.
    std::atomic<int> m_nClockSetsWaiting{0};
    // A port change (810) asks the operator to connect again: told once per connection.
    std::atomic<int> m_bPortChangeTold{0};
    std::atomic<int> m_bUnaskedNoticeTraced{0};
    std::atomic<int> m_nLastLoginReply{0};
    // The site's id, version, code, address, information and the working folder: a connect and
    // a login write them on the connecting thread while the session thread and the console read
    // them.
    // A leaf lock.
    mutable CCriticalSection m_csIdentity;
    GUID m_siteId{};
    std::string m_strSiteVersion;
    std::atomic<int> m_bNewIndexProtocol{0};
    CSiteLogin m_login;
    HWND m_hNotifyWnd = nullptr;
    std::string m_strSiteCode;    // under m_csIdentity
    std::string m_strSiteAddress; // under m_csIdentity
    int m_nEvents = 0;
    CFrameQueue m_ownFrameQueue;
    CFrameQueue* m_pFrameQueue = nullptr;
    CSiteLink m_videoLink;
    CSiteLink m_controlLink;
    std::atomic<int> m_bConnected{0};
    CCriticalSection m_csPacket;
    BYTE* m_pPayload = nullptr;
    int m_nPayloadSize = 0;
    std::atomic<int> m_bClient{0};
    tagPACKET_HEADER m_header{};
    HANDLE m_ahEvents[EV_SLOTS] = {};
    std::string m_strWorkingFolder; // under m_csIdentity

    SetupManager m_setupManager;
    CSiteFileTransfer m_fileTransfer;
    CSiteCommander m_commander;
    const std::shared_ptr<CRemoteIndexRequester> m_pIndexRequester =
        std::make_shared<CRemoteIndexRequester>();
    std::shared_ptr<const CQIFManager> m_pSiteInformation; // under m_csIdentity
    // Replies of the services, under m_csResult.
    CCriticalSection m_csResult;
    HANDLE m_hResultSuccess; // manual-reset
    HANDLE m_hResultFailure; // manual-reset
    std::vector<BYTE> m_resultData;
    // Requests of pumping windows still running, under m_csOutside; m_hOutsideIdle is set (a
    // manual-reset event) while there are none.
    CCriticalSection m_csOutside;
    int m_nOutsideRequests = 0;
    HANDLE m_hOutsideIdle;
    std::string m_strReplyText;
    int32_t m_nBackupSize = 0;
    BYTE m_abyCapability[84] = {};
    SYSTEMTIME m_stSiteTime{};
    BOOL m_bSiteTimeReceived = FALSE;
    std::atomic<HWND> m_hLogWindow{nullptr};
    std::atomic<DWORD> m_dwLiveCameraMask{0};
    CVideoStreamWorker m_streamWorker{this};

    // Listen mode.
    CBoxSearchResponder m_responder;
    CServiceManager* m_pMaster = nullptr;
    // The console's connect gate, taken at Connect (null: none, packets go on at once); the
    // session thread waits on it before a console connection's video packets.
    std::atomic<const CConnectGate*> m_pConnectGate{nullptr};
    std::atomic<int> m_bMaster{0};
    std::unique_ptr<CNowScreenController> m_pNowScreenController;
    CCriticalSection m_csChildren;
    CServiceManager* m_apChildren[MAX_CHILDREN] = {};
    int m_nChildren = 0;
    std::string m_strDataFolder;
    std::vector<std::string> m_allowedPeers;
};
