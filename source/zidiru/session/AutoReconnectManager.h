// Automatic reconnection. The list queue, mirrored in the list file, holds every site to be
// reconnected with its retry count and live-view state; the retry queue holds the sites waiting
// for their next attempt. The worker reconnects the listed sites once when it starts, then
// serves the retry queue. Everything that touches the session pool or the console runs on the
// user-interface thread: Start makes a message window there, and the worker sends it the site
// to reconnect (ReconnectSite) and the alive check, and waits for the answer.
//
// A queue holds at most 16 sites. A site that does not fit is reported on the error stream and
// by the result of AddSite or ScheduleRetry; it is never dropped without a word.
#pragma once

#include "afx/CriticalSection.h"
#include "session/NetQueu.h"
#include "session/SiteInfo.h"
#include "session/WorkerThread.h"
#include "win/Win32.h"

#include <string>

#pragma pack(push, 1)
struct tagRECONNECTSITE
{
    int32_t nRetryCount;      // failed attempts since the site was listed
    SYSTEMTIME stNextAttempt; // local time
    tagSITEINFO site;
    DWORD dwLiveCameraMask; // bit n: camera n was shown live
    BYTE bLiveView;         // 1: the live view was on
    BYTE abReserved[63];
};
#pragma pack(pop)
static_assert(sizeof(tagRECONNECTSITE) == 180);
static_assert(offsetof(tagRECONNECTSITE, site) == 20);
static_assert(offsetof(tagRECONNECTSITE, dwLiveCameraMask) == 112);
static_assert(offsetof(tagRECONNECTSITE, bLiveView) == 116);

// Sent by the reconnect worker to the manager's window: lParam = the tagRECONNECTSITE to
// reconnect; the result is that of CAutoReconnectManager::ReconnectSite.
constexpr UINT WM_AUTO_RECONNECT_SITE = 0x2B10;
// Sent by the worker after each pass: the console's CheckSitesAlive.
constexpr UINT WM_AUTO_RECONNECT_CHECK = 0x2B11;

class CAutoReconnectManager : public CWorkerThread
{
public:
    enum
    {
        STATE_RUNNING = 0,
        STATE_ENDED = 1,
        STATE_START = 2,
        STATE_STOP = 3,
        STATE_BUILT = 4
    };
    static constexpr int ENTRY_SIZE = sizeof(tagRECONNECTSITE);
    // Entries written by older versions end after the site record.
    static constexpr int OLD_ENTRY_SIZE = 112;
    static constexpr DWORD RETRY_DELAY_SECONDS = 30;
    static constexpr DWORD POLL_INTERVAL = 5000;

    CAutoReconnectManager();
    ~CAutoReconnectManager() override;

    int LoadOptions(const std::string& optionsPath, const std::string& listPath);
    int SaveOptions(const std::string& path);
    void SetOptions(int bUse, int nRetries);
    BOOL IsEnabled() const { return m_bUse; }
    int GetRetryCount() const { return m_nRetries; }

    // User-interface thread.
    int Start();
    // User-interface thread: asks the worker to end and waits for it, answering its messages.
    // Safe at any moment after Start, also before the worker has begun.
    void Stop();
    BOOL IsRunning();

    // The list operations below run on either thread; each search and change of the list, with
    // the save of the list file, is one step that the other thread cannot split.
    int AddSite(const tagRECONNECTSITE* pEntry, int nRetryCount);
    int ScheduleRetry(const tagRECONNECTSITE* pEntry, int bSetTime);
    int RemoveSite(const char* pszSiteCode);
    int TakeEntry(tagRECONNECTSITE* pEntry, const char* pszSiteCode);
    int ReplaceEntry(const tagRECONNECTSITE* pEntry, const char* pszSiteCode);
    int SetSiteCameraMask(const char* pszSiteCode, DWORD dwMask);
    int PopSite(tagRECONNECTSITE* pEntry);
    int Clear();
    // Runs on the user-interface thread (the handler of WM_AUTO_RECONNECT_SITE).
    int ReconnectSite(tagRECONNECTSITE* pEntry);

    int GetListCount() { return m_listQueue.GetCount(); }
    int GetRetryQueueCount() { return m_retryQueue.GetCount(); }

    // The clock of the next-attempt times, and the worker's wait between passes over the retry
    // queue: tests run the 30 s retries on their own clock and a short wait.
    typedef void (*PFN_GETLOCALTIME)(LPSYSTEMTIME);
    void SetClock(PFN_GETLOCALTIME pfnGetLocalTime) { m_pfnGetLocalTime = pfnGetLocalTime; }
    void SetPollInterval(DWORD dwMilliseconds) { m_dwPollInterval = dwMilliseconds; }

protected:
    void Run(LPVOID pParam) override;

private:
    int GetState();
    void SetState(int nState);
    int SaveList();
    void ConvertOldEntries();
    // Pops every held entry once, hands the one with the code to `act` and pushes the others
    // back; false when no entry had the code. Called under the list lock.
    template <typename Act> bool FindSite(const char* pszSiteCode, Act act);
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Asks the user-interface thread to reconnect; -1 when there is no window to ask.
    int RequestReconnect(tagRECONNECTSITE& entry);
    void RequestAliveCheck();
    // TRUE while the console is in search mode or its local setup is open.
    BOOL IsConsoleBusy();
    void TraceFull(const char* queue, const tagRECONNECTSITE& entry);

    HWND m_hWnd = nullptr;
    CNetQueu m_listQueue;
    CNetQueu m_retryQueue;
    CCriticalSection m_csState;
    int m_nState = STATE_BUILT;
    // Held over each search or change of the list queue together with the save of the list
    // file: both threads change the list, and a search pops and pushes entries one by one.
    CCriticalSection m_csList;
    std::string m_strOptionsPath;
    std::string m_strListPath;
    int m_bUse = 0;
    int m_nRetries = 1;
    PFN_GETLOCALTIME m_pfnGetLocalTime = GetLocalTime;
    DWORD m_dwPollInterval = POLL_INTERVAL;
};

// The site code of an entry; empty when the field holds no NUL (an impossible code).
std::string ReconnectSiteCode(const tagRECONNECTSITE& entry);
