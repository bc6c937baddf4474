/*
 * Lets the operator choose between a telephone line and the LAN, and shows the modem in use for
 * information. A click goes through ChooseLine, which updates the page's own state, its fields and
 * the setup sheet's reconnection lock; the program-wide g_bLanMode and the stored line type change
 * in OnOK. The DDNS button stands apart and brings up or starts a separate program. The main
 * dialog, the RAS dialer and the setup sheet are reached through pointers that may be null, so
 * each use tests them first.
 */
#include "shell/SetupModem.h"

#include "lang/LangManager.h"
#include "session/AutoReconnectManager.h"
#include "session/RasDialer.h"
#include "session/SessionPool.h"
#include "shell/MainDlg.h"
#include "shell/SetupSheet.h"
#include "sites/MonitorNotify.h"
#include "win/Message.h"
#include "win/Process.h"

#include <string>

namespace
{
// A line type's radio button: 2062 + 2 x type.
constexpr UINT kLineRadioStep = 2;
// Size of the buffer that takes the system's error text in OnDdns.
constexpr int kErrorTextSize = 512;

// The ISDN and leased-line radio buttons lie under the telephone one without a text; OnInitDialog
// hides them.
const AFX_DLGTEMPLATE kModemTemplate = {
    CSetupModem::IDD,
    "Modem",
    420,
    300,
    WS_CHILD | WS_CAPTION,
    0,
    nullptr,
    0,
    {{"BUTTON", "PSTN/ISDN(NO ROUTER)", CSetupModem::IDC_LINE_PSTN, 14, 14, 390, 22,
      BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
     {"BUTTON", "", CSetupModem::IDC_LINE_ISDN, 14, 14, 10, 10, BS_AUTORADIOBUTTON},
     {"BUTTON", "", CSetupModem::IDC_LINE_LEASED, 14, 14, 10, 10, BS_AUTORADIOBUTTON},
     {"BUTTON", "LAN/ISDN(ROUTER)/LEASED CIRCUIT(ROUTER)", CSetupModem::IDC_LINE_LAN, 14, 40, 390,
      22, BS_AUTORADIOBUTTON | WS_TABSTOP},
     {"BUTTON", "Modem type", CSetupModem::IDC_TYPE_BOX, 10, 74, 400, 140, BS_GROUPBOX},
     {"STATIC", "Modem", CSetupModem::IDC_NAME_LABEL, 22, 98, 120, 20, SS_LEFT},
     {"EDIT", "", CSetupModem::IDC_MODEM_NAME, 146, 96, 252, 22, WS_BORDER | ES_READONLY},
     {"STATIC", "Initialization", CSetupModem::IDC_INIT_LABEL, 22, 134, 120, 20, SS_LEFT},
     {"EDIT", "", CSetupModem::IDC_INIT_STRING, 146, 132, 252, 22, WS_BORDER | ES_READONLY},
     {"STATIC", "Port / bps", CSetupModem::IDC_PORT_LABEL, 22, 170, 120, 20, SS_LEFT},
     {"EDIT", "", CSetupModem::IDC_MODEM_PORT, 146, 168, 252, 22, WS_BORDER | ES_READONLY},
     {"BUTTON", "DDNS Setup", CSetupModem::IDC_DDNS, 290, 230, 120, 26,
      BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kModemRegistrar(kModemTemplate);
} // namespace

IMPLEMENT_DYNAMIC(CSetupModem, CPropertyPage)

BEGIN_MESSAGE_MAP(CSetupModem, CPropertyPage)
ON_BN_CLICKED(CSetupModem::IDC_LINE_PSTN, OnTelephoneLine)
ON_BN_CLICKED(CSetupModem::IDC_LINE_LAN, OnLanLine)
ON_BN_CLICKED(CSetupModem::IDC_DDNS, OnDdns)
END_MESSAGE_MAP()

CSetupModem::CSetupModem() : CPropertyPage(IDD) {}

BOOL CSetupModem::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Only the telephone line and the LAN are offered.
    for (UINT id : {UINT(IDC_LINE_ISDN), UINT(IDC_LINE_LEASED)})
        if (CWnd* radio = GetDlgItem(id))
            radio->ShowWindow(SW_HIDE);
    const int modems = m_modems.GetModemCount();
    // A configuration that cannot be loaded counts as LAN.
    m_nLineType = m_modemConfig.Load() ? m_modemConfig.GetLineType() : CModemConfig::LINE_LAN;
    // A stored value outside the known types would compute a button id beyond the radio group
    // below, so it becomes LAN as well.
    if (m_nLineType < CModemConfig::LINE_PSTN || m_nLineType > CModemConfig::LINE_LAN)
        m_nLineType = CModemConfig::LINE_LAN;
    m_bLan = m_nLineType == CModemConfig::LINE_LAN ? 1 : 0;
    // The type is turned into a button id by its distance from the first button: type 1 lies 2 ids
    // above IDC_LINE_PSTN. CheckRadioButton also clears the rest of the range.
    CheckRadioButton(IDC_LINE_PSTN, IDC_LINE_LAN, IDC_LINE_PSTN + kLineRadioStep * m_nLineType);

    const struct
    {
        UINT id;
        const char* key;
    } texts[] = {{IDC_LINE_PSTN, "_IDS_SETUP_MODEM_C_RADIO_LINE"},
                 {IDC_LINE_LAN, "_IDS_SETUP_MODEM_C_RADIO_LINE3"},
                 {IDC_NAME_LABEL, "_IDS_INSTALL_MODEM_NAM"},
                 {IDC_INIT_LABEL, "_IDS_INITALIZATION"},
                 {IDC_PORT_LABEL, "_IDS_PORT_BPS"},
                 {IDC_TYPE_BOX, "_IDS_SETUP_MODEM_C_STATIC_MODEMTYPE"},
                 {IDC_DDNS, "_IDS_DDNS_SETUP"}};
    for (const auto& t : texts)
        SetDlgItemText(t.id, CLangManager::LoadString(t.key));

    // The device of the dial-up entry has precedence; the first installed modem stands in when
    // there is no dialer or its entry names none.
    if (modems > 0)
    {
        std::string name = m_pRasDialer ? m_pRasDialer->GetEntryDeviceName() : std::string();
        if (name.empty())
            name = m_modems.GetFirstModemName();
        SetDlgItemText(IDC_MODEM_NAME, name.c_str());
        SetDlgItemText(IDC_INIT_STRING, m_modems.BuildInitString(name.c_str(), -1).c_str());
        const int index = m_modems.FindModem(name.c_str());
        // Port and highest speed share one field, parted by " &": a port "COM1" and a rate of
        // 57600 read "COM1 &57600".
        const std::string port = m_modems.GetModemPort(index) + " &" +
                                 std::to_string(m_modems.GetMaxBaudRate(name.c_str()));
        SetDlgItemText(IDC_MODEM_PORT, port.c_str());
    }
    else
    {
        // With no modem the name field carries the status text, and the other two are emptied.
        SetDlgItemText(IDC_MODEM_NAME, CLangManager::LoadString("_IDS_MODEM_STATUS"));
        SetDlgItemText(IDC_INIT_STRING, "");
        SetDlgItemText(IDC_MODEM_PORT, "");
    }
    EnableModemFields(!m_bLan);
    return TRUE;
}

// The three edits are read-only in either state. Disabling them and their labels just greys them,
// to show that the modem plays no part on the LAN.
void CSetupModem::EnableModemFields(BOOL bEnable)
{
    for (UINT id : {UINT(IDC_MODEM_NAME), UINT(IDC_INIT_STRING), UINT(IDC_MODEM_PORT),
                    UINT(IDC_NAME_LABEL), UINT(IDC_INIT_LABEL), UINT(IDC_PORT_LABEL)})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(bEnable);
}

void CSetupModem::OnTelephoneLine()
{
    ChooseLine(CModemConfig::LINE_PSTN);
}

void CSetupModem::OnLanLine()
{
    ChooseLine(CModemConfig::LINE_LAN);
}

// Nothing is stored yet, so leaving the sheet without OK keeps the line type in force. m_bChanged
// is set by each click, also on the line already chosen.
void CSetupModem::ChooseLine(int nLineType)
{
    m_nLineType = nLineType;
    m_bLan = nLineType == CModemConfig::LINE_LAN ? 1 : 0;
    m_bChanged = 1;
    EnableModemFields(!m_bLan);
    // The automated reconnection is for sites on the LAN only.
    if (m_pSetupSheet)
        m_pSetupSheet->SetReconnectLock(!m_bLan);
}

void CSetupModem::OnDdns()
{
    // A client that is already running is recognized by its window title, and then no second one
    // is started.
    if (HWND client = ::FindWindow(nullptr, DDNS_TITLE))
    {
        // Another program's window: its owner restores and raises it.
        ::SendMessage(client, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    }
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcess may write into the command line, so it gets a modifiable copy and not the
    // constant itself.
    std::string commandLine = DDNS_PROGRAM;
    // With no application name given, the program is the first word of the command line and is
    // looked for along the usual search path. Closing the two handles does not end the started
    // program; it merely gives up this side's hold on it.
    if (::CreateProcess(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return;
    }
    // Zeroed, so that the box shows an empty text if FormatMessage finds none. Keep other system
    // calls out of the way between the failed CreateProcess and GetLastError, as they could
    // replace the error code.
    char text[kErrorTextSize] = {};
    ::FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                    ::GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text,
                    nullptr);
    MessageBox(text, "Error", MB_OK | MB_ICONINFORMATION);
}

void CSetupModem::OnOK()
{
    // Set before the main dialog is laid out again, so that code run from there already sees the
    // new mode.
    g_bLanMode = m_bLan ? TRUE : FALSE;
    if (m_bChanged)
    {
        m_modemConfig.SetLineType(m_nLineType);
        m_modemConfig.Save();
        // The main dialog may exist without its window; the layout is then skipped.
        if (g_pMainDlg)
        {
            g_pMainDlg->ShowConnectButton(SW_SHOW);
            if (g_pMainDlg->m_hWnd)
                g_pMainDlg->LayoutControls(FALSE);
            g_pMainDlg->InvalidateSkinAreas();
        }
        // Sent whether or not there is a main dialog, once the new line type has been saved.
        NotifyMonitorWindow(WM_MONITOR_LINE_CHANGED);
    }
    // Stands outside the m_bChanged test, so each OK on a telephone line switches reconnection
    // off, stores that and empties the queues, even if the line was not touched.
    if (!g_bLanMode && g_pMainDlg)
    {
        CAutoReconnectManager& reconnect = g_pMainDlg->GetAutoReconnect();
        // The count of 1 is the smallest the General page accepts, so the stored pair remains
        // valid there.
        reconnect.SetOptions(FALSE, 1);
        reconnect.SaveOptions(std::string());
        reconnect.Clear();
    }
}
