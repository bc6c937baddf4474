// The live stream of one site session: the session thread hands it every live frame (103) and
// every camera-picture reply (107); it puts the frames into the live frame queue, pauses the
// streams when the queue fills up and wakes the live decode thread through the station-wide
// g_evStreamStarted itself, with no thread between. Its own thread then only waits for the end.
// A session that serves a peer runs it as a sender instead: the peer's start, stop and picture
// requests (100, 101, 105) register it at the now-screen controller, and its thread sends the
// current pictures of the requested cameras as live frames (103).
#pragma once

#include "afx/CriticalSection.h"
#include "qdb/ControllerNowScreenWrite2.h"
#include "session/FrameQueue.h"
#include "protocol/KeyValueText.h"
#include "tools/QThread.h"
#include "win/Win32.h"

#include <atomic>
#include <string>
#include <vector>

class CNowScreenController;
class CServiceManager;
class CSiteLink;

// Station-wide, auto-reset: set whenever any session queued live frames.
extern HANDLE g_evStreamStarted;
// The live frame queue of all sessions, taken by the live decode thread.
extern CFrameQueue g_LiveFrameQueue;

class CVideoStreamWorker : public CQThread
{
public:
    enum
    {
        MODE_NONE = -1,
        MODE_SENDER = 0,
        MODE_RELAY = 1
    };
    // A put that leaves this many frames queued pauses the live streams.
    static constexpr int PAUSE_QUEUED = 100;
    static constexpr int SENDER_CAMERAS = 32;
    // How long a peer's picture request waits for the camera's next now-screen picture; a
    // protocol wait, so tests can shorten it.
    static constexpr DWORD PICTURE_WAIT_MS = 100;
    // The now-screen store, as the recorded-data library sizes it: frames gathered in memory up
    // to 300 KB before a write, box files of 5 MB, the newest 100 boxes kept (300 on the system
    // drive).
    static constexpr DWORD NOW_SCREEN_BUFFER_SIZE = 307200;
    static constexpr DWORD NOW_SCREEN_BOX_SIZE = 5242880;
    static constexpr int NOW_SCREEN_BOXES = 100;
    static constexpr int NOW_SCREEN_BOXES_SYSTEM_DRIVE = 300;

    explicit CVideoStreamWorker(CServiceManager* pSession);
    ~CVideoStreamWorker() override;

    BOOL StartRelay(int nMode, CSiteLink* pLink, CFrameQueue* pQueue, LPARAM lOwner);
    // Any thread: asks the run to end; a stopper given while it runs is set at its end in place
    // of the usual end notice.
    void Stop(HANDLE hStopper = nullptr);

    // Serves a peer: creates the start event and the camera events and starts the thread, which
    // also ends when hExit is set. FALSE without a controller or link, or when the thread fails.
    BOOL StartSender(int nMode, HANDLE hExit, CNowScreenController* pController, CSiteLink* pLink);
    // Session thread, sender mode: the peer's requests (part 1 and part 2 lengths, body).
    void OnStartRequest(int nLength1, int nLength2, const BYTE* pBody);
    void OnStopRequest();
    void OnImageRequest(int nLength1, int nLength2, const BYTE* pBody);
    BOOL IsSender() const { return m_nMode == MODE_SENDER; }
    DWORD GetRequestedMask() const { return m_dwRequestMask; }
    BOOL IsSending() const { return !m_bNotSending; }

    // Session thread: one live frame packet (part 2 is the frame). The body is a new[] block;
    // when the frame goes on to the queue as it is, the queue takes the block over and *ppBody
    // becomes null.
    void OnFrame(int nCommand, int nLength1, int nLength2, BYTE** ppBody, int nSiteSlot);

    void SetStreamStopped() { m_bStreamStopped = 1; }
    void ClearStreamStopped() { m_bStreamStopped = 0; }
    BOOL IsStreamStopped() const { return m_bStreamStopped; }

    // Asks the site for one camera's picture (105) and waits for it; the block (delete[]) or
    // null after the wait.
    BYTE* RequestCameraImage(int nCamera, int* pnLength);
    void OnCameraImage(const BYTE* pData, int nLength);
    void OnNoCameraImage();

    void SetSiteInfo(const GUID& siteId, const std::string& text);

    // Folder of a site's now-screen data on a drive: "X:\qdb\NOWSCREEN\<site id>".
    static std::string NowScreenFolder(char cDrive, const GUID& siteId);
    // Stores the live frames that follow in the site's now-screen folder on the save drive.
    void OpenNowScreenStore();
    void CloseNowScreenStore();
    BOOL IsNowScreenStoreOpen() const { return m_bNowScreenOpen; }

protected:
    DWORD Run() override;

private:
    // Starts the worker's thread; FALSE (and ended) when it cannot be made.
    BOOL StartThread();
    void RunSender();
    // Sends the pictures of the requested cameras while sending; returns on a stop or the exit.
    void SendPictures();
    void SendCameraPicture(int nCamera);
    void Unregister();

    HANDLE m_hImageEvent;
    std::string m_strSite;
    GUID m_siteId{};
    CServiceManager* m_pSession;
    std::atomic<int> m_bStreamStopped{0};
    std::atomic<int> m_bNowScreenOpen{0};
    CControllerNowScreenWrite2 m_nowScreenWriter;
    // The picture reply, under m_csImage.
    CCriticalSection m_csImage;
    int m_bImageReceived = 0;
    BYTE* m_pImage = nullptr;
    int m_nImageLength = 0;
    CFrameQueue* m_pFrameQueue = nullptr;
    int m_nMode = MODE_NONE;
    CSiteLink* m_pLink = nullptr;
    HANDLE m_hEnded;           // manual-reset
    HANDLE m_hStart = nullptr; // sender mode: auto-reset
    HANDLE m_hExit = nullptr;  // manual-reset
    LPARAM m_lOwner = 0;

    // Sender mode.
    CNowScreenController* m_pNowScreen = nullptr;
    HANDLE m_hSenderExit = nullptr; // the session's; not closed here
    std::atomic<DWORD> m_dwRequestMask{0};
    std::vector<BYTE> m_extraBlock;
    CKeyValueText m_requestText;
    HANDLE m_ahCameraEvents[SENDER_CAMERAS] = {}; // auto-reset
    HANDLE m_hStopSending;                        // manual-reset
    HANDLE m_hSendDone;                           // manual-reset: a frame is written
    // A picture request's own registration, so it never takes the stream's place or events.
    HANDLE m_hImageCamera; // auto-reset
    std::atomic<int> m_bNotSending{1};
    int m_bRegistered = 0;                     // session thread only
    DWORD m_adwLastValue[SENDER_CAMERAS] = {}; // per camera: the value of the picture last sent
    CCriticalSection m_csValues;
};
