/*
 * Shows and edits the rights of two user columns and the passwords of three levels, and sends what
 * changed to the site. On opening, the page reads the user's level from the local password file,
 * enables what that level may edit, then loads the rights through m_pModel and copies them to the
 * sheet. The typed passwords live in m_astrFields, shared by the edit fields, the keypad and Send;
 * UpdateData moves text between the fields and these strings. Send handles the rights first and
 * the passwords after them. Without the model that OnInitDialog creates, Send does nothing.
 */
#include "remotesetup/RemotePasswordSetup.h"

#include "afx/WaitCursor.h"
#include "afx/WinApp.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageUi.h"
#include "devicesetup/SetupSite.h"
#include "devicesetup/SkinLayout.h"
#include "image/DibEx.h"
#include "lang/LangManager.h"
#include "remotesetup/SetupPasswordFiles.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/WaitWithMessagePump.h"
#include "tools/QProfile.h"

#include <iterator>

namespace
{
// Fields 2125..2133 by profile level and kind (old, new, confirmation).
constexpr UINT kOldField[3] = {2127, 2125, 2126};
// Index 0 is level 1, whose fields are 2127, 2130 and 2133, while levels 2 and 3 have the lower
// ids of each group. The ids don't follow the level, so look them up here instead of computing
// them.
constexpr UINT kNewField[3] = {2130, 2128, 2129};
constexpr UINT kConfirmField[3] = {2133, 2131, 2132};
constexpr UINT IDC_HELP_BUTTON = 1005;
constexpr UINT IDC_DIGIT1 = CPasswordKeypad::IDC_DIGIT1;
constexpr UINT IDC_DIGIT9 = CPasswordKeypad::IDC_DIGIT9;
constexpr UINT IDC_DELETE = CPasswordKeypad::IDC_DELETE;
constexpr UINT IDC_BACK = CPasswordKeypad::IDC_BACK;
constexpr UINT IDC_COMMA = CPasswordKeypad::IDC_COMMA;
constexpr UINT IDC_DIGIT0 = CPasswordKeypad::IDC_DIGIT0;
constexpr UINT IDC_SEPARATOR = 1602;
// The separator line stands at the left margin, this far above the Send button.
constexpr int kSeparatorX = 12, kSeparatorGap = 12;
// The site settles a file before the next request: fixed pauses with the window painting.
constexpr DWORD kSettleWait = 500;
// Sites of these models have no screen division to grant.
constexpr int kModelsWithoutDivision[] = {1004, 3000, 4000};
const char kWaitCaption[] = "Password Setup download!!";
const char kWaitAnimation[] = "\\Data\\findcomp.avi";
const char kAuditMessage[] = "Password setup change";

// One row of rights: its label, the byte of the record and the boxes of both columns.
struct tagRIGHTSROW
{
    UINT nLabel;
    LPCSTR pszLabelKey;
    // Offset in the rights record. The rows stand in display order, not in byte order: the third
    // row holds byte 11 and the fourth byte 2.
    int nByte;
    UINT nBox1, nBox2;
    // Null for rows whose boxes carry no text of their own.
    LPCSTR pszBoxKey1, pszBoxKey2;
};
// The one table behind the template, the texts, the enabling and the transfer of rights. A new row
// needs an offset no other row uses, and RIGHTS_ROWS must grow with it.
const tagRIGHTSROW kRows[CRemotePasswordSetup::RIGHTS_ROWS] = {
    {1045, "_IDS_REMOTE_PASSWORD_C_STATIC_CAMSETUP", 0, 1347, 1348,
     "_IDS_REMOTE_PASSWORD_C_CAMERA_CHECK1", "_IDS_REMOTE_PASSWORD_C_CAMERA_CHECK2"},
    {1089, "_IDS_REMOTE_PASSWORD_C_STATIC_MOTIONSETUP", 1, 1349, 1350,
     "_IDS_REMOTE_PASSWORD_C_MOTION_CHECK1", "_IDS_REMOTE_PASSWORD_C_MOTION_CHECK2"},
    {1645, "_IDS_STATIC_SCHEDULE", 11, 1369, 1370, nullptr, nullptr},
    {1090, "_IDS_REMOTE_PASSWORD_C_STATIC_DIVSETUP", 2, 1351, 1352,
     "_IDS_REMOTE_PASSWORD_C_DIVIDE_CHECK1", "_IDS_REMOTE_PASSWORD_C_DIVIDE_CHECK2"},
    {1091, "_IDS_REMOTE_PASSWORD_C_STATIC_MODEMSETUP", 3, 1353, 1354,
     "_IDS_REMOTE_PASSWORD_C_MODEM_CHECK1", "_IDS_REMOTE_PASSWORD_C_MODEM_CHECK2"},
    {1092, "_IDS_REMOTE_PASSWORD_C_STATIC_SITEINFO", 4, 1355, 1356,
     "_IDS_REMOTE_PASSWORD_C_SITEINFO_CHECK1", "_IDS_REMOTE_PASSWORD_C_SITEINFO_CHECK2"},
    {1093, "_IDS_REMOTE_PASSWORD_C_STATIC_SYSSETUP", 5, 1357, 1358,
     "_IDS_REMOTE_PASSWORD_C_SYSTEM_CHECK1", "_IDS_REMOTE_PASSWORD_C_SYSTEM_CHECK2"},
    {1644, "_IDS_STATIC_AUDIO", 7, 1367, 1368, nullptr, nullptr},
    {1643, "_IDS_STATIC_MTRACKING", 8, 1365, 1366, nullptr, nullptr},
    {1640, "_IDS_STATIC_PPASS_DISK_ALLOCATION", 6, 1359, 1360, nullptr, nullptr},
    {1642, "_IDS_STATIC_EMAP", 9, 1363, 1364, nullptr, nullptr},
    {1641, "_IDS_STATIC_SEARCH_EXIT", 10, 1361, 1362, nullptr, nullptr},
    {1647, "_IDS_STR_VIEW_OF_SEC_CH", 13, 1373, 1374, nullptr, nullptr},
    {1646, "_IDS_STATIC_DISPLAY_EXIT", 12, 1371, 1372, nullptr, nullptr},
};
// Index into kRows of the screen division row, label 1090. It has to follow when rows are inserted
// or moved above it.
constexpr int kDivisionRow = 3;

// Layout in pixels: the rights list on the left, the password columns and keypad on the right.
constexpr int kRowTop = 34, kRowPitch = 24, kRowHeight = 20;
// The first box spans 214 to 266, which leaves two pixels before the second.
constexpr int kBoxX[2] = {214, 268};
// A level box holds its check and the level's name ("Level 2") in the gap between columns.
constexpr int kBoxWidth = 52;
constexpr int kColumnX = 338, kColumnPitch = 98, kColumnWidth = 90;
constexpr int kKeyX = 338, kKeyY = 226, kKeyPitchX = 46, kKeyPitchY = 30, kKeyW = 42, kKeyH = 26;
// Runs parallel to kKeyIds: the same index gives a key's text and its id.
const char* const kKeyTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ",", "0", "<-"};
constexpr UINT kKeyIds[] = {IDC_DIGIT1,     IDC_DIGIT1 + 1, IDC_DIGIT1 + 2, IDC_DIGIT1 + 3,
                            IDC_DIGIT1 + 4, IDC_DIGIT1 + 5, IDC_DIGIT1 + 6, IDC_DIGIT1 + 7,
                            IDC_DIGIT9,     IDC_COMMA,      IDC_DIGIT0,     IDC_BACK};

