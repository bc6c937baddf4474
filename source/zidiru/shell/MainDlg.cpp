/*
 * Gives the console its base behaviour: a message window, small per-slot tables and the handling
 * of what the sites report. Reports from sessions and older links are mostly posted to the window
 * as a slot number and a packed value, so the reporting thread does not wait for the console.
 * OnSiteReport turns the slot back into a site code and calls the handler for the message. Texts
 * for the operator wait in m_siteNotices until no connect is running. Destroying the console
 * registered in g_pMainDlg also ends the process.
 */
#include "shell/MainDlg.h"

#include "ctrl/ProcessManager.h"
#include "ctrl/QAnimateCtrl.h"

#include "playthreads/PlayThreadZidiruRemote.h"
#include "search/SearchDlg.h"
#include "afx/SingleLock.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "shell/ConsoleTitleFile.h"
#include "shell/MainApp.h"
#include "shell/OemProfile.h"
#include "session/SessionMessages.h"
#include "lang/LangManager.h"
#include "shell/OemProfile.h"
#include "live/SkinButton.h"
#include "win/Path.h"
#include "wmm/PlaySound.h"
#include "afx/CommCtrl.h"
#include "session/OlderSiteConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/LanMode.h"
#include "session/WaitWithMessagePump.h"
#include "sites/SiteConnector.h"
#include "sites/SiteFiles.h"
#include "live/PosShowNotifier.h"
#include "live/VideoViewDlg.h"
#include "live/WaveOut.h"
#include "shell/EMapSetupDlg.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

CMainDlg* g_pMainDlg = nullptr;
CMainDlg* g_pMainDlgUi = nullptr;

namespace
{
const char kConsoleClass[] = "NorvaleMainConsole";

LRESULT CALLBACK ConsoleWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The pointer is null until CreateConsoleWindow has stored it, so messages sent while the
    // window is being created go to DefWindowProc.
    auto* pConsole = reinterpret_cast<CMainDlg*>(GetWindowLongPtr(hWnd, GWLP_USERDATA));
    if (pConsole)
        switch (msg)
        {
            case WM_SITE_SESSION_CLOSED:
                return pConsole->OnSiteDisconnected(wParam, lParam);
            case WM_SITE_ALIVE:
                return pConsole->OnSiteAlive(wParam, lParam);
            case CPosShowNotifier::WM_POS_SHOW_REQUEST:
                return pConsole->OnPosShowRequest(wParam, lParam);
            case WM_TERMINATE_REQUEST:
                pConsole->OnTerminateRequest();
                return 0;
            case WM_SELECT_CAMERA_TILE:
                return pConsole->OnLiveStreamNotice(wParam, lParam);
            case WM_TILE_SELECTED:
                return pConsole->OnTileSelect(wParam, lParam);
            case WM_SITE_CONNECTING:
                return pConsole->OnModemLinkEvent(wParam, lParam);
            case WM_COMMAND:
                // Only the control id in the low word is tested, so the command posted by
                // OnSiteDisconnected(const char*) runs the same path as a button click.
                if (LOWORD(wParam) == IDC_DISCONNECT)
                {
                    pConsole->OnDisconnect();
                    return 0;
                }
                if (LOWORD(wParam) == IDC_CURRENT_SCREEN)
                {
                    pConsole->OnCurrentScreen();
                    return 0;
                }
                break;
            default:
                break;
        }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}
} // namespace

CMainDlg::CMainDlg() : CDialog(IDD), m_pProcessManager(std::make_unique<CProcessManager>())
{
    for (int& id : m_anClosedSessions)
        id = -1;
}

CMainDlg::~CMainDlg()
{
    // The program the console started talks to a site on the console's behalf: it ends with the
    // console, before ExitProgram ends the process and leaves it running on its own.
    StopChildProgram();
    // Released by hand because ExitProgram below does not return, and the member destructors would
    // then not run.
    m_pProcessManager.reset();
    DestroyConsoleWindow();
    // Each global is cleared only when it refers to this console, so destroying one console leaves
    // another's registration in place.
    if (g_pMainDlgUi == this)
        g_pMainDlgUi = nullptr;
    if (g_pRemoteSetupConsole == this)
        g_pRemoteSetupConsole = nullptr;
    if (g_pLogViewConsole == &m_logViewConsole)
        g_pLogViewConsole = nullptr;
    if (g_pOlderSiteConsole == this)
        g_pOlderSiteConsole = nullptr;
    // A console that is not the registered one, such as one built by a tool or test, is destroyed
    // without ending the process.
    if (g_pMainDlg == this)
    {
        g_pMainDlg = nullptr;
        ExitProgram();
    }
}

