#include "remotesetup/SetupPasswordDlg.h"

#include "afx/WinApp.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "lang/LangManager.h"
#include "remotesetup/SetupPasswordFiles.h"
#include "tools/QProfile.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr UINT IDC_PASSWORD = 135;
constexpr UINT IDC_PROMPT = 136;
constexpr UINT IDC_LABEL = 137;
constexpr UINT IDC_DIGIT1 = 1327; // 1327..1335: digits 1 to 9
constexpr UINT IDC_DIGIT9 = 1335;
constexpr UINT IDC_DELETE = 1340;
constexpr UINT IDC_BACK = 1341;
constexpr UINT IDC_COMMA = 1342;
constexpr UINT IDC_DIGIT0 = 1343;
constexpr UINT IDC_RADIO_LEVEL2 = 1346;
constexpr UINT IDC_RADIO_LEVEL3 = 1347;
constexpr UINT IDC_RADIO_LEVEL1 = 1348;
constexpr UINT IDC_LEVEL_TITLE = 1665;
const char kPasswordWaitCaption[] = "Site password file download!!";

AFX_DLGITEM Key(UINT id, LPCSTR text, int column, int row)
{
    constexpr int kLeft = 20, kTop = 96, kSize = 44, kGap = 6;
    return {
        "BUTTON", text,  id,           kLeft + column * (kSize + kGap), kTop + row * (kSize + kGap),
        kSize,    kSize, BS_PUSHBUTTON};
}

