// The main console as the site sessions see it: the queue of closed sessions, the per-slot alive
// times, the packet event and the connect-done flag. The console's windows, commands and
// painting are built on top of this class.
#pragma once

#include "win/Win32.h"

#include <atomic>
#include <ctime>

class CMainDlg
{
public:
    static constexpr int MAX_SITES = 36;

    CMainDlg();
    CMainDlg(const CMainDlg&) = delete;
    CMainDlg& operator=(const CMainDlg&) = delete;
    virtual ~CMainDlg();

    HWND GetSafeHwnd() const { return m_hWnd; }

    // Session threads: adds the id to the closed-session queue; returns the count before.
    int QueueClosedSession(int nConnectionId);
    // User-interface thread: takes the first queued id; returns the count before (0: none).
    int TakeClosedSession(int* pnConnectionId);

    HWND m_hWnd = nullptr;
    // Set to 1 at the end of every connect procedure; the session threads hand over video-link
    // packets only once it is set.
    std::atomic<int> m_bConnectDone{0};
    // Manual-reset; set by the receive threads when a packet is complete.
    HANDLE m_hPacketEvent;
    // Per slot: the time (whole seconds) data last came from the site.
    std::atomic<time_t> m_aLastAlive[MAX_SITES] = {};

private:
    CRITICAL_SECTION m_csClosedSessions;
    int m_anClosedSessions[MAX_SITES];
    int m_nClosedSessions = 0;
};

// The main console, for the sessions and their threads.
extern CMainDlg* g_pMainDlgLink;