BOOL CMainDlg::CreateConsoleWindow()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = ConsoleWndProc;
    wc.lpszClassName = kConsoleClass;
    RegisterClass(&wc); // a second registration fails harmlessly
    // A child of HWND_MESSAGE is never shown and gets no broadcasts; it only receives messages, on
    // the thread that created it.
    m_hWnd = ::CreateWindowEx(0, kConsoleClass, "console", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              nullptr, nullptr);
    if (!m_hWnd)
        return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return TRUE;
}

void CMainDlg::DestroyConsoleWindow()
{
    // Destroys only a window whose user data is this object; any other window in m_hWnd is left
    // alone. Clearing the handle makes a second call do nothing.
    if (m_hWnd && ::GetWindowLongPtr(m_hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
    {
        ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
}

LRESULT CMainDlg::OnLiveStreamNotice(WPARAM wParam, LPARAM lParam)
{
    // The slot is the remainder and the camera the quotient: wParam 1203 selects camera 12 of slot
    // 3.
    if (lParam == CAMERA_TILE_PICTURE)
        SelectCameraTile(static_cast<int>(wParam % 100), static_cast<int>(wParam / 100));
    return 0;
}

// Copies one slot's entries to the slot below and leaves the source as it was. To close a gap,
// callers must go upwards and then clear the last slot: with slots 0 to 3 and slot 1 released,
// move 2, move 3, then ClearSlot(3). Slot 0 has nothing below it and is refused.
void CMainDlg::MoveSlotDown(int nFromSlot)
{
    if (nFromSlot <= 0 || nFromSlot >= MAX_SITES)
        return;
    m_adwStreamMask[nFromSlot - 1] = m_adwStreamMask[nFromSlot].load();
    m_aLastAlive[nFromSlot - 1] = m_aLastAlive[nFromSlot].load();
}

void CMainDlg::ClearSlot(int nSlot)
{
    if (nSlot < 0 || nSlot >= MAX_SITES)
        return;
    m_adwStreamMask[nSlot] = 0;
    m_aLastAlive[nSlot] = 0;
}

DWORD CMainDlg::GetLiveCameras(int nSlot) const
{
    return nSlot >= 0 && nSlot < MAX_SITES ? m_adwStreamMask[nSlot].load() : 0;
}

void CMainDlg::SetSiteAlive(int nSlot)
{
    // The first call loads the clock function from the atomic, the second runs it.
    if (nSlot >= 0 && nSlot < MAX_SITES)
        m_aLastAlive[nSlot] = m_pfnAliveClock.load()();
}

void CMainDlg::SignalPacket()
{
    // A Close command that waits for the packet runs now, unless its time has passed.
    if (m_dwCloseWaitEnd.load() == 0)
        return;
    // The exchange lets just one receive thread take the waiting Close, so WM_CLOSE is posted once
    // even when packets complete on several threads together.
    const DWORD dwEnd = m_dwCloseWaitEnd.exchange(0);
    // The signed difference stays right when the tick count wraps: an end of 0x10 and a current
    // tick of 0xFFFFFFF0 give 0x20, so 32 ms are left.
    if (dwEnd != 0 && LONG(dwEnd - ::GetTickCount()) >= 0 && m_hWnd)
        ::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
}

BOOL CMainDlg::TakeNoStartupSite()
{
    // Reads and clears the flag in one step: the first caller gets the value set by "/D", later
    // callers get 0.
    return theApp.m_bNoStartupSite.exchange(0);
}

void CMainDlg::PauseLiveView()
{
    // The controller pauses once: a paused controller ignores the pauses that follow.
    if (!m_liveStreamController.IsStopped())
        m_liveStreamController.Pause(FALSE);
}

BOOL CMainDlg::StoreNowScreenPicture(int nSlot, int nIndex, const std::string& strPath)
{
    // A path the table cannot hold whole would name another file.
    if (nSlot < 0 || nSlot >= MAX_SITES || nIndex < 0 || nIndex >= NOW_SCREEN_PICTURES ||
        strPath.size() >= size_t(NOW_SCREEN_PATH_SIZE))
        return FALSE;
    // The checks above come first, so both rows change or neither does. A picture of slot 2 goes
    // to row 0 and row 3.
    std::snprintf(m_aszNowScreenPaths[0][nIndex], NOW_SCREEN_PATH_SIZE, "%s", strPath.c_str());
    std::snprintf(m_aszNowScreenPaths[nSlot + 1][nIndex], NOW_SCREEN_PATH_SIZE, "%s",
                  strPath.c_str());
    return TRUE;
}

void CMainDlg::UpdateTitle(LPCTSTR lpszText)
{
    CString title = g_pOemProfile ? g_pOemProfile->GetModelName() : CString();
    if (lpszText && *lpszText)
        title += CString(" - ") + lpszText;
    SetWindowText(title);
    WriteConsoleTitleFile(title);
}

namespace
{
// The slot of a site code (the current slot for an empty code), -1 when no session has it.
int SlotOfSiteCode(const char* pszCode)
{
    if (!pszCode || !*pszCode)
        return g_nCurrentSite;
    // g_nLastSite is itself a slot in use, hence the inclusive test; the second bound keeps the
    // index inside the table.
    for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
        if (g_apServiceManager[slot] && g_apServiceManager[slot]->GetSiteCode() == pszCode)
            return slot;
    return -1;
}

CString SiteCodeOfSlot(int nSlot)
{
    if (nSlot < 0 || nSlot >= MAX_SITE_SLOTS || !g_apServiceManager[nSlot])
        return CString();
    return CString(g_apServiceManager[nSlot]->GetSiteCode().c_str());
}

} // namespace

BOOL CMainDlg::IsCurrentSiteCode(const CString& strCode)
{
    // An empty code matches even with no session; any other code needs a current session with the
    // same code.
    return strCode.IsEmpty() ||
           (g_pServiceManager && strCode == g_pServiceManager->GetSiteCode().c_str());
}

CSkinButton* CMainDlg::ConsoleButton(UINT nID)
{
    // FromHandlePermanent creates no temporary wrapper, so the cast sees the control's real class
    // and gives null for a missing or unskinned control.
    CWnd* w = m_hWnd ? CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, int(nID))) : nullptr;
    return dynamic_cast<CSkinButton*>(w);
}

std::string CMainDlg::GetWorkingFolder()
{
    return win::StationRoot();
}

void CMainDlg::OnControlOutputStatus(DWORD dwMask, const char* pszText)
{
    // The text is a site code here. It is resolved before posting, so the message carries a slot
    // and no pointer to the caller's text; an unknown code is dropped.
    const int slot = SlotOfSiteCode(pszText);
    if (slot >= 0 && m_hWnd)
        ::PostMessage(m_hWnd, WM_SITE_RELAY_STATUS, WPARAM(slot), LPARAM(dwMask));
}

void CMainDlg::OnPtzAuxStatus(DWORD dwMask, const char* pszCamera)
{
    // Text without a leading number gives 0, which the range test refuses. Camera 5 with mask 0x03
    // is posted as 0x0503, which OnSiteReport takes apart again.
    const int camera = pszCamera ? std::atoi(pszCamera) : 0;
    if (m_hWnd && camera >= 1 && camera <= 32)
        ::PostMessage(m_hWnd, WM_SITE_PTZ_AUX_STATUS, WPARAM(g_nCurrentSite),
                      LPARAM((dwMask & 0xFF) | DWORD(camera) << 8));
}

void CMainDlg::OnSiteDisconnected(const char* pszMessage)
{
    // The text is queued before the disconnect is posted, so it is kept whatever the disconnect
    // does to the session.
    ShowMessage(pszMessage);
    if (m_hWnd)
        ::PostMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_DISCONNECT, BN_CLICKED), 0);
}