// Lays out the plain page, which stays in use when there is no skin. Labels without text here get
// theirs in SetTexts.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(CRemotePasswordSetup::IDD, "Password Setup");
    auto add = [&t](AFX_DLGITEM item) { t.items.push_back(item); };
    add({"STATIC", "Setup list", 1086, 12, 10, 196, 18, SS_LEFT});
    add({"STATIC", "1-User", 1087, kBoxX[0], 10, 52, 18, SS_LEFT});
    add({"STATIC", "2-User", 1088, kBoxX[1], 10, 52, 18, SS_LEFT});
    for (int r = 0; r < CRemotePasswordSetup::RIGHTS_ROWS; ++r)
    {
        // Row 0 stands at 34 and the last, row 13, at 34 + 13 * 24 = 346, so it ends at 366, above
        // the separator at 390.
        const int y = kRowTop + r * kRowPitch;
        add({"STATIC", "", kRows[r].nLabel, 12, y, 196, kRowHeight, SS_LEFT});
        add({"BUTTON", "", kRows[r].nBox1, kBoxX[0], y, kBoxWidth, kRowHeight,
             BS_AUTOCHECKBOX | WS_TABSTOP});
        add({"BUTTON", "", kRows[r].nBox2, kBoxX[1], y, kBoxWidth, kRowHeight,
             BS_AUTOCHECKBOX | WS_TABSTOP});
    }
    add({"BUTTON", "Password", 1094, kColumnX - 8, 4, 3 * kColumnPitch + 8, 214, BS_GROUPBOX});
    // One column for each password level. Level 3 (c = 2) starts at 338 + 2 * 98 = 534, with
    // labels 1097, 1100, 1103 and 1106; SetTexts relies on the same numbering.
    for (int c = 0; c < 3; ++c)
    {
        const int x = kColumnX + c * kColumnPitch;
        const DWORD edit = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
        add({"STATIC", "", UINT(1095 + c), x, 24, kColumnWidth, 18, SS_LEFT});
        add({"STATIC", "Old", UINT(1098 + c), x, 46, kColumnWidth, 16, SS_LEFT});
        add({"EDIT", "", kOldField[c], x, 64, kColumnWidth, 22, edit});
        add({"STATIC", "New", UINT(1101 + c), x, 94, kColumnWidth, 16, SS_LEFT});
        add({"EDIT", "", kNewField[c], x, 112, kColumnWidth, 22, edit});
        add({"STATIC", "Confirm", UINT(1104 + c), x, 142, kColumnWidth, 16, SS_LEFT});
        add({"EDIT", "", kConfirmField[c], x, 160, kColumnWidth, 22, edit});
    }
    // Three keys to a row: the comma, k = 9, falls in column 0 of the fourth row, at 338, 316. Del
    // stands apart, to the right of the first row.
    for (size_t k = 0; k < std::size(kKeyIds); ++k)
        add({"BUTTON", kKeyTexts[k], kKeyIds[k], kKeyX + int(k % 3) * kKeyPitchX,
             kKeyY + int(k / 3) * kKeyPitchY, kKeyW, kKeyH, BS_PUSHBUTTON});
    add({"BUTTON", "Del", IDC_DELETE, kKeyX + 3 * kKeyPitchX, kKeyY, kKeyW, kKeyH, BS_PUSHBUTTON});
    add({"STATIC", "", IDC_SEPARATOR, 12, 390, SETUP_PAGE_WIDTH - 24, 2, SS_ETCHEDHORZ});
    add({"BUTTON", "Send", CRemotePasswordSetup::IDC_SEND, 330, 402, 110, 26,
         BS_PUSHBUTTON | WS_TABSTOP});
    add({"BUTTON", "Help", IDC_HELP_BUTTON, 444, 402, 40, 26,
         BS_PUSHBUTTON}); // no help topic: hidden
    return t;
}
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

