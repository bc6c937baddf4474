// The relay buttons and sensor indicators of the current site: a press switches the relay at
// the site, the site's reports set the buttons and light the indicators.
#include "shell/MainDlg.h"

#include "afx/SingleLock.h"
#include "session/CommDrv.h"
#include "session/CommM.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "live/SkinButton.h"

// The mode decides which connection object is asked. A missing object counts as a link that is
// down, so callers need no null check of their own.
BOOL CMainDlg::IsSiteLinkUp()
{
    return g_bLanMode ? (g_pServiceManager && g_pServiceManager->IsConnected())
                      : (g_pCommDrv && g_pCommDrv->IsConnected());
}

// A request to show is turned into a hide while the status bar is off or the link is down.
// Otherwise a site with 8 cameras shows relay buttons 0 to 7 and hides the rest. Without a site
// context both counts are 0 and all the buttons are hidden.
void CMainDlg::ShowRelayAndSensorButtons(int nCmdShow)
{
    if (nCmdShow != SW_HIDE && (!m_clientConfig.GetStatusBar() || !IsSiteLinkUp()))
        nCmdShow = SW_HIDE;
    const int relays = g_pSiteContext ? g_pSiteContext->GetCameraCount() : 0;
    const int sensors = g_pSiteContext ? g_pSiteContext->GetModelChannelCount() : 0;
    for (int n = 0; n < RELAYS; ++n)
        if (CSkinButton* relay = ConsoleButton(IDC_RELAY_BUTTON_FIRST + UINT(n)))
            relay->ShowWindow(n < relays ? nCmdShow : SW_HIDE);
    for (int n = 0; n < SENSORS; ++n)
        if (CSkinButton* indicator = ConsoleButton(IDC_SENSOR_INDICATOR_FIRST + UINT(n)))
            indicator->ShowWindow(n < sensors ? nCmdShow : SW_HIDE);
}

void CMainDlg::OnRelayButton(UINT nID)
{
    if (nID < IDC_RELAY_BUTTON_FIRST || nID >= IDC_RELAY_BUTTON_FIRST + UINT(RELAYS))
        return;
    // Relay numbers sent to the site start at 1, while E-map reports and mask bits start at 0,
    // hence the relay - 1 below.
    const int relay = int(nID - IDC_RELAY_BUTTON_FIRST) + 1;
    CSkinButton* button = ConsoleButton(nID);
    if (!button)
        return;
    if (!g_pSiteContext || !g_pSiteContext->IsControlOutputLoaded())
    {
        button->SetCheck(FALSE);
        ReportEMapControl(relay - 1, FALSE, "");
        return;
    }
    // The button already shows the state the press asks for, so !state is the one to go back to if
    // sending fails.
    const BOOL state = button->GetCheck() ? TRUE : FALSE;
    BOOL sent = FALSE;
    // The two sessions take relay and state in opposite order. A missing session leaves sent FALSE
    // and is handled as a failed send.
    if (g_bLanMode)
        sent = g_pServiceManager && g_pServiceManager->ManualControl(state, relay);
    else
        sent = g_pCommM && g_pCommM->ManualControl(relay, state);
    if (!sent)
    {
        // The relay stays as the site has it: the button and the mask keep the old state.
        button->SetCheck(!state);
        ReportEMapControl(relay - 1, !state, "");
        return;
    }
    // The lock keeps this read and write of the mask from interleaving with a site report. Relay 3
    // is bit 4: switched on, a mask of 1 becomes 5; switched off, 5 becomes 1.
    CSingleLock relayLock(&m_csRelayStatus, TRUE);
    const DWORD bit = 1u << (relay - 1);
    g_pSiteContext->m_dwRelayStates =
        state ? g_pSiteContext->m_dwRelayStates | bit : g_pSiteContext->m_dwRelayStates & ~bit;
}

void CMainDlg::OnRelayStatus(DWORD dwMask, const CString& strSiteCode)
{
    if (IsCurrentSiteCode(strSiteCode))
    {
        CSingleLock relayLock(&m_csRelayStatus, TRUE);
        // Dropped until the site's control outputs are known.
        if (!g_pSiteContext || !g_pSiteContext->IsControlOutputLoaded())
            return;
        g_pSiteContext->m_dwRelayStates = dwMask;
        if (m_hWnd)
        {
            // The buttons are set later by OnReportTimer. Restarting the timer lets reports in
            // quick succession share one refresh, which shows the latest mask.
            KillTimer(TIMER_RELAY_STATUS);
            SetTimer(TIMER_RELAY_STATUS, 1, nullptr);
        }
        return;
    }
    // Another site's report has no buttons to set here: its mask is kept in each slot with that
    // code, and the E-maps are told directly.
    for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
        if (g_apServiceManager[slot] && g_apSiteContext[slot] &&
            strSiteCode == g_apServiceManager[slot]->GetSiteCode().c_str())
            g_apSiteContext[slot]->m_dwRelayStates = dwMask;
    for (int n = 0; n < RELAYS; ++n)
        ReportEMapControl(n, (dwMask >> n) & 1, strSiteCode);
}

void CMainDlg::OnSiteSensorAlarm(int nSensor, const CString& strSiteCode)
{
    // The sensor number comes from the site: only the console's 16 indicators exist.
    if (nSensor < 0 || nSensor >= SENSORS || !m_hWnd)
        return;
    if (IsCurrentSiteCode(strSiteCode))
    {
        if (CSkinButton* indicator = ConsoleButton(IDC_SENSOR_INDICATOR_FIRST + UINT(nSensor)))
            indicator->SetCheck(TRUE);
        // Setting the same timer again restarts its time, so a repeated alarm keeps the indicator
        // lit longer.
        SetTimer(TIMER_SENSOR_FIRST + UINT_PTR(nSensor), SENSOR_LIGHT_MS, nullptr);
    }
    // Every site's alarm blinks and sounds on the E-maps.
    ReportEMapSensor(nSensor, TRUE, strSiteCode);
}

// Returns TRUE for the relay and sensor timers handled here, FALSE for any other id.
BOOL CMainDlg::OnReportTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_RELAY_STATUS)
    {
        CSingleLock relayLock(&m_csRelayStatus, TRUE);
        const int count = g_pSiteContext ? g_pSiteContext->GetCameraCount() : 0;
        const DWORD mask = g_pSiteContext ? g_pSiteContext->m_dwRelayStates : 0;
        for (int n = 0; n < count && n < RELAYS; ++n)
        {
            if (CSkinButton* relay = ConsoleButton(IDC_RELAY_BUTTON_FIRST + UINT(n)))
                relay->SetCheck((mask >> n) & 1);
            ReportEMapControl(n, (mask >> n) & 1, "");
        }
        // Windows timers repeat until killed, so this makes the refresh run once per request.
        KillTimer(TIMER_RELAY_STATUS);
        return TRUE;
    }
    if (nIDEvent >= TIMER_SENSOR_FIRST && nIDEvent < TIMER_SENSOR_FIRST + SENSORS)
    {
        KillTimer(nIDEvent);
        // The timer's offset from the first id is the sensor number, as OnSiteSensorAlarm set it.
        const int sensor = int(nIDEvent - TIMER_SENSOR_FIRST);
        if (CSkinButton* indicator = ConsoleButton(IDC_SENSOR_INDICATOR_FIRST + UINT(sensor)))
            indicator->SetCheck(FALSE);
        ReportEMapSensor(sensor, FALSE, "");
        return TRUE;
    }
    return FALSE;
}