void CMainDlg::PlaySoundAsync(const char* pszPath)
{
    PlaySoundA(pszPath, nullptr, SND_ASYNC);
}

void CMainDlg::ShowMessage(const char* pszText)
{
    // The console keeps the text, not the message: a message the queue refuses loses nothing.
    if (pszText)
        m_siteNotices.Add({CSiteNoticeBoxes::SITE_TEXT, pszText}, m_hWnd, WM_SITE_NOTICES);
}

void CMainDlg::ShowSiteNotices()
{
    // A box inside a connect would hold its dialog until the operator closes the box.
    const BOOL bConnecting = m_bConnecting || g_bConnectDialogIdle == 0;
    // While a connect runs the notices stay queued for a later call. The lambda goes through the
    // virtual ShowSiteNoticeBox, so a derived console can show its own boxes.
    m_siteNotices.ShowWaiting(!bConnecting, [this](const CSiteNoticeBoxes::Notice& notice)
                              { ShowSiteNoticeBox(notice); });
}

void CMainDlg::ShowSiteNoticeBox(const CSiteNoticeBoxes::Notice& notice)
{
    switch (notice.kind)
    {
        case CSiteNoticeBoxes::CLOCK_SET_RESULT:
            AfxMessageBox(notice.text, MB_OK | MB_ICONEXCLAMATION);
            break;
        // Uses MessageBox because AfxMessageBox takes no caption; the temporary caption string
        // lives until the box is closed.
        case CSiteNoticeBoxes::PORT_CHANGED:
            ::MessageBox(nullptr, notice.text,
                         g_pOemProfile ? g_pOemProfile->GetModelName() : CString(), MB_OK);
            break;
        case CSiteNoticeBoxes::SITE_TEXT:
            AfxMessageBox(notice.text, MB_OK);
            break;
    }
}