CString Text(LPCSTR key)
{
    return CLangManager::LoadString(key);
}

// The local copy of the site's password file, fetched when the sheet opened.
CQProfile LocalProfile(CSetupSite& site)
{
    CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
    profile.SetProfileName((site.GetRemoteFolder() + SITE_PASSWORD_FILE).c_str());
    return profile;
}

// Turns a field's control id into its index in m_astrFields, the inverse of the FIRST_FIELD + i
// used in DoDataExchange. The caller must pass one of the page's field ids.
int FieldIndex(UINT nID)
{
    return int(nID) - CRemotePasswordSetup::FIRST_FIELD;
}
} // namespace

BEGIN_MESSAGE_MAP(CRemotePasswordSetup, CPropertyPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CRemotePasswordSetup::CRemotePasswordSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

CRemotePasswordSetup::~CRemotePasswordSetup()
{
    for (CString& field : m_astrFields) // no password outlives the page in memory we own
        field.Empty();
}

// Works in both directions: UpdateData(TRUE) reads all the fields into m_astrFields, and
// UpdateData(FALSE) overwrites the fields with the strings. Typed text that hasn't been read first
// is lost by the second call.
void CRemotePasswordSetup::DoDataExchange(CDataExchange* pDX)
{
    CRemoteSetupPage::DoDataExchange(pDX);
    for (int i = 0; i < FIELDS; ++i)
        DDX_Text(pDX, FIRST_FIELD + i, m_astrFields[i]);
}

// The order matters. Skinning replaces buttons, so hiding Help and setting texts come after it;
// ShowRights can only disable boxes, so it follows EnableForLevel. The sheet stays disabled until
// the rights have been loaded and shown.
BOOL CRemotePasswordSetup::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* site = GetSetupSite();
    if (!g_pRemoteSetupSheet || !site)
        return TRUE;
    CWnd* sheet = g_pRemoteSetupSheet->GetSheetWnd();
    if (sheet)
        sheet->EnableWindow(FALSE);
    ApplySkin();
    if (CWnd* help = GetDlgItem(IDC_HELP_BUTTON))
        help->ShowWindow(SW_HIDE);
    const CString level = LocalProfile(*site).GetProfileStringA("init", "User", SETUP_LEVEL1_TEXT);
    EnableForLevel(level);
    // Cleared before the load, so the last byte is 0 even when a column doesn't arrive. A loaded
    // column overwrites the whole record in ShowRights.
    for (int n : {2, 3})
        if (BYTE* rights = g_pRemoteSetupSheet->GetLevelRights(n))
            rights[RIGHTS_SIZE - 1] = 0;

    m_pModel = std::make_unique<CPasswordSetupModel>(site);
    const BOOL shown = g_pRemoteSetupConsole &&
                       g_pRemoteSetupConsole->ShowWaitPopup(this, kWaitCaption, 0, kWaitAnimation);
    const BOOL loaded = m_pModel->LoadRights();
    // Hidden only if this page managed to show it.
    if (shown)
        g_pRemoteSetupConsole->HideWaitPopup();
    ShowRights();
    SetTexts();
    if (sheet)
        sheet->EnableWindow(TRUE);
    // Reported last, when the popup is gone and the sheet takes input again.
    if (!loaded)
        ReportSetupLoadFailed(*this);
    return TRUE;
}

