// The live stream of one site session: the session thread hands it every live frame (103) and
// every camera-picture reply (107); it puts the frames into the live frame queue, pauses the
// streams when the queue fills up and wakes the live decode thread. Its own thread only turns
// its start event into the station-wide g_evStreamStarted.
#pragma once

#include "qdb/ControllerNowScreenWrite2.h"
#include "session/FrameQueue.h"
#include "tools/QThread.h"
#include "win/Win32.h"

#include <atomic>
#include <string>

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

    explicit CVideoStreamWorker(CServiceManager* pSession);
    ~CVideoStreamWorker() override;

    BOOL StartRelay(int nMode, CSiteLink* pLink, CFrameQueue* pQueue, LPARAM lOwner);
    void Stop(HANDLE hStopper = nullptr);

    // Session thread: one live frame packet (part 2 is the frame).
    void OnFrame(int nCommand, int nLength1, int nLength2, const BYTE* pBody, int nSiteSlot);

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
    HANDLE m_hImageEvent;
    std::string m_strSite;
    GUID m_siteId{};
    CServiceManager* m_pSession;
    std::atomic<int> m_bStreamStopped{0};
    std::atomic<int> m_bNowScreenOpen{0};
    CControllerNowScreenWrite2 m_nowScreenWriter;
    // The picture reply, under m_csImage.
    CRITICAL_SECTION m_csImage;
    int m_bImageReceived = 0;
    BYTE* m_pImage = nullptr;
    int m_nImageLength = 0;
    std::atomic<int> m_bStopper{0};
    std::atomic<HANDLE> m_hStopperGiven{nullptr}; // the caller's; set when the run ends
    CFrameQueue* m_pFrameQueue = nullptr;
    int m_nMode = MODE_NONE;
    CSiteLink* m_pLink = nullptr;
    HANDLE m_hEnded;           // manual-reset
    HANDLE m_hStart = nullptr; // manual-reset
    HANDLE m_hExit = nullptr;  // manual-reset
    LPARAM m_lOwner = 0;
};
