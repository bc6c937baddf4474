#include "sites/ConnectingPhoneDlg.h"

#include "lang/LangManager.h"
#include "session/RasDialer.h"
#include "win/TextField.h"

#include <string>

namespace
{

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE tmpl{CConnectingPhoneDlg::IDD,
                         "Connecting SITE",
                         330,
                         188,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                         0,
                         nullptr,
                         0,
                         {}};
    tmpl.items.push_back(
        {"STATIC", "", CConnectingPhoneDlg::IDC_SITE_TEXT, 14, 6, 302, 100, SS_LEFT});
    tmpl.items.push_back(
        {"STATIC", "", CConnectingPhoneDlg::IDC_METER_PLACE, 14, 112, 302, 24, SS_LEFT});
    tmpl.items.push_back({"BUTTON", "OK", IDOK, 78, 150, 84, 26, BS_DEFPUSHBUTTON | WS_TABSTOP});
    tmpl.items.push_back(
        {"BUTTON", "Cancel", IDCANCEL, 170, 150, 84, 26, BS_PUSHBUTTON | WS_TABSTOP});
    return tmpl;
}

const AFX_DLGTEMPLATE kTemplate = MakeTemplate();

// Dialogs are made and run on the user-interface thread only.
UINT g_nDefaultTickMs = CConnectingPhoneDlg::TICK_MS;
int g_nDefaultAttemptTicks = CConnectingPhoneDlg::ATTEMPT_SECONDS;
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// The meter's styles, as the LAN connecting dialog makes its meter: static and client edge;
// child and visible.
constexpr DWORD kMeterExStyle = 0x20200;
constexpr DWORD kMeterStyle = 0x50000000;

// The failure text of the language is a format with the number of failed attempts. Only its
// "%d" is filled in; any other '%' stays as written, so no language file can make the format
// read arguments that are not there.
CString FailureText(int nFailed)
{
    const std::string format =
        std::string(LPCSTR(CLangManager::LoadString("_IDS_MSG_C_FAIL_TRY_N")));
    std::string text;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] == '%' && i + 1 < format.size())
        {
            if (format[i + 1] == '%')
            {
                text += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 'd' && !filled)
            {
                text += std::to_string(nFailed);
                filled = true;
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return CString(text.c_str());
}

} // namespace

HANDLE g_evPhoneMeterDone = CreateEvent(nullptr, FALSE, FALSE, nullptr);

BEGIN_MESSAGE_MAP(CConnectingPhoneDlg, CDialog)
ON_WM_TIMER()
ON_MESSAGE(CConnectingPhoneDlg::WM_PHONE_METER_STEP, OnMeterStep)
END_MESSAGE_MAP()

CConnectingPhoneDlg::CConnectingPhoneDlg(CWnd* pParent, tagSITEINFO* pSite, CRasDialer* pDialer)
    : CDialog(IDD, pParent), m_pSite(pSite), m_pDialer(pDialer),
      m_hMeterStop(CreateEvent(nullptr, TRUE, FALSE, nullptr)), m_nTickMs(g_nDefaultTickMs),
      m_nAttemptTicks(g_nDefaultAttemptTicks), m_pause([](DWORD dwMs) { Sleep(dwMs); })
{
}

CConnectingPhoneDlg::~CConnectingPhoneDlg()
{
    StopMeter(0);
    if (m_hMeterStop)
        CloseHandle(m_hMeterStop);
}

void CConnectingPhoneDlg::SetDefaultTiming(UINT nTickMs, int nAttemptTicks)
{
    g_nDefaultTickMs = nTickMs;
    g_nDefaultAttemptTicks = nAttemptTicks;
}

void CConnectingPhoneDlg::SetTiming(UINT nTickMs, int nAttemptTicks)
{
    m_nTickMs = nTickMs;
    m_nAttemptTicks = nAttemptTicks;
}

CString CConnectingPhoneDlg::SiteText() const
{
    std::string code, phone, name;
    if (m_pSite)
    {
        code = win::GetTextField(m_pSite->szSiteCode, sizeof(m_pSite->szSiteCode));
        phone = win::GetTextField(m_pSite->szAddress, sizeof(m_pSite->szAddress));
        name = win::GetTextField(m_pSite->szName, sizeof(m_pSite->szName));
    }
    CString text = "\n";
    text += CLangManager::LoadString("_IDS_MSG_C_SITE_CODE");
    text += code.c_str();
    text += "\n\n";
    text += CLangManager::LoadString("_IDS_MSG_C_SITE_PHONE");
    text += phone.c_str();
    text += "\n\n";
    text += CLangManager::LoadString("_IDS_MSG_C_SITE_PLACE");
    text += name.c_str();
    return text;
}

BOOL CConnectingPhoneDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    SetDlgItemText(IDC_SITE_TEXT, SiteText());

    CRect place;
    GetDlgItem(IDC_METER_PLACE)->GetWindowRect(&place);
    ScreenToClient(&place);
    m_meter.Create(kMeterExStyle, "Meter", kMeterStyle, place, this, IDC_METER);
    m_meter.SetRange(m_nElapsed, m_nAttemptTicks);
    m_meter.SetPos(0);

    SetTimer(TIMER_START, m_nTickMs, nullptr);
    SetTimer(TIMER_COUNT, m_nTickMs, nullptr);

    SetDlgItemText(IDOK, CLangManager::LoadString("_IDS_SITE_CONNECTING_S_OK"));
    SetDlgItemText(IDCANCEL, CLangManager::LoadString("_IDS_SITE_CONNECTING_S_CANCEL"));
    SetDlgItemText(IDC_METER_PLACE, CLangManager::LoadString("_IDS_SITE_CONNECTING_C_PLACEHOLDER"));
    SetWindowText(CLangManager::LoadString("_IDS_SITE_CONNECTING_CAPTION"));
    return TRUE;
}

