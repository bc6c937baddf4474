#include "sites/ConnectingLanDlg.h"

#include "lang/LangManager.h"
#include "session/AutoReconnectManager.h"
#include "session/LanMode.h"
#include "session/ServiceManager.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/VideoStreamWorker.h"
#include "sites/ConnectConsole.h"
#include "sites/SiteConnector.h"
#include "sites/SiteFiles.h"
#include "win/Message.h"
#include "win/Sync.h"

#include <cstring>

namespace
{
constexpr UINT IDC_OK = 1;
constexpr UINT IDC_CANCEL_BUTTON = 2;
// The worker's requests to the dialog.
constexpr UINT WM_CONNECT_WORKER = WM_APP + 0x136;
// The size class of the small files fetched after the login.
constexpr int SMALL_FILE = 0x1000;
// Time-zone block of the site information, and the flag byte in it.
constexpr int TIME_ZONE_SIZE = 16;
constexpr int TIME_ZONE_FLAG = 12;
// Extended styles static edge and client edge; child and visible.
constexpr DWORD METER_EX_STYLE = 0x20200;
constexpr DWORD METER_STYLE = 0x50000000;

std::atomic<UINT> g_nAttemptTimeout{180000};
std::atomic<UINT> g_nTickMs{CConnectingLanDlg::TICK_MS};

// Texts the worker puts on the meter and the reasons of a refused login, by index.
const char* const kMeterTexts[] = {"_IDS_MSG_C_CODE_PASSWORD1", "_IDS_MSG_C_DISCONNECT",
                                   "_IDS_MSG_C_RECV_DATA"};
enum MeterText : LPARAM
{
    METER_LOGIN = 0,
    METER_DISCONNECT = 1,
    METER_RECEIVING = 2,
};
// What a connect could not fetch from the site, and the texts that tell the operator of a
// setup record (the site information file's absence is not told).
enum Missing : LPARAM
{
    MISSING_HARDWARE_SETUP = 0,
    MISSING_CONTROL_OUTPUT_SETUP = 1,
    MISSING_SITE_INFORMATION = 2,
};
const char* const kMissingTexts[] = {"_IDS_MSG_C_FILE_HW", "_IDS_MSG_C_FILE_AC"};
enum Reason : LPARAM
{
    REASON_QUIET = -1,
    REASON_OVER_USERS = 0,
    REASON_IN_SETUP = 1,
    REASON_NO_MODEM = 2,
    REASON_PASSWORD = 3,
};

CString ReasonText(LPARAM reason)
{
    switch (reason)
    {
        case REASON_OVER_USERS:
            return CLangManager::LoadString("_IDS_MSG_C_CODE_OVERUSER");
        case REASON_IN_SETUP:
            return CLangManager::LoadString("_IDS_SITE_SETUP_STATE");
        case REASON_NO_MODEM:
            return CLangManager::LoadString("_IDS_SITE_MODEM_NO_USE_STATE");
        default:
            return CLangManager::LoadString("_IDS_MSG_C_CODE_PASSWORD2") + "\n" +
                   CLangManager::LoadString("_IDS_MSG_C_DISCONNECT");
    }
}

const AFX_DLGTEMPLATE kConnectingTemplate = {
    CConnectingLanDlg::IDD,
    "Connecting SITE - LAN",
    330,
    230,
    WS_POPUP | WS_CAPTION | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"STATIC", "", CConnectingLanDlg::IDC_SITE_TEXT, 14, 8, 302, 130, SS_LEFT},
     {"STATIC", "", CConnectingLanDlg::IDC_METER_PLACE, 14, 146, 302, 24, SS_LEFT},
     {"BUTTON", "OK", IDC_OK, 126, 188, 90, 28, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDC_CANCEL_BUTTON, 226, 188, 90, 28, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kConnectingRegistrar(kConnectingTemplate);
} // namespace

void CConnectingLanDlg::SetAttemptTimeout(UINT nMilliseconds)
{
    g_nAttemptTimeout = nMilliseconds;
}

UINT CConnectingLanDlg::GetAttemptTimeout()
{
    return g_nAttemptTimeout;
}

void CConnectingLanDlg::SetTickMs(UINT nMilliseconds)
{
    g_nTickMs = nMilliseconds;
}

UINT CConnectingLanDlg::GetTickMs()
{
    return g_nTickMs;
}

BEGIN_MESSAGE_MAP(CConnectingLanDlg, CDialog)
ON_WM_TIMER()
ON_MESSAGE(WM_CONNECT_WORKER, OnWorkerRequest)
END_MESSAGE_MAP()

CConnectingLanDlg::CConnectingLanDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_hWorkerDone = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

CConnectingLanDlg::~CConnectingLanDlg()
{
    // DoModal waited for the worker; a dialog that never ran has none.
    if (m_worker.joinable())
        m_worker.join();
    ::CloseHandle(m_hWorkerDone);
}

INT_PTR CConnectingLanDlg::DoModal()
{
    m_pSession = g_pServiceManager;
    m_bWebStart = m_pConsole && m_pConsole->IsWebStart();
    const INT_PTR result = CDialog::DoModal();
    if (m_worker.joinable())
    {
        // The worker still finishes its step (a cancelled attempt ends quickly); it only posts
        // to the dialog, so the messages keep flowing while it does.
        while (::WaitForSingleObject(m_hWorkerDone, 10) == WAIT_TIMEOUT)
            win::RunEventLoopRound();
        m_worker.join();
    }
    // A failure after the login (a record or file missing) or a time-out that came while the
    // session opened must not leave it open and logged in.
    if (m_nEndCode != END_CONNECTED && m_pSession && m_pSession->IsConnected())
        m_pSession->CloseConnect();
    return m_nEndCode == END_CONNECTED && result == IDOK ? IDOK : IDCANCEL;
}

BOOL CConnectingLanDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        std::lock_guard<std::mutex> guard(m_targetLock);
        m_hTarget = m_hWnd;
    }
    g_bConnectDialogIdle = 0;
    EnableCancel(FALSE);
    CString text;
    text.Format("\n%s%s\n\n%s%s\t%s%d\n\n%s%s",
                LPCSTR(CLangManager::LoadString("_IDS_MSG_C_SITE_CODE")), LPCSTR(m_strCode),
                LPCSTR(CLangManager::LoadString("_IDS_MSG_C_SITE_IP")), LPCSTR(m_strAddress),
                LPCSTR(CLangManager::LoadString("_IDS_MSG_C_SITE_PORT")), m_nControlPort,
                LPCSTR(CLangManager::LoadString("_IDS_MSG_C_SITE_PLACE")), LPCSTR(m_strName));
    SetDlgItemText(IDC_SITE_TEXT, text);
    CRect place;
    if (CWnd* placeholder = GetDlgItem(IDC_METER_PLACE))
    {
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    m_meter.Create(METER_EX_STYLE, "Meter", METER_STYLE, place, this, IDC_METER);
    m_meter.SetRange(m_nElapsed, METER_SECONDS);
    m_meter.SetPos(0);
    SetTimer(TIMER_START, GetTickMs(), nullptr);
    StartMeter();
    return TRUE;
}