LRESULT CMainDlg::OnSiteReport(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers get the code because slot numbers shift when a session is released, while a site's
    // code stays with it. A slot without a session gives an empty code.
    const CString code = SiteCodeOfSlot(int(wParam));
    switch (message)
    {
        case WM_SITE_CLOCK_SET_RESULT:
            OnSiteClockSetResult(lParam != 0, code);
            break;
        case WM_SITE_PORT_CHANGED:
            OnSitePortChanged(code);
            break;
        case WM_SITE_RELAY_STATUS:
            OnRelayStatus(DWORD(lParam), code);
            break;
        case WM_SITE_SENSOR_ALARM:
            OnSiteSensorAlarm(int(lParam), code);
            break;
        case WM_SITE_PTZ_AUX_STATUS:
            OnSitePtzAux(int((lParam >> 8) & 0xFF), BYTE(lParam & 0xFF), code);
            break;
        case WM_SITE_NOTICES:
            ShowSiteNotices();
            break;
        default:
            break;
    }
    return 0;
}

void CMainDlg::OnSiteClockSetResult(BOOL bTaken, const CString&)
{
    // The result is queued even though this is already the user-interface thread: during a connect
    // the direct call below shows nothing and the notice waits.
    m_siteNotices.Add({CSiteNoticeBoxes::CLOCK_SET_RESULT,
                       CLangManager::LoadString(bTaken ? "_IDS_SITE_TIME_UPDATE_SUCCESS"
                                                       : "_IDS_SITE_TIME_UPDATE_FAIL_MSG")});
    ShowSiteNotices();
}

void CMainDlg::OnSitePortChanged(const CString&)
{
    m_siteNotices.Add(
        {CSiteNoticeBoxes::PORT_CHANGED, CLangManager::LoadString("_IDS_MSG_ZIDIRU_PORT_CHANGE")});
    ShowSiteNotices();
}

void CMainDlg::OnSitePtzAux(int nCamera, BYTE byMask, const CString& strSiteCode)
{
    if (nCamera >= 1 && nCamera <= 32 && IsCurrentSiteCode(strSiteCode))
    {
        {
            // The inner block releases the pool lock before ShowPtzAuxStatus touches the controls.
            // The status table is indexed by the camera number itself, from 1; without a site
            // context only the panel is updated.
            CSessionPoolLock pool;
            if (g_pSiteContext)
                g_pSiteContext->m_abyPtzAuxStatus[nCamera] = byMask;
        }
        ShowPtzAuxStatus(nCamera, byMask);
    }
}