// Replaces a plain button by a skinned one with the same id, so OnCommand and SetTexts work with
// either. x and y are the place on the page, cellX and cellY the place in the skin image. The old
// text is carried over before the old window is destroyed.
void CRemotePasswordSetup::SkinButton(int nButton, UINT nID, int x, int y, int cellX, int cellY,
                                      int cx, int cy)
{
    CString text;
    if (CWnd* plain = GetDlgItem(int(nID)))
    {
        plain->GetWindowText(text);
        plain->DestroyWindow();
    }
    CSkinButton& button = m_aButtons[nButton];
    // WS_VISIBLE shows the new button even if the plain one was hidden, which is why OnInitDialog
    // hides Help only after skinning.
    if (!button.Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(x, y, x + cx, y + cy),
                       this, nID))
        return;
    button.SetSkin(m_pBackground, cellX, cellY, cx, cy);
    button.SetButtonType(CSkinButton::TYPE_PUSH, 0);
}

// Skins the page buttons and keys from the skin layout. m_aButtons holds the page buttons first
// and the keys after them, so key k takes slot PAGE_BUTTONS + k.
void CRemotePasswordSetup::ApplySkin()
{
    m_pBackground = g_pRemoteSetupSheet ? g_pRemoteSetupSheet->GetButtonSkin() : nullptr;
    if (!m_pBackground || !g_pSkinLayout)
        return; // the plain buttons stay
    const UINT pageIds[CSkinLayout::PAGE_BUTTONS] = {IDC_SEND, IDC_SETUP_PAGE_CLOSE,
                                                     IDC_HELP_BUTTON};
    for (int b = 0; b < CSkinLayout::PAGE_BUTTONS; ++b)
    {
        const tagPAGEELEMENT& e = g_pSkinLayout->m_aPageButton[b];
        SkinButton(b, pageIds[b], e.x, e.y, e.cellX, e.cellY, e.cx, e.cy);
    }
    // The keys in the layout's order: Del, 1 2 3, 4 5 6, 7 8 9, "," 0 "<-".
    const UINT keyIds[CSkinLayout::KEYPAD_ENTRIES - 1] = {
        IDC_DELETE,     IDC_DIGIT1,     IDC_DIGIT1 + 1, IDC_DIGIT1 + 2, IDC_DIGIT1 + 3,
        IDC_DIGIT1 + 4, IDC_DIGIT1 + 5, IDC_DIGIT1 + 6, IDC_DIGIT1 + 7, IDC_DIGIT9,
        IDC_COMMA,      IDC_DIGIT0,     IDC_BACK};
    // One keypad entry is the panel behind the keys, drawn by OnPaint and not a button, hence the
    // count less one. keyIds must keep the layout's order, because k selects both the id and the
    // place.
    for (int k = 0; k < CSkinLayout::KEYPAD_ENTRIES - 1; ++k)
    {
        const tagKEYELEMENT& e = g_pSkinLayout->m_aKeypad[CSkinLayout::KEYPAD_DEL + k];
        SkinButton(CSkinLayout::PAGE_BUTTONS + k, keyIds[k], e.x, e.y, e.cellX, e.cellY, e.cx,
                   e.cy);
    }
    if (CWnd* separator = GetDlgItem(IDC_SEPARATOR))
    {
        CRect rect;
        separator->GetWindowRect(&rect);
        // Only the size is used from the window rectangle, as that is in screen coordinates while
        // MoveWindow wants the page's. A Send button at 402 puts the line at 390.
        const int sendTop = g_pSkinLayout->m_aPageButton[CSkinLayout::PAGE_SEND].y;
        separator->MoveWindow(kSeparatorX, sendTop - kSeparatorGap, rect.Width(), rect.Height());
    }
}