void CConnectingLanDlg::StartMeter()
{
    SetTimer(TIMER_METER, GetTickMs(), nullptr);
}

BOOL CConnectingLanDlg::DestroyWindow()
{
    {
        std::lock_guard<std::mutex> guard(m_targetLock);
        m_hTarget = nullptr;
    }
    g_bConnectDialogIdle = 1;
    return CDialog::DestroyWindow();
}

void CConnectingLanDlg::EnableCancel(BOOL bEnable)
{
    if (CWnd* cancel = GetDlgItem(IDC_CANCEL_BUTTON))
        cancel->EnableWindow(bEnable);
}

void CConnectingLanDlg::SetMeter(int nPosition, const CString& strText)
{
    if (!m_meter.m_hWnd)
        return;
    m_meter.SetText(strText);
    m_meter.SetPos(nPosition);
    m_meter.Invalidate(FALSE);
}

void CConnectingLanDlg::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent)
    {
        case TIMER_METER:
        {
            ++m_nElapsed;
            CString text;
            text.Format("%d/%d", m_nElapsed, METER_SECONDS);
            m_meter.SetText(text);
            m_meter.StepIt();
            m_meter.Invalidate(FALSE);
            break;
        }
        case TIMER_ABANDON:
            KillTimer(TIMER_ABANDON);
            if (m_bEndSet || m_bLoggedIn)
                break;
            FailAttempt();
            break;
        case TIMER_START:
            KillTimer(TIMER_START);
            EnableCancel(TRUE);
            StartConnectThread();
            break;
        case TIMER_CLOSE:
            KillTimer(TIMER_CLOSE);
            EndDialog(m_nEndCode == END_CONNECTED ? IDOK : IDCANCEL);
            break;
        default:
            Default();
            break;
    }
}