const AFX_DLGTEMPLATE kTemplate = {
    CSetupPasswordDlg::IDD,
    "Setup Password",
    420,
    330,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"STATIC", "", IDC_PROMPT, 20, 12, 380, 18, SS_LEFT},
     {"STATIC", "&Password:", IDC_LABEL, 20, 38, 90, 20, SS_LEFT},
     {"EDIT", "", IDC_PASSWORD, 112, 36, 180, 24,
      ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
     {"STATIC", "", IDC_LEVEL_TITLE, 250, 96, 150, 18, SS_LEFT},
     {"BUTTON", "Level 2", IDC_RADIO_LEVEL2, 250, 120, 150, 22,
      BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
     {"BUTTON", "Level 3", IDC_RADIO_LEVEL3, 250, 146, 150, 22, BS_AUTORADIOBUTTON},
     {"BUTTON", "Level 1", IDC_RADIO_LEVEL1, 250, 172, 150, 22, BS_AUTORADIOBUTTON},
     Key(IDC_DIGIT1, "1", 0, 0),
     Key(IDC_DIGIT1 + 1, "2", 1, 0),
     Key(IDC_DIGIT1 + 2, "3", 2, 0),
     Key(IDC_DIGIT1 + 3, "4", 3, 0),
     Key(IDC_DIGIT1 + 4, "5", 0, 1),
     Key(IDC_DIGIT1 + 5, "6", 1, 1),
     Key(IDC_DIGIT1 + 6, "7", 2, 1),
     Key(IDC_DIGIT1 + 7, "8", 3, 1),
     Key(IDC_DIGIT9, "9", 0, 2),
     Key(IDC_DIGIT0, "0", 1, 2),
     Key(IDC_COMMA, ",", 2, 2),
     Key(IDC_BACK, "<", 3, 2),
     Key(IDC_DELETE, "Del", 0, 3),
     {"BUTTON", "OK", IDOK, 300, 36, 100, 26, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, 300, 280, 100, 26, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

CString Text(LPCSTR key)
{
    return CLangManager::LoadString(key);
}

CString ModelName()
{
    return g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : CString();
}

CQProfile SiteProfile()
{
    CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
    profile.SetProfileName(SitePasswordFilePath().c_str());
    return profile;
}
} // namespace

CSetupPasswordDlg::CSetupPasswordDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

int CSetupPasswordDlg::LevelOf(int nRadio)
{
    return nRadio == RADIO_LEVEL2 ? 2 : nRadio == RADIO_LEVEL3 ? 3 : 1;
}

LPCSTR CSetupPasswordDlg::LevelText(int nRadio)
{
    return nRadio == RADIO_LEVEL2   ? SETUP_LEVEL2_TEXT
           : nRadio == RADIO_LEVEL3 ? SETUP_LEVEL3_TEXT
                                    : SETUP_LEVEL1_TEXT;
}

void CSetupPasswordDlg::Message(LPCSTR pszKey)
{
    MessageBox(Text(pszKey), ModelName(), MB_OK);
}

BOOL CSetupPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::fill(std::begin(m_abUser1Rights), std::end(m_abUser1Rights), 0);
    std::fill(std::begin(m_abUser2Rights), std::end(m_abUser2Rights), 0);
    // Only what the site sends now counts: a copy left from an earlier run is deleted first.
    FetchSiteFile(this, SITE_PASSWORD_FILE, kPasswordWaitCaption);
    SetDlgItemText(IDC_PROMPT, Text("_IDS_MSG_PD_ENTRY_MSG"));
    if (m_bChangeMode)
        SetDlgItemText(IDC_LABEL, "&New Password:");
    if (CWnd* edit = GetDlgItem(IDC_PASSWORD))
        edit->SendMessage(EM_LIMITTEXT, MAX_PASSWORD);
    m_bConfirm = 0;
    m_nFailures = 0;
    m_nLevel = RADIO_LEVEL1;
    CQProfile profile = SiteProfile();
    // No file, or its Level 1 entry marked as unset: the site keeps no setup password.
    if (profile.GetProfileStringA("init", "data1", CQProfile::SITE_NO_PASSWORD) ==
        CQProfile::SITE_NO_PASSWORD)
    {
        Message("_IDS_SETUPPASSWORD_NOT_SETTING");
        EndDialog(IDCANCEL);
        return TRUE;
    }
    const CString level = profile.GetProfileStringA("init", "User", SETUP_LEVEL1_TEXT);
    m_nLevel = level == SETUP_LEVEL2_TEXT   ? RADIO_LEVEL2
               : level == SETUP_LEVEL3_TEXT ? RADIO_LEVEL3
                                            : RADIO_LEVEL1;
    SetTexts();
    UpdateData(FALSE);
    return TRUE;
}

void CSetupPasswordDlg::SetTexts()
{
    static const struct
    {
        UINT id;
        LPCSTR key;
    } texts[] = {
        {IDOK, "_IDS_SETUPPASSWORD_S_OK"},
        {IDCANCEL, "_IDS_SETUPPASSWORD_S_CANCEL"},
        {IDC_RADIO_LEVEL2, "_IDS_SETUPPASSWORD_C_RADIO_PW"},
        {IDC_RADIO_LEVEL3, "_IDS_SETUPPASSWORD_C_RADIO_PW2"},
        {IDC_RADIO_LEVEL1, "_IDS_SETUPPASSWORD_C_RADIO_PW3"},
        {IDC_DELETE, "_IDS_SETUPPASSWORD_C_BUTTON_WDEL"},
        {IDC_DIGIT1, "_IDS_SETUPPASSWORD_C_BUTTON_W1"},
        {IDC_DIGIT1 + 1, "_IDS_SETUPPASSWORD_C_BUTTON_W2"},
        {IDC_DIGIT1 + 2, "_IDS_SETUPPASSWORD_C_BUTTON_W3"},
        {IDC_DIGIT1 + 3, "_IDS_SETUPPASSWORD_C_BUTTON_W4"},
        {IDC_DIGIT1 + 4, "_IDS_SETUPPASSWORD_C_BUTTON_W5"},
        {IDC_DIGIT1 + 5, "_IDS_SETUPPASSWORD_C_BUTTON_W6"},
        {IDC_DIGIT1 + 6, "_IDS_SETUPPASSWORD_C_BUTTON_W7"},
        {IDC_DIGIT1 + 7, "_IDS_SETUPPASSWORD_C_BUTTON_W8"},
        {IDC_DIGIT9, "_IDS_SETUPPASSWORD_C_BUTTON_W9"},
        {IDC_COMMA, "_IDS_SETUPPASSWORD_C_BUTTON_WCOM"},
        {IDC_DIGIT0, "_IDS_SETUPPASSWORD_C_BUTTON_W0"},
        {IDC_BACK, "_IDS_SETUPPASSWORD_C_BUTTON_WBACK"},
        {IDC_LEVEL_TITLE, "_IDS_MSG_PD_SELECTUSERLEVEL"},
    };
    for (const auto& text : texts)
        SetDlgItemText(text.id, Text(text.key));
    SetWindowText(ModelName());
}

void CSetupPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, MAX_PASSWORD);
    DDX_Radio(pDX, IDC_RADIO_LEVEL2, m_nLevel);
}

void CSetupPasswordDlg::ShowMembers()
{
    UpdateData(FALSE);
}