void CRemotePasswordSetup::OnPaint()
{
    // Constructed before the test for a skin, because CPaintDC also validates the update region;
    // returning without it would bring WM_PAINT back again and again.
    CPaintDC dc(this);
    if (!m_pBackground || !g_pSkinLayout)
        return;
    const tagKEYELEMENT& panel = g_pSkinLayout->m_aKeypad[CSkinLayout::KEYPAD_PANEL];
    m_pBackground->DrawArea(&dc, CPoint(panel.x, panel.y), CPoint(panel.cellX, panel.cellY),
                            CSize(panel.cx, panel.cy));
}

// Gives the controls their texts in the chosen language, by id. It has to run after ApplySkin to
// reach the buttons that replaced the plain ones.
void CRemotePasswordSetup::SetTexts()
{
    static const struct
    {
        UINT id;
        LPCSTR key;
    } texts[] = {
        {IDC_DELETE, "_IDS_REMOTE_PASSWORD_C_BUTTON_WDEL"},
        {IDC_DIGIT0, "_IDS_REMOTE_PASSWORD_C_BUTTON_W0"},
        {IDC_DIGIT1, "_IDS_REMOTE_PASSWORD_C_BUTTON_W1"},
        {IDC_DIGIT1 + 1, "_IDS_REMOTE_PASSWORD_C_BUTTON_W2"},
        {IDC_DIGIT1 + 2, "_IDS_REMOTE_PASSWORD_C_BUTTON_W3"},
        {IDC_DIGIT1 + 3, "_IDS_REMOTE_PASSWORD_C_BUTTON_W4"},
        {IDC_DIGIT1 + 4, "_IDS_REMOTE_PASSWORD_C_BUTTON_W5"},
        {IDC_DIGIT1 + 5, "_IDS_REMOTE_PASSWORD_C_BUTTON_W6"},
        {IDC_DIGIT1 + 6, "_IDS_REMOTE_PASSWORD_C_BUTTON_W7"},
        {IDC_DIGIT1 + 7, "_IDS_REMOTE_PASSWORD_C_BUTTON_W8"},
        {IDC_DIGIT9, "_IDS_REMOTE_PASSWORD_C_BUTTON_W9"},
        {IDC_COMMA, "_IDS_REMOTE_PASSWORD_C_BUTTON_WCOM"},
        {IDC_BACK, "_IDS_REMOTE_PASSWORD_C_BUTTON_WBACK"},
        {IDC_SEND, "_IDS_REMOTE_PASSWORD_C_BTN_SEND_DATA_FILE"},
        {1086, "_IDS_REMOTE_PASSWORD_C_STATIC_SETUPLIST"},
        {1087, "_IDS_REMOTE_PASSWORD_C_STATIC_1USER"},
        {1088, "_IDS_REMOTE_PASSWORD_C_STATIC_2USER"},
        {1094, "_IDS_REMOTE_PASSWORD_C_STATIC_PWDBOX"},
        {1095, "_IDS_REMOTE_PASSWORD_C_STATIC_PWD1USER"},
        {1096, "_IDS_REMOTE_PASSWORD_C_STATIC_PWD2USER"},
        {1097, "_IDS_REMOTE_PASSWORD_C_STATIC_PWD3USER"},
        {1098, "_IDS_REMOTE_PASSWORD_C_STATIC_OLDPWD1"},
        {1099, "_IDS_REMOTE_PASSWORD_C_STATIC_OLDPWD2"},
        {1100, "_IDS_REMOTE_PASSWORD_C_STATIC_OLDPWD3"},
        {1101, "_IDS_REMOTE_PASSWORD_C_STATIC_NEWPWD1"},
        {1102, "_IDS_REMOTE_PASSWORD_C_STATIC_NEWPWD2"},
        {1103, "_IDS_REMOTE_PASSWORD_C_STATIC_NEWPWD3"},
        {1104, "_IDS_REMOTE_PASSWORD_C_STATIC_CONFIRM1"},
        {1105, "_IDS_REMOTE_PASSWORD_C_STATIC_CONFIRM2"},
        {1106, "_IDS_REMOTE_PASSWORD_C_STATIC_CONFIRM3"},
        {IDC_SETUP_PAGE_CLOSE, "_IDS_REMOTE_PASSWORD_C_BTN_CLOSE"},
        {IDC_HELP_BUTTON, "_IDS_REMOTE_PASSWORD_C_BTN_HELP"},
    };
    for (const auto& text : texts)
        SetDlgItemText(text.id, Text(text.key));
    for (const tagRIGHTSROW& row : kRows)
    {
        SetDlgItemText(row.nLabel, Text(row.pszLabelKey));
        if (row.pszBoxKey1)
        {
            SetDlgItemText(row.nBox1, Text(row.pszBoxKey1));
            SetDlgItemText(row.nBox2, Text(row.pszBoxKey2));
        }
    }
}