void CConnectingLanDlg::StartConnectThread()
{
    SetTimer(TIMER_ABANDON, GetAttemptTimeout(), nullptr);
    ::ResetEvent(m_hWorkerDone);
    m_worker = std::thread(
        [this]
        {
            ConnectThreadProc(this);
            ::SetEvent(m_hWorkerDone);
        });
}

void CConnectingLanDlg::EndWithCode(int nCode)
{
    // The side that finishes first decides; a later end (a worker finishing after Cancel)
    // changes nothing.
    if (m_bEndSet)
        return;
    m_bEndSet = true;
    m_nEndCode = nCode;
    if (m_hWnd)
        SetTimer(TIMER_CLOSE, GetTickMs(), nullptr);
}

void CConnectingLanDlg::AbortConnect()
{
    m_bAbandoned = true;
    if (m_pSession)
        m_pSession->CancelConnect();
    EnableCancel(FALSE);
    KillTimer(TIMER_METER);
    KillTimer(TIMER_ABANDON);
    SetMeter(METER_SECONDS, CLangManager::LoadString("_IDS_MSG_C_CANCEL_CONNECT"));
    if (m_pConsole)
    {
        if (!IsLanMode())
            m_pConsole->GetConnector().HangUp();
        m_pConsole->ClearConnecting();
    }
}

void CConnectingLanDlg::FailAttempt()
{
    AbortConnect();
    if (g_pMainDlgLink && !g_pMainDlgLink->GetAutoReconnect().IsEnabled())
        MessageBox(CLangManager::LoadString("_IDS_MSG_CON_FAIL"),
                   CLangManager::LoadString("_IDS_MSG_WARNING"), MB_OK);
    EndWithCode(END_FAILED);
}

void CConnectingLanDlg::OnCancel()
{
    AbortConnect();
    EndWithCode(END_CANCELLED);
}

void CConnectingLanDlg::Post(Request request, LPARAM lParam)
{
    std::lock_guard<std::mutex> guard(m_targetLock);
    if (m_hTarget)
        ::PostMessage(m_hTarget, WM_CONNECT_WORKER, request, lParam);
}

CSiteContext* CConnectingLanDlg::SessionContext() const
{
    CSessionPoolLock pool;
    const int slot = FindSessionSlot(m_pSession);
    return slot >= 0 ? g_apSiteContext[slot] : nullptr;
}

void CConnectingLanDlg::StoreWebStartSite()
{
    // Slots go only on this thread: the context stays while it is written.
    CSiteContext* pContext = SessionContext();
    if (!pContext)
        return;
    tagSITEINFO site = pContext->GetSiteInfo();
    SetField(site.szName, m_strName);
    SetField(site.szAddress, m_strAddress);
    SetField(site.szSiteCode, m_strCode);
    site.wPassword = WORD(std::atoi(m_strPassword));
    site.wControlPort = WORD(m_nControlPort);
    pContext->SetSiteInfo(site);
}

