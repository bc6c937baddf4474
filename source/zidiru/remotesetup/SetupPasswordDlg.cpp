/*
 * Asks for a site's setup password in a modal dialog with an on-screen keypad and a choice of
 * level. Opening it downloads the site's password file, and the dialog closes at once if that
 * fails or no setup password is kept. OK checks the entry for the chosen level against the file,
 * or saves it in change mode. Edit box, keypad and checks meet in m_strPassword, so the box is
 * copied into it before a key press and on OK. A match records the level and closes; repeated
 * refusals end the dialog as cancelled.
 */
#include "remotesetup/SetupPasswordDlg.h"

#include "afx/WinApp.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SessionSetupSite.h"
#include "image/DibEx.h"
#include "lang/LangManager.h"
#include "remotesetup/SetupPasswordFiles.h"
#include "session/SessionPool.h"
#include "tools/QProfile.h"
#include "win/Path.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr UINT IDC_PASSWORD = 135;
constexpr UINT IDC_PROMPT = 136;
constexpr UINT IDC_LABEL = 137;
constexpr UINT IDC_DIGIT1 = CPasswordKeypad::IDC_DIGIT1;
constexpr UINT IDC_DIGIT9 = CPasswordKeypad::IDC_DIGIT9;
constexpr UINT IDC_DELETE = CPasswordKeypad::IDC_DELETE;
constexpr UINT IDC_BACK = CPasswordKeypad::IDC_BACK;
constexpr UINT IDC_COMMA = CPasswordKeypad::IDC_COMMA;
constexpr UINT IDC_DIGIT0 = CPasswordKeypad::IDC_DIGIT0;
// The ids run Level 2, Level 3, Level 1. DDX_Radio and OnCommand both store the offset from 1346
// in m_nLevel, so the Level 1 radio (1348) gives 2; LevelOf turns the offset back into a level
// number.
constexpr UINT IDC_RADIO_LEVEL2 = 1346;
constexpr UINT IDC_RADIO_LEVEL3 = 1347;
constexpr UINT IDC_RADIO_LEVEL1 = 1348;
constexpr UINT IDC_LEVEL_TITLE = 1665;
const char kPasswordWaitCaption[] = "Site password file download!!";

// The keypad keys in the skin's order: Del, 1 2 3, 4 5 6, 7 8 9, comma 0 back.
constexpr UINT kKeyIds[CSetupPasswordDlg::KEYS] = {
    IDC_DELETE,     IDC_DIGIT1,     IDC_DIGIT1 + 1, IDC_DIGIT1 + 2, IDC_DIGIT1 + 3,
    IDC_DIGIT1 + 4, IDC_DIGIT1 + 5, IDC_DIGIT1 + 6, IDC_DIGIT1 + 7, IDC_DIGIT9,
    IDC_COMMA,      IDC_DIGIT0,     IDC_BACK};
// Indexed together with kKeyIds and the skin's key places, so the three have to keep the same
// order.
const char* const kKeyTexts[CSetupPasswordDlg::KEYS] = {"Del", "1", "2", "3", "4", "5", "6",
                                                        "7",   "8", "9", ",", "0", "<"};
// The plain keypad where the skin's stands: Del above rows of three keys.
constexpr int kKeyLeft = 175, kKeyTop = 40, kKeyWidth = 28, kKeyHeight = 19, kKeyPitchX = 30,
              kKeyPitchY = 21;
// Tried in this order; the first picture that loads is used.
const char* const kSkinPictures[] = {"\\QD5Setup.Bmp", "\\Setup.Bmp"};

// Key 0 stands alone in the middle of the top row and the rest fill rows of three. Key 5 has
// column (5 - 1) % 3 = 1 and row (5 - 1) / 3 + 1 = 2, so it lies at x 175 + 30 = 205 and y 40 + 2
// * 21 = 82.
AFX_DLGITEM Key(int key)
{
    const int column = key == 0 ? 1 : (key - 1) % 3, row = key == 0 ? 0 : (key - 1) / 3 + 1;
    return {"BUTTON",
            kKeyTexts[key],
            kKeyIds[key],
            kKeyLeft + column * kKeyPitchX,
            kKeyTop + row * kKeyPitchY,
            kKeyWidth,
            kKeyHeight,
            BS_PUSHBUTTON};
}