// Enables the controls for the level read from the password file. The division boxes come after
// the general pass, since a model without divisions overrides what the level allows.
void CRemotePasswordSetup::EnableForLevel(const CString& strLevel)
{
    const BOOL admin = CPasswordSetupModel::MayEditRights(strLevel);
    for (const tagRIGHTSROW& row : kRows)
        EnableSetupControls(*this, {row.nBox1, row.nBox2}, admin);
    int model = 0;
    {
        // The lock covers just the copy of the model number and is released before any control is
        // touched. Without a site context the model counts as 0, which is not in the list.
        CSessionPoolLock pool; // the connecting thread fills the site context
        model = g_pSiteContext ? g_pSiteContext->m_nSiteModel : 0;
    }
    for (int without : kModelsWithoutDivision)
        if (model == without)
            EnableSetupControls(*this, {kRows[kDivisionRow].nBox1, kRows[kDivisionRow].nBox2},
                                FALSE);
    for (int level = 1; level <= CPasswordSetupModel::LEVELS; ++level)
    {
        const BOOL may = CPasswordSetupModel::MaySetLevel(strLevel, level);
        EnableSetupControls(*this, {kNewField[level - 1], kConfirmField[level - 1]}, may);
        // The old password is asked for only where this level may set the password and the model
        // says the old one is needed.
        EnableSetupControls(*this, {kOldField[level - 1]},
                            may && CPasswordSetupModel::OldPasswordNeeded(strLevel, level));
    }
}

