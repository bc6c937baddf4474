// "Connecting SITE - LAN": the modal dialog of every connect to a site. It shows the site, counts
// the seconds of the attempt on a 180-step meter and runs the connect on a worker thread: open the
// session of the current slot, log in, fetch the setup records and files. It ends with an end
// code that tells the caller what happened. The worker never touches the dialog's windows: it
// posts its requests to the dialog, which acts on them on the user-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "sites/TextProgressCtrl.h"

#include <atomic>
#include <mutex>
#include <thread>

class CConnectConsole;
class CServiceManager;
class CSiteContext;

class CConnectingLanDlg : public CDialog
{
public:
    enum
    {
        IDD = 136,
        IDC_SITE_TEXT = 1029,
        IDC_METER_PLACE = 1074,
        IDC_METER = 101,
    };
    // End codes.
    static constexpr int END_CONNECTED = 0;
    static constexpr int END_FAILED = -2;    // no session, or the attempt's time ran out
    static constexpr int END_REFUSED = -3;   // the site refused the login
    static constexpr int END_CANCELLED = -4; // the operator pressed Cancel
    static constexpr int END_NO_SETUP = -5;  // a setup record or the site information is missing
    // The meter counts the seconds of the attempt up to this.
    static constexpr int METER_SECONDS = 180;
    // Timers: start the worker, count a second, close, abandon the attempt.
    static constexpr UINT_PTR TIMER_START = 1;
    static constexpr UINT_PTR TIMER_METER = 2;
    static constexpr UINT_PTR TIMER_CLOSE = 4;
    static constexpr UINT_PTR TIMER_ABANDON = 1099;
    static constexpr UINT TICK_MS = 1000;
    // How long an attempt may take (180 s); tests shorten it. Any thread.
    static void SetAttemptTimeout(UINT nMilliseconds);
    static UINT GetAttemptTimeout();
    // The period of the timers: the pause before the attempt starts and after it ends, and the
    // meter's count (TICK_MS); tests shorten it. Any thread.
    static void SetTickMs(UINT nMilliseconds);
    static UINT GetTickMs();

    explicit CConnectingLanDlg(CWnd* pParent);
    ~CConnectingLanDlg() override;

    // User-interface thread, before DoModal.
    void SetSiteCode(LPCTSTR lpszCode) { m_strCode = lpszCode; }
    void SetPassword(LPCTSTR lpszPassword) { m_strPassword = lpszPassword; }
    void SetSiteName(LPCTSTR lpszName) { m_strName = lpszName; }
    void SetSiteAddress(LPCTSTR lpszAddress) { m_strAddress = lpszAddress; }
    void SetControlPort(int nPort) { m_nControlPort = nPort; }
    void SetVideoPort(int nPort) { m_nVideoPort = nPort; }
    // The console the attempt serves (its controller, its caption, its connect state).
    void SetConsole(CConnectConsole* pConsole) { m_pConsole = pConsole; }
    CString GetSiteCode() const { return m_strCode; }
    CString GetSiteName() const { return m_strName; }
    CString GetSiteAddress() const { return m_strAddress; }
    int GetControlPort() const { return m_nControlPort; }
    int GetVideoPort() const { return m_nVideoPort; }
    int GetEndCode() const { return m_nEndCode; }

    // IDOK only for end code 0. Returns once the worker has ended too (the messages keep
    // flowing meanwhile), so the caller may release the slot it connected; an attempt that
    // failed leaves no session open.
    INT_PTR DoModal() override;
    // User-interface thread: keeps the first end code and closes the dialog a second later.
    void EndWithCode(int nCode);
    // Cancel and the time-out: stops the attempt.
    void AbortConnect();
    // The time-out's failure: stops the attempt, says it failed (unless the automatic
    // reconnection runs) and ends with END_FAILED.
    void FailAttempt();

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    BOOL DestroyWindow() override;

    // The worker's entry and its work once the session is open (0 or a negative end code).
    static int ConnectThreadProc(CConnectingLanDlg* pDialog);
    int OnConnected();

protected:
    void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnWorkerRequest(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // What the worker asks of the dialog (wParam of the posted message).
    enum Request : WPARAM
    {
        REQ_ENABLE_CANCEL,  // lParam: enable
        REQ_METER_TEXT,     // lParam: index of the text
        REQ_STOP_TIMERS,    // abandon and meter timers
        REQ_LOGGED_IN,      // the abandon timer only: the site took the login
        REQ_STOP_METER,     // the meter timer only
        REQ_FAILED_AT_ONCE, // the time-out path now
        REQ_LINK_LOST,      // the time-out's failure now, whatever step the attempt is at
        REQ_REFUSED,        // lParam: index of the reason, -1 for none
        REQ_NO_SETUP,       // lParam: index of what could not be fetched (a record is told)
        REQ_WEB_START_SITE, // a web start connected: its site becomes the slot's record
        REQ_END,            // lParam: the end code
    };
    // Worker: the step that failed ends the attempt; a closed link fails it as the time-out
    // does, anything else as a missing record (`lWhat`: what could not be fetched).
    int FailStep(LPARAM lWhat);
    void StartConnectThread();
    // User-interface thread: the connected slot's site record takes the dialog's site.
    void StoreWebStartSite();
    // The context of the attempt's session's slot (null when it holds none). Any thread.
    CSiteContext* SessionContext() const;
    void StartMeter();
    // Worker: hands a request to the dialog while its window exists.
    void Post(Request request, LPARAM lParam = 0);
    void SetMeter(int nPosition, const CString& strText);
    void EnableCancel(BOOL bEnable);
    // Worker: the attempt ended on the user-interface side (Cancel or time-out).
    bool Abandoned() const { return m_bAbandoned.load(); }

    CString m_strCode;
    CString m_strPassword;
    CString m_strName;
    CString m_strAddress;
    CConnectConsole* m_pConsole = nullptr;
    // A web start: the site record of the slot takes the dialog's site.
    bool m_bWebStart = false;
    int m_nControlPort = 0;
    int m_nVideoPort = 0;
    int m_nElapsed = 0;
    int m_nEndCode = 0;
    bool m_bEndSet = false;
    CTextProgressCtrl m_meter;
    // The session the attempt connects: the current slot's when the dialog started.
    CServiceManager* m_pSession = nullptr;
    std::thread m_worker;
    HANDLE m_hWorkerDone = nullptr;
    std::atomic<bool> m_bAbandoned{false};
    // The site took the login: from here on the attempt no longer times out (the downloads
    // have their own time-outs).
    std::atomic<bool> m_bLoggedIn{false};
    // The window the worker posts to, null once it is gone; under m_targetLock.
    std::mutex m_targetLock;
    HWND m_hTarget = nullptr;
};