// The face of the skin: the prompt along the top, the password and the levels on the left, the
// keypad on the right, OK and Cancel at the bottom.
const AFX_DLGTEMPLATE kTemplate = {
    CSetupPasswordDlg::IDD,
    "Setup Password",
    360,
    240,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"STATIC", "", IDC_PROMPT, 12, 6, 336, 18, SS_LEFT},
     {"STATIC", "&Password:", IDC_LABEL, 12, 36, 150, 16, SS_LEFT},
     {"EDIT", "", IDC_PASSWORD, 12, 54, 150, 22,
      ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
     {"STATIC", "", IDC_LEVEL_TITLE, 12, 88, 150, 16, SS_LEFT},
     {"BUTTON", "Level 2", IDC_RADIO_LEVEL2, 12, 106, 150, 20,
      BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
     {"BUTTON", "Level 3", IDC_RADIO_LEVEL3, 12, 128, 150, 20, BS_AUTORADIOBUTTON},
     {"BUTTON", "Level 1", IDC_RADIO_LEVEL1, 12, 150, 150, 20, BS_AUTORADIOBUTTON},
     Key(0),
     Key(1),
     Key(2),
     Key(3),
     Key(4),
     Key(5),
     Key(6),
     Key(7),
     Key(8),
     Key(9),
     Key(10),
     Key(11),
     Key(12),
     {"BUTTON", "OK", IDOK, 190, 200, 76, 26, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, 272, 200, 76, 26, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

CString Text(LPCSTR key)
{
    return CLangManager::LoadString(key);
}

CString ModelName()
{
    // Without a setup console the message boxes and the window title get an empty text.
    return g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : CString();
}

// Returns a new object on each call: OnInitDialog, OnOK and Accept share the file, not the
// profile.
CQProfile SiteProfile()
{
    CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
    profile.SetProfileName(SitePasswordFilePath().c_str());
    return profile;
}
} // namespace

// Only painting is mapped here; the password box, the keypad and the radios are picked out by id
// in OnCommand.
BEGIN_MESSAGE_MAP(CSetupPasswordDlg, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSetupPasswordDlg::CSetupPasswordDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CSetupPasswordDlg::~CSetupPasswordDlg() = default;

// Without a console, a skin or a picture this returns before it has touched a control, so the
// plain template stays as it was laid out.
void CSetupPasswordDlg::ApplySkin()
{
    tagSETUPPASSWORDSKIN skin{};
    if (!g_pRemoteSetupConsole || !g_pRemoteSetupConsole->GetSetupPasswordSkin(&skin))
        return;
    auto picture = std::make_unique<CDibEx>();
    bool loaded = false;
    for (const char* name : kSkinPictures)
        if (!loaded)
            loaded =
                picture->ReadDib(win::NativePath(std::string(skin.strImageFolder) + name).c_str());
    if (!loaded)
        return; // no picture: the plain controls stay
    // The member has to be set before PlaceKeys, which hands the keys a bare pointer to this
    // picture; the dialog remains its owner.
    m_pBackground = std::move(picture);
    m_ptFaceCell = CPoint(skin.dialog.cellX, skin.dialog.cellY);
    m_szFace = CSize(skin.dialog.cx, skin.dialog.cy);
    m_ptKeypad = CPoint(skin.keypad.x, skin.keypad.y);
    m_ptKeypadCell = CPoint(skin.keypad.cellX, skin.keypad.cellY);
    m_szKeypad = CSize(skin.keypad.cx, skin.keypad.cy);
    // The client takes the face's size; the frame keeps its own.
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // Window size less client size is what the frame takes. With a client of 360 in a window of
    // 366, a face 640 wide needs 640 + 366 - 360 = 646.
    const int cx = skin.dialog.cx + window.Width() - client.Width();
    const int cy = skin.dialog.cy + window.Height() - client.Height();
    SetWindowPos(nullptr, (::GetSystemMetrics(SM_CXSCREEN) - cx) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - cy) / 2, cx, cy, SWP_NOZORDER);
    PlaceKeys(skin);
    Invalidate(TRUE);
}

void CSetupPasswordDlg::PlaceKeys(const tagSETUPPASSWORDSKIN& skin)
{
    for (int k = 0; k < KEYS; ++k)
    {
        const tagSKINPLACE& place = skin.keys[k];
        // The plain key goes first because the skinned one takes over its id; with both present, a
        // lookup by id could reach the wrong window.
        if (CWnd* plain = GetDlgItem(kKeyIds[k]))
            plain->DestroyWindow();
        const CRect rect(place.x, place.y, place.x + place.cx, place.y + place.cy);
        if (!m_aKeys[k].Create(kKeyTexts[k], WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this,
                               kKeyIds[k]))
            continue;
        m_aKeys[k].SetSkin(m_pBackground.get(), place.cellX, place.cellY, place.cx, place.cy);
        m_aKeys[k].SetButtonType(CSkinButton::TYPE_PUSH, 0);
    }
}

void CSetupPasswordDlg::OnPaint()
{
    // Constructed even when there is no picture: its BeginPaint validates the window, and without
    // that WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (!m_pBackground)
        return;
    // The face is drawn from the client's corner and would cover the keypad if it were drawn
    // second.
    m_pBackground->DrawArea(&dc, CPoint(0, 0), m_ptFaceCell, m_szFace, SRCCOPY);
    m_pBackground->DrawArea(&dc, m_ptKeypad, m_ptKeypadCell, m_szKeypad, SRCCOPY);
}

// Turns the radio's index into the number by which OnOK asks the profile for a password; an index
// that is neither of the first two counts as level 1.
int CSetupPasswordDlg::LevelOf(int nRadio)
{
    return nRadio == RADIO_LEVEL2 ? 2 : nRadio == RADIO_LEVEL3 ? 3 : 1;
}

// The same words are compared with the file's User entry in OnInitDialog, so writing and reading
// have to keep to these constants.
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
    // The skin comes before SetTexts because it replaces the key windows, and the new ones have to
    // receive the translated texts.
    ApplySkin();
    m_pSite = std::make_unique<CSessionSetupSite>(g_pServiceManager, this);
    // Only what the site sends now counts: a copy left from an earlier run is deleted first, and
    // a file that did not come is said so, not taken for a site without a password.
    if (!FetchSiteFile(*m_pSite, this, SITE_PASSWORD_FILE, kPasswordWaitCaption))
    {
        Message("_IDS_SETUPPASSWORD_DOWNLOAD_FAIL");
        // DoModal then returns IDCANCEL, so the functions that run the dialog report FALSE.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetDlgItemText(IDC_PROMPT, Text("_IDS_MSG_PD_ENTRY_MSG"));
    if (m_bChangeMode)
        SetDlgItemText(IDC_LABEL, "&New Password:");
    // This limits what the user types; text set by the program, as after a keypad press, is
    // checked in DoDataExchange.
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
    // An entry that is neither Level 2's nor Level 3's word selects Level 1.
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
    // DDX_Radio starts at the radio that carries WS_GROUP and counts on through its group, so the
    // template has to keep Level 2 first and the others in id order.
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
    // Focus in the box makes m_strPassword the keypad's target, and leaving the box saves its text
    // there. Both cases still go on to CDialog::OnCommand, while keypad and radio clicks end here.
    if (id == IDC_PASSWORD && code == EN_SETFOCUS)
        m_keypad.SetTarget(&m_strPassword);
    else if (id == IDC_PASSWORD && code == EN_KILLFOCUS)
        GetDlgItemText(IDC_PASSWORD, m_strPassword);
    else if (code == BN_CLICKED && CPasswordKeypad::IsKey(id))
    {
        OnKeypad(id);
        return TRUE;
    }
    else if (code == BN_CLICKED && id >= IDC_RADIO_LEVEL2 && id <= IDC_RADIO_LEVEL1)
    {
        // Changing the level drops the entry typed for the former one; ShowMembers then empties
        // the box and checks the new radio.
        m_nLevel = int(id - IDC_RADIO_LEVEL2);
        if (m_keypad.GetTarget())
            m_keypad.GetTarget()->Empty();
        ShowMembers();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSetupPasswordDlg::OnKeypad(UINT nID)
{
    // The keypad types into the password box only once that box has had the focus.
    if (!m_keypad.GetTarget())
        return;
    // A key that takes no focus leaves the box's typed characters where they are: they count.
    if (m_keypad.GetTarget() == &m_strPassword)
        GetDlgItemText(IDC_PASSWORD, m_strPassword);
    // Press changes the string and not the window, so ShowMembers has to write the result back
    // into the box.
    m_keypad.Press(nID);
    ShowMembers();
}

// The stages run in a fixed order: dialog data, search rights, change mode, then the password
// itself. Each returns once it has settled the outcome, so a later stage can rely on the earlier
// ones having passed.
void CSetupPasswordDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_bSecureSearch = TRUE;
    // Mode 0 and Level 1 skip the rights check and keep m_bSecureSearch TRUE. A refusal here
    // leaves the dialog open and does not count in m_nFailures.
    if (m_nMode != 0 && m_nLevel != RADIO_LEVEL1 && !CheckSearchAuthority(&m_bSecureSearch))
    {
        MessageBox(Text("_IDS_MSG_INVALID_AUTHORITY"), AfxGetAppName(), MB_OK);
        return;
    }
    CQProfile profile = SiteProfile();
    if (m_bChangeMode)
    {
        // Change mode saves under level 1 and closes before the steps below, so the console's user
        // level stays as it was.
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
    // The site's file decides the work of its hashes (within the station's own bound).
    BOOL matches = FALSE;
    const CString password = m_strPassword;
    // The result is read right after the call, so the work has to be done when RunPasswordWork
    // returns; since matches starts as FALSE, work that did not run ends in Refuse. The work uses
    // a copy of the entry, apart from the member that the dialog's handlers rewrite.
    RunPasswordWork(this, [&] { matches = profile.CheckPasswd(level, password); });
    if (matches)
        return Accept();
    Refuse();
}

// Takes two presses of OK. The first keeps the entry and asks for it again; as no password is
// saved yet, the second finds none either and OnOK comes back here to compare the two.
void CSetupPasswordDlg::CreateFirstPassword(CQProfile& profile)
{
    if (m_bConfirm)
    {
        if (m_strPassword != m_strFirstEntry)
        {
            m_bConfirm = 0;
            // The first entry goes back into the box before it is forgotten. With m_bConfirm at 0
            // the next OK starts the creation over, question included.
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

// Reached after a matching password or a confirmed new one; change mode closes without it.
void CSetupPasswordDlg::Accept()
{
    CQProfile profile = SiteProfile();
    profile.WriteProfileStringA("init", "User", LevelText(m_nLevel));
    // Mode 0 and Level 1 allow secure search outright; otherwise the finding of
    // CheckSearchAuthority during this same OK decides.
    if (g_pRemoteSetupConsole)
        g_pRemoteSetupConsole->AllowSecureSearch(
            m_nMode == 0 || m_nLevel == RADIO_LEVEL1 ? TRUE : m_bSecureSearch);
    CDialog::OnOK();
}

// Shared by a wrong password, a level that has none and a declined creation: the three raise one
// counter, which OnInitDialog sets to 0.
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
        // The old entry is left in the box but selected, so the next character typed replaces it.
        GotoDlgCtrl(edit);
        edit->SendMessage(EM_SETSEL, 0, SELECT_ON_RETRY);
    }
}

void CSetupPasswordDlg::OnCancel()
{
    // While a new password awaits its confirmation, Cancel goes back to the entry prompt and keeps
    // the dialog open; a second Cancel closes it. The kept first entry is overwritten when the
    // creation starts again.
    if (m_bConfirm)
    {
        m_bConfirm = 0;
        SetDlgItemText(IDC_PROMPT, Text("_IDS_MSG_PD_ENTRY_MSG"));
        return;
    }
    CDialog::OnCancel();
}

// The secure flag is set to FALSE before anything is fetched, so a refusal leaves it FALSE for the
// caller.
BOOL CSetupPasswordDlg::CheckSearchAuthority(BOOL* pbSecureSearch)
{
    // Byte 10: search; byte 13: search of the secure channels.
    constexpr int kSearch = 10, kSecureSearch = 13;
    *pbSecureSearch = FALSE;
    if (!m_pSite)
        m_pSite = std::make_unique<CSessionSetupSite>(g_pServiceManager, this);
    const BOOL level2 = FetchRightsFile(*m_pSite, this, SITE_LEVEL2_RIGHTS, m_abUser1Rights);
    const BOOL level3 = FetchRightsFile(*m_pSite, this, SITE_LEVEL3_RIGHTS, m_abUser2Rights);
    // Both files are fetched but the chosen level's own one counts: Level 2 is refused when its
    // file did not come, even if Level 3's did. The null pointer stands for a file that is
    // missing.
    const BYTE* rights = m_nLevel == RADIO_LEVEL2 ? (level2 ? m_abUser1Rights : nullptr)
                                                  : (level3 ? m_abUser2Rights : nullptr);
    if (!rights || !rights[kSearch])
        return FALSE;
    *pbSecureSearch = rights[kSecureSearch] != 0;
    return TRUE;
}

BOOL RunSetupPasswordDlg(int nMode, CWnd* pParent)
{
    // The mode is set before DoModal because OnOK reads it while the dialog runs. FALSE covers a
    // cancel, a failed download and too many refusals alike.
    CSetupPasswordDlg dialog(pParent);
    dialog.m_nMode = nMode;
    return dialog.DoModal() == IDOK;
}

BOOL RunPasswordChangeDlg()
{
    CSetupPasswordDlg dialog(nullptr);
    // OnInitDialog downloads and checks the file in change mode too, so a site that keeps no setup
    // password ends here with FALSE.
    dialog.m_bChangeMode = 1;
    return dialog.DoModal() == IDOK;
}