// Copies each loaded column to the sheet and into the boxes. Column 0 belongs to level 2 and
// column 1 to level 3, hence the + 2.
void CRemotePasswordSetup::ShowRights()
{
    for (int column = 0; column < CPasswordSetupModel::RIGHTS_COLUMNS; ++column)
    {
        const BOOL loaded = m_pModel->IsRightsLoaded(column);
        BYTE* sheetRights = g_pRemoteSetupSheet->GetLevelRights(column + 2);
        if (loaded && sheetRights)
            std::copy_n(m_pModel->Rights(column), RIGHTS_SIZE, sheetRights);
        for (const tagRIGHTSROW& row : kRows)
        {
            const UINT box = column == 0 ? row.nBox1 : row.nBox2;
            CheckDlgButton(box, loaded && m_pModel->Rights(column)[row.nByte] ? 1 : 0);
            if (!loaded) // what did not come is never sent
                EnableSetupControls(*this, {box}, FALSE);
        }
    }
}

// Writes the boxes back into the model as 1 or 0. Columns that were not loaded are skipped, and
// bytes without a row keep their loaded value.
void CRemotePasswordSetup::TakeRights()
{
    for (int column = 0; column < CPasswordSetupModel::RIGHTS_COLUMNS; ++column)
        if (m_pModel->IsRightsLoaded(column))
            for (const tagRIGHTSROW& row : kRows)
                m_pModel->Rights(column)[row.nByte] =
                    IsDlgButtonChecked(column == 0 ? row.nBox1 : row.nBox2) ? 1 : 0;
}

// Copies the strings, not the controls, so UpdateData(TRUE) has to come first. Entry 0 is level 1,
// in the order old, new, confirmation.
CPasswordSetupModel::Entries CRemotePasswordSetup::TakeEntries() const
{
    CPasswordSetupModel::Entries entries;
    for (int level = 0; level < CPasswordSetupModel::LEVELS; ++level)
        entries[level] = {m_astrFields[FieldIndex(kOldField[level])],
                          m_astrFields[FieldIndex(kNewField[level])],
                          m_astrFields[FieldIndex(kConfirmField[level])]};
    return entries;
}

// The message key carries the level: a wrong old password at level 2 gives
// _IDS_MSG_PS2_WRITE_ERROR1, a differing confirmation _IDS_MSG_PS2_WRITE_ERROR2. Any other fault
// gets the general key, which names no level.
void CRemotePasswordSetup::PasswordFault(const CPasswordSetupModel::tagPASSWORDFAULT& fault)
{
    CString key = "_IDS_MSG_PS_VALID_ERROR";
    if (fault.check == CPasswordSetupModel::PASSWORD_OLD_WRONG)
        key.Format("_IDS_MSG_PS%d_WRITE_ERROR1", fault.nLevel);
    else if (fault.check == CPasswordSetupModel::PASSWORD_CONFIRM_DIFFERS)
        key.Format("_IDS_MSG_PS%d_WRITE_ERROR2", fault.nLevel);
    const CString caption =
        g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : CString();
    MessageBox(Text(key), caption, MB_OK);
}

// Checks, saves to the local file, then sends it. No value means a password was refused and the
// user has been told; an outcome means the check passed, even when saving or sending failed.
std::optional<CSetupItem::Outcome> CRemotePasswordSetup::SendPasswords(const CString& strLevel)
{
    CQProfile profile = LocalProfile(*GetSetupSite());
    const CPasswordSetupModel::Entries entries = TakeEntries();
    // Checking the old passwords and hashing the new ones is slow work: off this thread.
    CPasswordSetupModel::tagPASSWORDFAULT fault;
    BOOL changed = FALSE, saved = FALSE;
    CWnd* const sheet = g_pRemoteSetupSheet ? g_pRemoteSetupSheet->GetSheetWnd() : nullptr;
    // The work fills fault, saved and changed by reference, and they are read right after this
    // call, so it must not return before the work is done. The entries are a copy, so the work
    // doesn't touch the page's strings.
    RunPasswordWork(sheet,
                    [&]
                    {
                        fault = CPasswordSetupModel::CheckPasswords(profile, strLevel, entries);
                        if (fault.check == CPasswordSetupModel::PASSWORD_OK)
                            saved = CPasswordSetupModel::SavePasswords(profile, strLevel, entries,
                                                                       &changed);
                    });
    if (fault.check != CPasswordSetupModel::PASSWORD_OK)
    {
        PasswordFault(fault);
        return std::nullopt;
    }
    // Keeps the password file apart from the rights that OnSendData sent just before.
    WaitWithMessagePump(kSettleWait);
    if (changed && !m_pModel->SendPasswords(profile))
        return CSetupItem::OUTCOME_FAILED;
    // A failed save counts as failed even if something changed. With the save done, the outcome is
    // stored when a password changed and unchanged otherwise.
    return !saved    ? CSetupItem::OUTCOME_FAILED
           : changed ? CSetupItem::OUTCOME_STORED
                     : CSetupItem::OUTCOME_UNCHANGED;
}