void CConnectingPhoneDlg::StartAttempt()
{
    // Never a second dial beside one that has not returned yet.
    if (!m_bActive || m_bDialing)
        return;
    StopMeter(0);
    m_bHungUp = false;
    ResetEvent(m_hMeterStop);
    m_bMeterRunning = true;
    m_meterThread = std::thread(MeterThreadProc, this);
    m_pause(DIAL_PAUSE_MS);
    DialNow();
}

void CConnectingPhoneDlg::DialNow()
{
    m_nDialState = DIAL_RUNNING;
    m_bDialing = true;
    ++m_nDials;
    const std::string number =
        m_pSite ? win::GetTextField(m_pSite->szAddress, sizeof(m_pSite->szAddress)) : "";
    // The dial keeps the messages flowing: timers, the meter and Cancel run inside it.
    BOOL bConnected =
        m_pDialer && m_pDialer->Dial(number.c_str(), CRasDialer::GetDialUpUser().c_str(),
                                     CRasDialer::GetDialUpPassword().c_str());
    m_bDialing = false;
    // A line that came up after the dialog gave up is not left open.
    if (bConnected && !m_bActive)
    {
        m_pDialer->HangUp();
        bConnected = FALSE;
    }
    m_nDialState = bConnected ? DIAL_CONNECTED : DIAL_FAILED;
    m_bMeterRunning = false;
    SetEvent(m_hMeterStop);
}

void CConnectingPhoneDlg::MeterThreadProc(CConnectingPhoneDlg* pDlg)
{
    ResetEvent(g_evPhoneMeterDone);
    const HWND hWnd = pDlg->m_hWnd;
    const DWORD dwTick = pDlg->m_nTickMs;
    // The worker never touches the window itself: a post cannot block, so the user-interface
    // thread may wait for this worker without a deadlock.
    while (pDlg->m_bMeterRunning && WaitForSingleObject(pDlg->m_hMeterStop, dwTick) == WAIT_TIMEOUT)
        ::PostMessage(hWnd, WM_PHONE_METER_STEP, 0, 0);
    SetEvent(g_evPhoneMeterDone);
}

LRESULT CConnectingPhoneDlg::OnMeterStep(WPARAM, LPARAM)
{
    if (!m_bActive || !m_bMeterRunning)
        return 0;
    CString text;
    text.Format("%d/%d", int(m_nElapsed), m_nAttemptTicks);
    m_meter.SetText(text);
    m_meter.StepIt();
    m_meter.UpdateWindow();
    return 0;
}

void CConnectingPhoneDlg::StopMeter(DWORD dwWaitMs)
{
    m_bMeterRunning = false;
    if (m_hMeterStop)
        SetEvent(m_hMeterStop);
    if (!m_meterThread.joinable())
        return;
    if (dwWaitMs)
        WaitForSingleObject(g_evPhoneMeterDone, dwWaitMs);
    // The worker only waits on the stop event and posts: it ends at once.
    m_meterThread.join();
}

void CConnectingPhoneDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_START)
    {
        KillTimer(TIMER_START);
        if (!m_bActive)
            return;
        GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
        StartAttempt();
        return;
    }
    if (nIDEvent != TIMER_COUNT || !m_bActive)
        return;
    if (m_bDialing)
    {
        // A tick from inside the dial's message pump. An attempt that has run its time is hung
        // up here; the failure is handled once the dial has returned, so that attempts never
        // overlap.
        if (m_nElapsed >= m_nAttemptTicks)
        {
            if (!m_bHungUp && m_pDialer)
            {
                m_bHungUp = true;
                m_pDialer->HangUp();
            }
        }
        else
            ++m_nElapsed;
        return;
    }
    if (m_nDialState == DIAL_CONNECTED)
    {
        KillTimer(TIMER_COUNT);
        EndConnected();
    }
    else if (m_nElapsed >= m_nAttemptTicks)
        HandleFailedAttempt();
    else if (m_nDialState == DIAL_RUNNING)
        ++m_nElapsed;
    else
        HandleFailedAttempt();
}

void CConnectingPhoneDlg::HandleFailedAttempt()
{
    ++m_nFailedAttempts;
    if (m_nFailedAttempts >= MAX_ATTEMPTS)
    {
        m_bActive = false;
        StopMeter(0);
        m_pause(GIVE_UP_PAUSE_MS);
        OnCancel();
        return;
    }
    m_nElapsed = 0;
    m_meter.SetText(FailureText(m_nFailedAttempts));
    m_meter.SetPos(0);
    m_meter.UpdateWindow();
    if (m_bActive)
        StartAttempt();
}

void CConnectingPhoneDlg::EndConnected()
{
    m_bActive = false;
    StopMeter(0);
    EndDialog(IDOK);
}

void CConnectingPhoneDlg::OnCancel()
{
    m_nDialState = DIAL_RUNNING;
    if (m_pDialer)
        m_pDialer->HangUp();
    m_bActive = false;
    StopMeter(METER_STOP_WAIT_MS);
    if (m_hWnd)
    {
        KillTimer(TIMER_START);
        KillTimer(TIMER_COUNT);
    }
    EndDialog(IDCANCEL);
}