LRESULT CConnectingLanDlg::OnWorkerRequest(WPARAM wParam, LPARAM lParam)
{
    switch (wParam)
    {
        case REQ_ENABLE_CANCEL:
            EnableCancel(BOOL(lParam));
            break;
        case REQ_METER_TEXT:
            if (lParam >= 0 && lParam < LPARAM(std::size(kMeterTexts)))
                SetMeter(METER_SECONDS, CLangManager::LoadString(kMeterTexts[lParam]));
            break;
        case REQ_STOP_TIMERS:
            KillTimer(TIMER_ABANDON);
            KillTimer(TIMER_METER);
            break;
        case REQ_LOGGED_IN:
            KillTimer(TIMER_ABANDON);
            break;
        case REQ_STOP_METER:
            KillTimer(TIMER_METER);
            break;
        case REQ_FAILED_AT_ONCE:
            KillTimer(TIMER_ABANDON);
            SetTimer(TIMER_ABANDON, 0, nullptr);
            break;
        case REQ_LINK_LOST:
            // Also after the login, whose records and files no longer run the time-out.
            KillTimer(TIMER_ABANDON);
            if (!m_bEndSet)
                FailAttempt();
            break;
        case REQ_REFUSED:
        {
            if (CWnd* console = GetParent())
                console->Invalidate(FALSE);
            if (lParam != REASON_QUIET)
                MessageBox(ReasonText(lParam), m_pConsole ? m_pConsole->GetModelName() : CString(),
                           MB_OK);
            if (!IsLanMode() && m_pConsole)
            {
                m_pConsole->GetConnector().HangUp();
                m_pConsole->ClearConnecting();
            }
            EndWithCode(END_REFUSED);
            break;
        }
        case REQ_NO_SETUP:
            KillTimer(TIMER_ABANDON);
            KillTimer(TIMER_METER);
            if (m_bEndSet)
                break;
            if (lParam >= 0 && lParam < LPARAM(std::size(kMissingTexts)) &&
                !(g_pMainDlgLink && g_pMainDlgLink->GetAutoReconnect().IsEnabled()))
                MessageBox(CLangManager::LoadString(kMissingTexts[lParam]),
                           m_pConsole ? m_pConsole->GetModelName() : CString(),
                           MB_OK | MB_ICONEXCLAMATION);
            EndWithCode(END_NO_SETUP);
            break;
        case REQ_WEB_START_SITE:
            StoreWebStartSite();
            break;
        case REQ_END:
            EndWithCode(int(lParam));
            break;
        default:
            break;
    }
    return 0;
}

int CConnectingLanDlg::ConnectThreadProc(CConnectingLanDlg* pDialog)
{
    CServiceManager* pSession = pDialog->m_pSession;
    if (!pSession)
    {
        pDialog->Post(REQ_FAILED_AT_ONCE);
        return FALSE;
    }
    char address[256] = {};
    std::strncpy(address, pDialog->m_strAddress, sizeof address - 1);
    // The attempt owns the session's failures from the first link on: a link that closes
    // meanwhile ends its steps, and the attempt closes the session.
    pSession->SetConnecting();
    const int result = pSession->Connect(address, pDialog->m_nVideoPort, pDialog->m_nControlPort,
                                         pDialog->m_strCode, &g_LiveFrameQueue);
    if (result < 0)
    {
        pSession->ClearConnecting();
        pDialog->Post(REQ_FAILED_AT_ONCE);
        return FALSE;
    }
    if (pDialog->Abandoned())
    {
        // Cancel or the time-out came while the links opened: the session goes again.
        pSession->CloseConnect();
        pSession->ClearConnecting();
        return FALSE;
    }
    return pDialog->OnConnected() >= 0;
}

int CConnectingLanDlg::FailStep(LPARAM lWhat)
{
    CServiceManager* pSession = m_pSession;
    const bool bLinkLost = pSession->IsLinkLost();
    if (bLinkLost)
    {
        // The site went away: nothing more will come, the session closes now.
        Post(REQ_METER_TEXT, METER_DISCONNECT);
        pSession->CloseConnect();
    }
    pSession->ClearConnecting();
    if (bLinkLost)
    {
        Post(REQ_LINK_LOST);
        return END_FAILED;
    }
    Post(REQ_NO_SETUP, lWhat);
    return END_NO_SETUP;
}