// Sends the rights, then the passwords, and reports both in one result. A refused password doesn't
// take back the rights: their result is still reported, and the typed fields stay for correction.
void CRemotePasswordSetup::OnSendData()
{
    CSetupSite* site = GetSetupSite();
    if (!g_pRemoteSetupSheet || !site || !m_pModel)
        return;
    CWaitCursor wait; // the whole Send
    UpdateData(TRUE);
    const CString level = LocalProfile(*site).GetProfileStringA("init", "User", SETUP_LEVEL1_TEXT);
    if (CPasswordSetupModel::MayEditRights(level)) // the boxes of any other level stay as loaded
        TakeRights();
    // The pause is needed only when a rights request will follow.
    if (m_pModel->RightsChanged())
        WaitWithMessagePump(kSettleWait);
    CSetupPageModel::tagSENDRESULT result = m_pModel->SendRights();
    for (int column = 0; column < CPasswordSetupModel::RIGHTS_COLUMNS; ++column)
        if (BYTE* sheetRights = g_pRemoteSetupSheet->GetLevelRights(column + 2))
            if (m_pModel->IsRightsLoaded(column)) // the sheet holds what the site has
                std::copy_n(m_pModel->SiteRights(column), RIGHTS_SIZE, sheetRights);

    const std::optional<CSetupItem::Outcome> passwords = SendPasswords(level);
    if (!passwords)
    {
        ReportSetupSendResult(result);
        return; // the fields stay as typed
    }
    result.Add(*passwords);
    // Cleared after any outcome but a refusal, a failed one included. The UpdateData(FALSE) below
    // then empties the fields on the page too.
    for (CString& field : m_astrFields)
        field.Empty();
    if (result.Stored())
        site->WriteAudit(kAuditMessage);
    UpdateData(FALSE);
    ReportSetupSendResult(result);
}

// Press edits the target string, not the control, so the fields are refreshed from the strings
// when it reports a change.
void CRemotePasswordSetup::OnKeypad(UINT nID)
{
    if (m_keypad.Press(nID))
        UpdateData(FALSE);
}

// Routes the field, keypad and Send notifications by id range rather than through the message map.
// Send and the keys end here; focus changes are noted and still passed on to the base class.
BOOL CRemotePasswordSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    const bool field = id >= UINT(FIRST_FIELD) && id < UINT(FIRST_FIELD + FIELDS);
    // The keypad keeps a pointer to the string of the field last entered, so it still has a target
    // after a click moves the focus to a key. The strings are members of the page and are emptied
    // in place, which keeps the pointer valid.
    if (field && code == EN_SETFOCUS)
        m_keypad.SetTarget(&m_astrFields[FieldIndex(id)]);
    else if (field && code == EN_KILLFOCUS)
        GetDlgItemText(int(id), m_astrFields[FieldIndex(id)]);
    else if (code == BN_CLICKED && id == IDC_SEND)
    {
        OnSendData();
        return TRUE;
    }
    else if (code == BN_CLICKED && CPasswordKeypad::IsKey(id))
    {
        // The keypad edits what stands in the target now, typed characters included.
        if (m_keypad.GetTarget())
            UpdateData(TRUE);
        OnKeypad(id);
        return TRUE;
    }
    return CRemoteSetupPage::OnCommand(wParam, lParam);
}
