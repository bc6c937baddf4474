#include "sites/NetworkPortDlg.h"

#include "lang/LangManager.h"
#include "sites/PortSettings.h"

#include <cctype>
#include <string>

namespace
{
// The disabled upgrade row always holds this value, which no other row may take.
const char kUpgradeRowValue[] = "1";
// What a cleared or zero user-management port is saved as.
constexpr int kClearedUserPort = 1;
constexpr int kLabelX = 12, kEditX = 160, kRowHeight = 26, kTop = 12;

struct Row
{
    UINT label;
    const char* key; // text of the label; null keeps the template's
    int value;       // index into portsettings::VALUES, -1 for the upgrade row
};
constexpr Row kRows[CNetworkPortDlg::ROWS] = {{1814, "_IDS_MSG_MAINCONTROL_PORT", 0},
                                              {1815, "_IDS_MSG_MAINVIDEO_PORT", 1},
                                              {1816, nullptr, -1},
                                              {1817, "_IDS_MSG_VIGILOITOR_PORT", 2},
                                              {1818, "_IDS_MSG_EMERGENCYMONITOR_PORT", 3},
                                              {1819, "_IDS_MSG_BACKUPSERVER_PORT", 4},
                                              {1821, "_IDS_MSG_AUDIOPORT1", 5},
                                              {1823, "_IDS_MSG_AUDIOPORT2", 6},
                                              {1822, "_IDS_MSG_EMERGENCYCONNECT_PORT", 7}};

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE tmpl{CNetworkPortDlg::IDD,
                         "Network Port Setting",
                         240,
                         kTop + (CNetworkPortDlg::ROWS + 1) * kRowHeight + 44,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                         0,
                         nullptr,
                         0,
                         {}};
    for (int i = 0; i < CNetworkPortDlg::ROWS; ++i)
    {
        const int y = kTop + i * kRowHeight;
        const DWORD disabled = i == CNetworkPortDlg::UPGRADE_ROW ? WS_DISABLED : 0;
        tmpl.items.push_back({"STATIC", i == CNetworkPortDlg::UPGRADE_ROW ? "Upgrade Port" : "",
                              kRows[i].label, kLabelX, y + 3, 140, 20, DWORD(SS_LEFT | disabled)});
        tmpl.items.push_back({"EDIT", "", CNetworkPortDlg::ROW_EDITS[size_t(i)], kEditX, y, 68, 22,
                              DWORD(WS_BORDER | WS_TABSTOP | ES_NUMBER | disabled)});
    }
    const int y = kTop + CNetworkPortDlg::ROWS * kRowHeight;
    tmpl.items.push_back(
        {"STATIC", "User Management Port", 1824, kLabelX, y + 3, 140, 20, SS_LEFT});
    tmpl.items.push_back({"EDIT", "", CNetworkPortDlg::IDC_USER_MGMT_PORT, kEditX, y, 68, 22,
                          WS_BORDER | WS_TABSTOP | ES_NUMBER});
    tmpl.items.push_back(
        {"BUTTON", "OK", IDOK, 52, y + kRowHeight + 10, 84, 24, BS_DEFPUSHBUTTON | WS_TABSTOP});
    tmpl.items.push_back({"BUTTON", "Cancel", IDCANCEL, 144, y + kRowHeight + 10, 84, 24,
                          BS_PUSHBUTTON | WS_TABSTOP});
    return tmpl;
}
} // namespace

namespace
{
const AFX_DLGTEMPLATE kNetworkPortTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kNetworkPortRegistrar(kNetworkPortTemplate);
} // namespace

CNetworkPortDlg::CNetworkPortDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CNetworkPortDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(CLangManager::LoadString("_IDS_MSG_NETWORKPORTSET_DLG"));
    SetDlgItemText(IDCANCEL, CLangManager::LoadString("_IDS_STR_CANCEL"));
    for (int i = 0; i < ROWS; ++i)
    {
        const Row& row = kRows[i];
        if (row.key)
            SetDlgItemText(row.label, CLangManager::LoadString(row.key));
        std::string value = kUpgradeRowValue;
        if (row.value >= 0)
        {
            const auto& setting = portsettings::VALUES[size_t(row.value)];
            value = ReadPortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, setting.name);
            if (value.empty())
            {
                WritePortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, setting.name,
                                  setting.defaultValue);
                value = ReadPortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, setting.name);
            }
        }
        m_strShown[size_t(i)] = value.c_str();
        SetDlgItemText(ROW_EDITS[size_t(i)], m_strShown[size_t(i)]);
    }
    SetDlgItemText(IDC_USER_MGMT_PORT, std::to_string(ReadClientPortFile()).c_str());
    return TRUE;
}

// The user-management port as the edit's number reads (digits after leading blanks); an empty
// or zero field stands for port 1. -1 for a number no port can have.
int CNetworkPortDlg::UserMgmtPortFromText(const std::string& text)
{
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos)
        return kClearedUserPort;
    long long port = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    {
        port = port * 10 + (text[at] - '0');
        if (port > portsettings::MAX_PORT)
            return -1;
    }
    return port == 0 ? kClearedUserPort : int(port);
}

void CNetworkPortDlg::OnOK()
{
    // The user-management port is saved first and on its own: a mistake in the other rows does
    // not hold it back. A number beyond the port range is not saved, and is said.
    CString userText;
    GetDlgItemText(IDC_USER_MGMT_PORT, userText);
    const int userPort = UserMgmtPortFromText(std::string(userText));
    if (userPort > 0)
        WriteClientPortFile(userPort);

    for (int i = 0; i < ROWS; ++i)
    {
        m_strEntered[size_t(i)].Empty();
        if (i == UPGRADE_ROW)
            m_strEntered[size_t(i)] = kUpgradeRowValue;
        else
            GetDlgItemText(ROW_EDITS[size_t(i)], m_strEntered[size_t(i)]);
    }
    // Every row is checked before any is written: a port that is missing, out of range or taken
    // twice would otherwise be in use by the next start.
    m_bValid = TRUE;
    for (int i = 0; i < ROWS && m_bValid; ++i)
    {
        const CString& value = m_strEntered[size_t(i)];
        if (i != UPGRADE_ROW && !IsValidPortText(std::string(value)))
            m_bValid = FALSE;
        for (int j = 0; j < i && m_bValid; ++j)
            if (m_strEntered[size_t(j)] == value)
                m_bValid = FALSE;
    }
    if (m_bValid)
        for (int i = 0; i < ROWS; ++i)
            if (kRows[i].value >= 0)
                WritePortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY,
                                  portsettings::VALUES[size_t(kRows[i].value)].name,
                                  m_strEntered[size_t(i)]);
    if (!m_bValid || userPort < 0)
        MessageBox(CLangManager::LoadString("_IDS_MSG_INPUT_FAIL_PORT"),
                   CLangManager::LoadString("_IDS_OEM_MODEL_NAME"), MB_OK);
    EndDialog(IDOK);
}
