#include "sites/SiteEditDlg.h"

#include "lang/LangManager.h"
#include "session/LanMode.h"
#include "sites/AutoLoginFile.h"
#include "sites/BlankText.h"
#include "sites/ConnectionPortsDlg.h"
#include "sites/HostResolver.h"
#include "sites/NewGroupDlg.h"
#include "sites/PortSettings.h"
#include "sites/SiteFiles.h"
#include "sites/StationSettings.h"

#include <cstdlib>

namespace
{
constexpr UINT IDC_ADDRESS_LABEL = 1244;
constexpr UINT IDC_GROUP_LABEL = 1256;
constexpr UINT IDC_CODE_LABEL = 1257;
constexpr UINT IDC_NAME_LABEL = 1258;
constexpr UINT IDC_PASSWORD_LABEL = 1259;
constexpr UINT IDC_CONFIRM_LABEL = 1260;
constexpr UINT IDC_SITE_BOX = 1266;
constexpr UINT IDC_LEGACY_BOX = 1267;
// Field limits in characters.
constexpr int kCodeChars = 7, kNameChars = 16, kAddressChars = 63, kPasswordChars = 8;
// The code every new site starts with.
const char kNewSiteCode[] = "100-000";
// A site password is 16 bits.
constexpr long kMaxPassword = 0xFFFF;

const AFX_DLGTEMPLATE kEditTemplate = {
    CSiteEditDlg::IDD,
    "New Site insert",
    420,
    336,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"BUTTON", "Site information", IDC_SITE_BOX, 8, 6, 404, 170, BS_GROUPBOX},
     {"STATIC", "Group :", IDC_GROUP_LABEL, 20, 30, 110, 20, SS_LEFT},
     {"COMBOBOX", "", CSiteEditDlg::IDC_GROUP, 136, 28, 170, 200,
      CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
     {"BUTTON", "Add Group", CSiteEditDlg::IDC_ADD_GROUP, 312, 27, 90, 24,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"STATIC", "Site name :", IDC_NAME_LABEL, 20, 62, 110, 20, SS_LEFT},
     {"EDIT", "", CSiteEditDlg::IDC_NAME, 136, 60, 266, 22,
      WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {"STATIC", "Address:", IDC_ADDRESS_LABEL, 20, 94, 110, 20, SS_LEFT},
     {"EDIT", "", CSiteEditDlg::IDC_ADDRESS, 136, 92, 266, 22,
      WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {"BUTTON", "Auto connect when startup", CSiteEditDlg::IDC_AUTO_CONNECT, 20, 126, 250, 22,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", "Edit Ports", CSiteEditDlg::IDC_EDIT_PORTS, 312, 125, 90, 24,
      BS_PUSHBUTTON | WS_TABSTOP},
     // Everything on the marker stays; the legacy part below it folds away.
     {"STATIC", "", CSiteEditDlg::IDC_FOLD_MARKER, 0, 0, 420, 216, SS_LEFT},
     {"BUTTON", "Legacy Settings >>", CSiteEditDlg::IDC_LEGACY_TOGGLE, 8, 184, 160, 24,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "OK", IDOK, 226, 184, 90, 24, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, 322, 184, 90, 24, BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Pre-5.0 Site Settings", IDC_LEGACY_BOX, 8, 222, 404, 104, BS_GROUPBOX},
     {"STATIC", "Site code :", IDC_CODE_LABEL, 20, 244, 110, 20, SS_LEFT},
     {"EDIT", "", CSiteEditDlg::IDC_CODE, 136, 242, 120, 22,
      WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {"STATIC", "Password :", IDC_PASSWORD_LABEL, 20, 272, 110, 20, SS_LEFT},
     {"EDIT", "", CSiteEditDlg::IDC_PASSWORD, 136, 270, 120, 22,
      WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL},
     {"STATIC", "Confirm :", IDC_CONFIRM_LABEL, 20, 300, 110, 20, SS_LEFT},
     {"EDIT", "", CSiteEditDlg::IDC_CONFIRM, 136, 298, 120, 22,
      WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL}}};
const AFX_DLGTEMPLATE_REGISTRAR kEditRegistrar(kEditTemplate);

// A password field: decimal digits only (empty is 0), at most 65535.
bool ParsePassword(const CString& text, WORD& password)
{
    long value = 0;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        if (value > kMaxPassword)
            return false;
    }
    password = WORD(value);
    return true;
}

// A port field: 1..65535, or 0 for a port an older entry left unset (connected on its default).
bool ParsePort(const CString& text, WORD& port)
{
    int value = 0;
    if (std::string(text) != "0" && !IsValidPortText(std::string(text), &value))
        return false;
    port = WORD(value);
    return true;
}
} // namespace

BEGIN_MESSAGE_MAP(CSiteEditDlg, CExpandableDlg)
ON_BN_CLICKED(CSiteEditDlg::IDC_ADD_GROUP, OnAddGroup)
ON_BN_CLICKED(CSiteEditDlg::IDC_EDIT_PORTS, OnEditPorts)
END_MESSAGE_MAP()

CSiteEditDlg::CSiteEditDlg(CWnd* pParent)
    : CExpandableDlg(IDD, pParent, IDC_FOLD_MARKER, IDC_LEGACY_TOGGLE, "Legacy Settings >>",
                     "Legacy Settings <<", TRUE)
{
}

BOOL CSiteEditDlg::OnInitDialog()
{
    // Opens with the legacy part (code, password, confirmation) folded away: their defaults
    // apply unless the operator unfolds it.
    CExpandableDlg::OnInitDialog();
    const std::pair<UINT, int> limits[] = {{IDC_CODE, kCodeChars},
                                           {IDC_NAME, kNameChars},
                                           {IDC_ADDRESS, kAddressChars},
                                           {IDC_PASSWORD, kPasswordChars},
                                           {IDC_CONFIRM, kPasswordChars}};
    for (const auto& [id, chars] : limits)
        if (CWnd* edit = GetDlgItem(id))
            edit->SendMessage(EM_LIMITTEXT, WPARAM(chars));

    auto* groups = static_cast<CComboBox*>(GetDlgItem(IDC_GROUP));
    if (groups && m_pList)
    {
        for (size_t i = 0; i < m_pList->size(); ++i)
            if ((*m_pList)[i].nKind == tagSITECINFO::KIND_GROUP)
            {
                const int item = groups->AddString((*m_pList)[i].site.szName);
                groups->SetItemData(item, DWORD_PTR(i));
            }
        groups->SetCurSel(0);
    }

    SetDlgItemText(IDC_ADDRESS_LABEL, m_nPhoneMode ? CLangManager::LoadString("_IDS_STR_TEL_NUM")
                                                   : CLangManager::LoadString("Address:"));
    SetDlgItemText(IDC_GROUP_LABEL, CLangManager::LoadString("_IDS_STR_SITE_GROUP"));
    SetDlgItemText(IDC_CODE_LABEL, CLangManager::LoadString("_IDS_STR_SITE_CODE"));
    SetDlgItemText(IDC_NAME_LABEL, CLangManager::LoadString("_IDS_STR_SITENAME"));
    SetDlgItemText(IDC_SITE_BOX, CLangManager::LoadString("_IDS_STR_SITE_INFO"));
    SetDlgItemText(IDC_PASSWORD_LABEL, CLangManager::LoadString("_IDS_STR_PASSWD") + " :");
    SetDlgItemText(IDC_CONFIRM_LABEL, CLangManager::LoadString("_IDS_STR_PASSWD_CONF"));
    SetDlgItemText(IDC_ADD_GROUP, CLangManager::LoadString("_IDS_STR_ADD_GROUP_BTN"));

    // A new site: the code every site is delivered with and the station's default password.
    const CString password = std::to_string(GetDefaultSitePassword()).c_str();
    SetDlgItemText(IDC_CODE, kNewSiteCode);
    SetDlgItemText(IDC_PASSWORD, password);
    SetDlgItemText(IDC_CONFIRM, password);

    const bool editing =
        m_nMode == 1 && m_pList && m_nEditedIndex >= 0 && m_nEditedIndex < int(m_pList->size());
    if (editing)
    {
        SetWindowText(CLangManager::LoadString("_IDS_STR_SITE_INFO_EDIT"));
        if (groups)
            for (int i = 0; i < groups->GetCount(); ++i)
                if (int(groups->GetItemData(i)) == m_nGroupIndex)
                    groups->SetCurSel(i);
        const tagSITECINFO& entry = (*m_pList)[size_t(m_nEditedIndex)];
        SetDlgItemText(IDC_CODE, FieldText(entry.site.szSiteCode).c_str());
        SetDlgItemText(IDC_NAME, FieldText(entry.site.szName).c_str());
        SetDlgItemText(IDC_ADDRESS, FieldText(entry.szHost).c_str());
        const CString stored = std::to_string(entry.site.wPassword).c_str();
        SetDlgItemText(IDC_PASSWORD, stored);
        SetDlgItemText(IDC_CONFIRM, stored);
        m_strControlPort = std::to_string(entry.site.wControlPort).c_str();
        m_strVideoPort = std::to_string(entry.wVideoPort).c_str();
        m_strUserMgmtPort = std::to_string(entry.wUserMgmtPort).c_str();
        if (LoadAutoConnectSite(&m_autoConnect, !m_nPhoneMode) &&
            CompareSiteRecords(m_autoConnect, entry))
        {
            m_bWasAutoConnect = TRUE;
            CheckDlgButton(IDC_AUTO_CONNECT, BST_CHECKED);
        }
    }
    else
    {
        SetWindowText(CLangManager::LoadString("_IDS_STR_NEW_SITE_INSERT"));
        m_strControlPort = std::to_string(sitefiles::DEFAULT_CONTROL_PORT).c_str();
        m_strVideoPort = std::to_string(sitefiles::DEFAULT_VIDEO_PORT).c_str();
        m_strUserMgmtPort = std::to_string(sitefiles::DEFAULT_USER_MGMT_PORT).c_str();
    }
    return TRUE;
}

void CSiteEditDlg::Refuse(const char* key, UINT nFocus)
{
    AfxMessageBox(CLangManager::LoadString(key));
    if (CWnd* edit = GetDlgItem(nFocus))
        edit->SetFocus();
}

int CSiteEditDlg::SelectedGroupIndex() const
{
    auto* groups = static_cast<CComboBox*>(GetDlgItem(IDC_GROUP));
    const int item = groups ? groups->GetCurSel() : -1;
    return item >= 0 ? int(groups->GetItemData(item)) : -1;
}

void CSiteEditDlg::OnOK()
{
    if (!m_pList)
        return;
    GetDlgItemText(IDC_CODE, m_strCode);
    GetDlgItemText(IDC_ADDRESS, m_strAddress);
    GetDlgItemText(IDC_NAME, m_strName);
    GetDlgItemText(IDC_PASSWORD, m_strPassword);
    GetDlgItemText(IDC_CONFIRM, m_strConfirm);
    m_bAutoConnect = IsDlgButtonChecked(IDC_AUTO_CONNECT) == BST_CHECKED;

    if (IsBlankText(m_strCode))
        return Refuse("_IDS_STR_ENTER_SITE_CODE", IDC_CODE);
    if (IsBlankText(m_strAddress))
        return Refuse(m_nPhoneMode ? "_IDS_STR_ENTER_TEL_NUM" : "_IDS_STR_ENTER_IP", IDC_ADDRESS);
    if (IsBlankText(m_strName))
        return Refuse("_IDS_STR_ENTER_SITE_NAME", IDC_NAME);
    if (m_strPassword != m_strConfirm)
        return Refuse("_IDS_STR_ENTER_PASSWD", IDC_CONFIRM);
    // The entry keeps 16 bits: a larger number would silently become another password.
    WORD password = 0;
    if (!ParsePassword(m_strConfirm, password))
        return Refuse("_IDS_STR_PASSWD_RANGE", IDC_CONFIRM);
    WORD controlPort = 0, videoPort = 0, userPort = 0;
    if (!ParsePort(m_strControlPort, controlPort) || !ParsePort(m_strVideoPort, videoPort) ||
        !ParsePort(m_strUserMgmtPort, userPort))
        return Refuse("_IDS_MSG_INPUT_FAIL_PORT", IDC_EDIT_PORTS);

    std::string dotted;
    if (m_nPhoneMode)
    {
        // A telephone number is dialled as typed, never looked up as a host name; it has to fit
        // the address field the dialler reads.
        if (m_strAddress.GetLength() >= int(sizeof(tagSITEINFO::szAddress)))
            return Refuse("_IDS_STR_ENTER_TEL_NUM", IDC_ADDRESS);
        dotted = std::string(m_strAddress);
    }
    else if (!ResolveHostAddress(std::string(m_strAddress), dotted))
        return Refuse("_IDS_STR_ENTER_IP", IDC_ADDRESS);

    tagSITECINFO entry{};
    entry.nKind = tagSITECINFO::KIND_SITE;
    SetField(entry.site.szName, m_strName);
    SetField(entry.site.szSiteCode, m_strCode);
    SetField(entry.site.szAddress, dotted.c_str());
    SetField(entry.szHost, m_strAddress);
    entry.site.wControlPort = controlPort;
    entry.wVideoPort = videoPort;
    entry.wUserMgmtPort = userPort;
    entry.site.wPassword = password;
    m_strStoredAddress = FieldText(entry.site.szAddress).c_str();

    std::vector<tagSITECINFO>& list = *m_pList;
    const int group = SelectedGroupIndex();
    const auto after = [&](int index) { return list.begin() + (index < 0 ? 0 : index + 1); };
    if (m_nMode == 1 && m_nEditedIndex >= 0 && m_nEditedIndex < int(list.size()))
    {
        if (group == m_nGroupIndex)
            list[size_t(m_nEditedIndex)] = entry;
        else
        {
            list.erase(list.begin() + m_nEditedIndex);
            const int target = group > m_nEditedIndex ? group - 1 : group;
            list.insert(after(target), entry);
        }
    }
    else
        list.insert(after(group), entry);

    const BOOL bLanMode = !m_nPhoneMode;
    if (m_bAutoConnect)
    {
        if (AfxMessageBox("Would you like to save a username and password to auto login with?",
                          MB_YESNO) == IDYES)
        {
            std::string user, secret;
            if (m_askLogin && m_askLogin(user, secret))
                WriteAutoLoginFile(sitefiles::AUTO_LOGIN, user, secret);
        }
        else
            DeleteAutoLoginFile(sitefiles::AUTO_LOGIN);
        SaveAutoConnectSite(entry, bLanMode);
    }
    else if (m_bWasAutoConnect)
    {
        DeleteAutoLoginFile(sitefiles::AUTO_LOGIN);
        DeleteAutoConnectSite(bLanMode);
    }
    m_bChanged = TRUE;
    EndDialog(IDOK);
}

void CSiteEditDlg::OnAddGroup()
{
    if (!m_pList)
        return;
    CNewGroupDlg dlg(this);
    dlg.SetSiteList(m_pList);
    if (dlg.DoModal() != IDOK)
        return;
    m_bChanged = TRUE;
    tagSITECINFO group{};
    group.nKind = tagSITECINFO::KIND_GROUP;
    SetField(group.site.szName, dlg.GetGroupName());
    m_pList->push_back(group);
    if (auto* groups = static_cast<CComboBox*>(GetDlgItem(IDC_GROUP)))
    {
        const int item = groups->AddString(group.site.szName);
        groups->SetItemData(item, DWORD_PTR(m_pList->size() - 1));
        groups->SetCurSel(item);
    }
}

void CSiteEditDlg::OnEditPorts()
{
    CConnectionPortsDlg dlg(this);
    dlg.SetControlPort(m_strControlPort);
    dlg.SetVideoPort(m_strVideoPort);
    dlg.SetUserMgmtPort(m_strUserMgmtPort);
    if (dlg.DoModal() != IDOK)
        return;
    m_strControlPort = dlg.GetControlPort();
    m_strVideoPort = dlg.GetVideoPort();
    m_strUserMgmtPort = dlg.GetUserMgmtPort();
}