BOOL CSetupPasswordDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_PASSWORD && code == EN_SETFOCUS)
        m_pKeypadTarget = &m_strPassword;
    else if (id == IDC_PASSWORD && code == EN_KILLFOCUS)
        GetDlgItemText(IDC_PASSWORD, m_strPassword);
    else if (code == BN_CLICKED &&
             ((id >= IDC_DIGIT1 && id <= IDC_DIGIT9) || (id >= IDC_DELETE && id <= IDC_DIGIT0)))
    {
        OnKeypad(id);
        return TRUE;
    }
    else if (code == BN_CLICKED && id >= IDC_RADIO_LEVEL2 && id <= IDC_RADIO_LEVEL1)
    {
        m_nLevel = int(id - IDC_RADIO_LEVEL2);
        if (m_pKeypadTarget)
            m_pKeypadTarget->Empty();
        ShowMembers();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSetupPasswordDlg::OnKeypad(UINT nID)
{
    // The keypad types into the password box only once that box has had the focus.
    if (!m_pKeypadTarget)
        return;
    CString& target = *m_pKeypadTarget;
    if (nID >= IDC_DIGIT1 && nID <= IDC_DIGIT9)
        target += char('1' + (nID - IDC_DIGIT1));
    else if (nID == IDC_DIGIT0)
        target += '0';
    else if (nID == IDC_COMMA)
        target += ',';
    else if (nID == IDC_BACK && !target.IsEmpty())
        target = target.Left(target.GetLength() - 1);
    else if (nID == IDC_DELETE)
        target.Empty();
    if (target.GetLength() > MAX_PASSWORD)
        target = target.Left(MAX_PASSWORD);
    ShowMembers();
}

void CSetupPasswordDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_bSecureSearch = TRUE;
    if (m_nMode != 0 && m_nLevel != RADIO_LEVEL1 && !CheckSearchAuthority(&m_bSecureSearch))
    {
        MessageBox(Text("_IDS_MSG_INVALID_AUTHORITY"), AfxGetAppName(), MB_OK);
        return;
    }
    CQProfile profile = SiteProfile();
    if (m_bChangeMode)
    {
        profile.SavePasswd(1, m_strPassword);
        CDialog::OnOK();
        return;
    }
    if (g_pRemoteSetupConsole)
        g_pRemoteSetupConsole->SetUserLevel(m_nLevel);
    const int level = LevelOf(m_nLevel);
    if (!profile.HasPasswd(level))
    {
        // A level without a password of its own is not opened without one.
        if (level != 1)
            return Refuse();
        return CreateFirstPassword(profile);
    }
    if (profile.CheckPasswd(level, m_strPassword))
        return Accept();
    Refuse();
}

void CSetupPasswordDlg::CreateFirstPassword(CQProfile& profile)
{
    if (m_bConfirm)
    {
        if (m_strPassword != m_strFirstEntry)
        {
            m_bConfirm = 0;
            m_strPassword = m_strFirstEntry;
            m_strFirstEntry.Empty();
            SetDlgItemText(IDC_PROMPT, Text("_IDS_MSG_PD_ENTRY_MSG"));
            ShowMembers();
            Message("_IDS_MSG_PD_MISMATCH_MSG");
            return;
        }
        profile.SavePasswd(1, m_strPassword);
        return Accept();
    }
    if (MessageBox(Text("_IDS_MSG_PD_CREATE_MSG"), ModelName(), MB_YESNO) != IDYES)
        return Refuse();
    profile.WriteProfileStringA("init", "User", SETUP_LEVEL1_TEXT);
    m_bConfirm = 1;
    m_strFirstEntry = m_strPassword;
    m_strPassword.Empty();
    SetDlgItemText(IDC_PROMPT, Text("_IDS_MSG_PD_CONFIRM_MSG"));
    ShowMembers();
}

void CSetupPasswordDlg::Accept()
{
    CQProfile profile = SiteProfile();
    profile.WriteProfileStringA("init", "User", LevelText(m_nLevel));
    if (g_pRemoteSetupConsole)
        g_pRemoteSetupConsole->AllowSecureSearch(
            m_nMode == 0 || m_nLevel == RADIO_LEVEL1 ? TRUE : m_bSecureSearch);
    CDialog::OnOK();
}

void CSetupPasswordDlg::Refuse()
{
    Message("_IDS_MSG_PD_INVALID_MSG");
    if (++m_nFailures >= MAX_FAILURES)
    {
        EndDialog(IDCANCEL);
        return;
    }
    if (CWnd* edit = GetDlgItem(IDC_PASSWORD))
    {
        GotoDlgCtrl(edit);
        edit->SendMessage(EM_SETSEL, 0, SELECT_ON_RETRY);
    }
}

void CSetupPasswordDlg::OnCancel()
{
    if (m_bConfirm)
    {
        m_bConfirm = 0;
        SetDlgItemText(IDC_PROMPT, Text("_IDS_MSG_PD_ENTRY_MSG"));
        return;
    }
    CDialog::OnCancel();
}

BOOL CSetupPasswordDlg::CheckSearchAuthority(BOOL* pbSecureSearch)
{
    // Byte 10: search; byte 13: search of the secure channels.
    constexpr int kSearch = 10, kSecureSearch = 13;
    *pbSecureSearch = FALSE;
    const BOOL level2 = FetchRightsFile(this, SITE_LEVEL2_RIGHTS, m_abUser1Rights);
    const BOOL level3 = FetchRightsFile(this, SITE_LEVEL3_RIGHTS, m_abUser2Rights);
    const BYTE* rights = m_nLevel == RADIO_LEVEL2 ? (level2 ? m_abUser1Rights : nullptr)
                                                  : (level3 ? m_abUser2Rights : nullptr);
    if (!rights || !rights[kSearch])
        return FALSE;
    *pbSecureSearch = rights[kSecureSearch] != 0;
    return TRUE;
}

BOOL RunSetupPasswordDlg(int nMode, CWnd* pParent)
{
    CSetupPasswordDlg dialog(pParent);
    dialog.m_nMode = nMode;
    return dialog.DoModal() == IDOK;
}

BOOL RunPasswordChangeDlg()
{
    CSetupPasswordDlg dialog(nullptr);
    dialog.m_bChangeMode = 1;
    return dialog.DoModal() == IDOK;
}