int CConnectingLanDlg::OnConnected()
{
    CServiceManager* pSession = m_pSession;
    Post(REQ_ENABLE_CANCEL, FALSE);
    Post(REQ_METER_TEXT, METER_LOGIN);
    const int login = pSession->Login(m_strCode, m_strPassword);
    if (Abandoned())
    {
        pSession->CloseConnect();
        pSession->ClearConnecting();
        return END_CANCELLED;
    }
    CSessionConsole* pConsole = g_pMainDlgLink;
    if (login == 0 && pSession->IsLinkLost())
        return FailStep(MISSING_SITE_INFORMATION); // the link's loss decides, not the record
    if (login == 0)
    {
        Post(REQ_STOP_TIMERS);
        // A refusal met by the automatic reconnection's own attempt is not shown.
        const bool quiet = pConsole && pConsole->GetAutoReconnect().IsEnabled() &&
                           pConsole->GetAutoReconnect().IsRunning() && !pConsole->IsConnecting();
        LPARAM reason = REASON_QUIET;
        if (!quiet)
            reason = pSession->IsOverUserLimit()  ? REASON_OVER_USERS
                     : pSession->IsSiteInSetup()  ? REASON_IN_SETUP
                     : pSession->IsModemNotUsed() ? REASON_NO_MODEM
                                                  : REASON_PASSWORD;
        Post(REQ_METER_TEXT, METER_DISCONNECT);
        pSession->CloseConnect();
        pSession->ClearConnecting();
        Post(REQ_REFUSED, reason);
        return END_REFUSED;
    }

    m_bLoggedIn = true;
    // The attempt's own slot: the console may make another one current meanwhile (a closed
    // site's slot is released in between), and the slot stays until the attempt has ended.
    CSiteContext* pContext = SessionContext();
    if (pConsole && pConsole->GetAutoReconnect().IsEnabled() && pContext)
    {
        tagRECONNECTSITE entry{};
        {
            // The user-interface thread changes both under the pool lock meanwhile.
            CSessionPoolLock pool;
            entry.site = pContext->GetSiteInfo();
            entry.dwLiveCameraMask = pContext->m_dwShownCameras;
        }
        pConsole->GetAutoReconnect().AddSite(&entry, 0);
    }
    Post(REQ_LOGGED_IN);
    Post(REQ_METER_TEXT, METER_RECEIVING);
    pSession->SetSiteCode(std::string(m_strCode));
    pSession->SetSiteAddress(std::string(m_strAddress));
    ::CreateDirectory(pSession->GetRemoteFolder().c_str(), nullptr);

    if (!pContext || !pContext->LoadHardwareSetup(pSession))
    {
        if (pContext)
            pContext->ClearHardwareSetup();
        return FailStep(MISSING_HARDWARE_SETUP);
    }
    if (!pContext->LoadControlOutputSetup(pSession))
    {
        pContext->ClearControlOutputSetup();
        return FailStep(MISSING_CONTROL_OUTPUT_SETUP);
    }
    if (!pSession->DownloadFile("qsinfo.qif", SMALL_FILE))
        return FailStep(MISSING_SITE_INFORMATION);
    // These may be missing without harm; a site gone meanwhile is not.
    pSession->DownloadPtzSpecFile();
    pSession->DownloadFile("CameraType.Dat", SMALL_FILE);
    pSession->DeleteRemoteFile("LNKPST.ini");
    pSession->DownloadFile("LNKPST.ini", SMALL_FILE);
    if (pSession->IsLinkLost())
        return FailStep(MISSING_SITE_INFORMATION);

    BYTE timeZone[TIME_ZONE_SIZE] = {};
    pSession->GetSiteTimeZone(timeZone);
    CQIFManager info;
    info.ReadQIF((pSession->GetRemoteFolder() + "qsinfo.qif").c_str(), timeZone[TIME_ZONE_FLAG]);
    pSession->SetIFManager(info);

    // The record is the user-interface thread's to write; the request comes before the end.
    if (m_bWebStart)
        Post(REQ_WEB_START_SITE);
    // From here on a closed link is the console's to handle, as for any connected site.
    pSession->ClearConnecting();
    Post(REQ_STOP_METER);
    Post(REQ_END, END_CONNECTED);
    return END_CONNECTED;
}
