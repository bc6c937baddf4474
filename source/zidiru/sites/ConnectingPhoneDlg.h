// CConnectingPhoneDlg: the modal "Connecting SITE" dialog that dials a telephone site through
// dial-up networking, up to three attempts of at most 180 seconds each, with a meter counting the
// seconds of the attempt. IDOK once the dial-up link is up (the site then answers at
// CSiteConnector::DIAL_UP_SITE_ADDRESS), IDCANCEL after Cancel or the third failed attempt.
//
// The dial runs on the user-interface thread and keeps the messages flowing while it waits, so the
// dialog's timers go on counting during it. Only one dial runs at a time: an attempt that times
// out hangs up the dial in progress, and the next attempt starts only once that dial has returned.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "session/SiteInfo.h"
#include "sites/TextProgressCtrl.h"

#include <atomic>
#include <functional>
#include <thread>

class CRasDialer;

// The event a meter worker sets when it ends (auto-reset; made at start-up, kept until the
// program ends). Cancel waits on it.
extern HANDLE g_evPhoneMeterDone;

class CConnectingPhoneDlg : public CDialog
{
public:
    enum
    {
        IDD = 902
    };
    static constexpr UINT IDC_SITE_TEXT = 1029;
    static constexpr UINT IDC_METER_PLACE = 1074;
    static constexpr UINT IDC_METER = 101;
    static constexpr UINT_PTR TIMER_START = 1;
    static constexpr UINT_PTR TIMER_COUNT = 2;
    // The meter worker asks the dialog to show the next second with this message.
    static constexpr UINT WM_PHONE_METER_STEP = WM_APP + 902;

    static constexpr int MAX_ATTEMPTS = 3;
    static constexpr int ATTEMPT_SECONDS = 180;
    static constexpr UINT TICK_MS = 1000;
    // How long Cancel waits for the meter worker to end.
    static constexpr DWORD METER_STOP_WAIT_MS = 10000;
    // The pause between starting the meter worker and the dial, which holds this thread for
    // its first moments: the worker gets going first.
    static constexpr DWORD DIAL_PAUSE_MS = 100;
    // The pause after the last failed attempt before the dialog gives up, so the modem has let
    // go of the line before Cancel hangs up.
    static constexpr DWORD GIVE_UP_PAUSE_MS = 300;

    enum DialState
    {
        DIAL_RUNNING = -1,
        DIAL_FAILED = 0,
        DIAL_CONNECTED = 1
    };

    // The site's address field holds the telephone number (at most 15 characters). The dialler
    // is the connection controller's; both must outlive the dialog. User-interface thread only,
    // as is every other method.
    CConnectingPhoneDlg(CWnd* pParent, tagSITEINFO* pSite, CRasDialer* pDialer);
    ~CConnectingPhoneDlg() override;

    // The period of the timers and of the meter (TICK_MS) and the ticks an attempt may last
    // (ATTEMPT_SECONDS); shorter in tests. Before DoModal.
    void SetTiming(UINT nTickMs, int nAttemptTicks);
    // The same for every dialog made from now on (tests of the callers).
    static void SetDefaultTiming(UINT nTickMs, int nAttemptTicks);
    // How the dialog pauses (DIAL_PAUSE_MS, GIVE_UP_PAUSE_MS); Sleep unless set. Tests see the
    // pauses through it. Before DoModal.
    using Pause = std::function<void(DWORD dwMs)>;
    void SetPause(Pause pause) { m_pause = std::move(pause); }

    int GetFailedAttempts() const { return m_nFailedAttempts; }
    int GetDialState() const { return m_nDialState; }
    int GetElapsed() const { return m_nElapsed; }
    bool IsDialing() const { return m_bDialing; }
    // The number of dials started by this dialog.
    int GetDialCount() const { return m_nDials; }
    const CTextProgressCtrl& GetMeter() const { return m_meter; }

    // One dial of the site's number with the station's dial-up account.
    void DialNow();
    // The meter worker of one attempt: asks the dialog to step the meter every tick until the
    // attempt ends.
    static void MeterThreadProc(CConnectingPhoneDlg* pDlg);
    void EndConnected();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnMeterStep(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void StartAttempt();
    void HandleFailedAttempt();
    void StopMeter(DWORD dwWaitMs);
    CString SiteText() const;

    tagSITEINFO* m_pSite;
    CRasDialer* m_pDialer;
    int m_nFailedAttempts = 0;
    int m_nDialState = DIAL_RUNNING;
    // Read by the meter worker.
    std::atomic<int> m_nElapsed{0};
    CTextProgressCtrl m_meter;
    std::thread m_meterThread;
    std::atomic<bool> m_bMeterRunning{true};
    HANDLE m_hMeterStop = nullptr; // wakes the worker when the attempt ends
    bool m_bActive = true;
    bool m_bDialing = false;
    bool m_bHungUp = false; // the running dial was hung up for its time-out
    int m_nDials = 0;
    UINT m_nTickMs;
    int m_nAttemptTicks;
    Pause m_pause;
};
