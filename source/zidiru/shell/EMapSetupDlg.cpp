/*
 * Edits the E-map settings in one dialog: the list of settings, the image of each screen, the
 * objects on it and the sound file. Edits go straight into the shared EMapConfigManager; OnOK
 * saves them, and OnCancel drops them by loading from disk again. The user goes from a setting
 * (m_pEdited) to a division, a screen button and the preview, and GetChosenEMap derives the map
 * from these choices at each use. Preview clicks come back through OnObjectClicked and
 * OnMapClicked, which work on the site, kind and number chosen. The preview must let go of its map
 * before that map is deleted.
 */
#include "shell/EMapSetupDlg.h"

#include "devicesetup/SetupSkinCells.h"
#include "devicesetup/SkinLayout.h"
#include "emap/EMapConfigManager.h"
#include "emap/EMapFiles.h"
#include "image/DibEx.h"
#include "lang/LangManager.h"
#include "live/EMapViewWnd.h"
#include "live/SkinButton.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "shell/EMapIconTable.h"
#include "shell/EMapObjectImageCollection.h"
#include "shell/StringInputDlg.h"
#include "win/CodePage.h"
#include "win/File.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
// Controls of dialog 173, in pixels.
const AFX_DLGTEMPLATE kTemplate = {
    CEMapSetupDlg::IDD,
    "E-map Setup",
    760,
    736,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    "Tahoma",
    8,
    {
        // Settings.
        {"BUTTON", "", CEMapSetupDlg::IDC_LIST_GROUP, 10, 8, 380, 196, BS_GROUPBOX},
        {"STATIC", "", CEMapSetupDlg::IDC_LIST_DESC, 20, 26, 360, 32, SS_LEFT},
        {"LISTBOX", "", CEMapSetupDlg::IDC_SETTING_LIST, 20, 62, 245, 132,
         LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_ADD_SETTING, 275, 62, 105, 24, WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_REMOVE_SETTING, 275, 92, 105, 24, WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_RENAME_SETTING, 275, 122, 105, 24, WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_NOT_USE, 275, 160, 105, 34, WS_TABSTOP},
        {"STATIC", "", CEMapSetupDlg::IDC_NAME_DESC, 20, 212, 120, 18, SS_LEFT},
        {"STATIC", "", CEMapSetupDlg::IDC_SETTING_NAME, 145, 212, 240, 18, SS_LEFT},
        // Images: step 1 (division and screen) and step 2 (image).
        {"BUTTON", "", CEMapSetupDlg::IDC_IMAGE_GROUP, 400, 8, 350, 252, BS_GROUPBOX},
        {"BUTTON", "", CEMapSetupDlg::IDC_DIVISION_GROUP, 405, 24, 340, 142, BS_GROUPBOX},
        {"STATIC", "", CEMapSetupDlg::IDC_DIVISION_SELECT_DESC, 414, 40, 324, 18, SS_LEFT},
        {"STATIC", "", CEMapSetupDlg::IDC_DIVISION_MODE_DESC, 414, 70, 70, 20, SS_LEFT},
        {"COMBOBOX", "", CEMapSetupDlg::IDC_DIVISION_LIST, 488, 66, 130, 160,
         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_COPY, 628, 66, 110, 24, WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_IMAGE_SELECT_GROUP, 405, 168, 340, 88, BS_GROUPBOX},
        {"STATIC", "", CEMapSetupDlg::IDC_IMAGE_SELECT_DESC, 414, 182, 324, 18, SS_LEFT},
        {"STATIC", "", CEMapSetupDlg::IDC_SELECTED_IMAGE_DESC, 414, 205, 62, 20, SS_LEFT},
        {"EDIT", "", CEMapSetupDlg::IDC_IMAGE_FILE, 478, 202, 260, 22,
         WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {"BUTTON", "", CEMapSetupDlg::IDC_BROWSE_IMAGE, 414, 228, 100, 24, WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_SELECT_IMAGE, 522, 228, 100, 24, WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_REMOVE_EMAP, 630, 228, 108, 24, WS_TABSTOP},
        // Step 3: objects, around the preview (which the dialog makes at run time).
        {"BUTTON", "", CEMapSetupDlg::IDC_OBJECT_GROUP, 10, 238, 384, 378, BS_GROUPBOX},
        {"STATIC", "", CEMapSetupDlg::IDC_PLACE_OBJECT_DESC, 25, 584, 350, 30, SS_LEFT},
        {"BUTTON", "", CEMapSetupDlg::IDC_SELECTED_OBJECT_GROUP, 400, 264, 350, 352, BS_GROUPBOX},
        {"STATIC", "", CEMapSetupDlg::IDC_OBJECT_SITE, 410, 284, 270, 18, SS_LEFT},
        {"STATIC", "", CEMapSetupDlg::IDC_OBJECT_TEXT, 410, 304, 270, 18, SS_LEFT},
        {"STATIC", "", CEMapSetupDlg::IDC_ICON_PREVIEW, 700, 284, 24, 24, SS_BITMAP},
        {"BUTTON", "", CEMapSetupDlg::IDC_SELECT_SITE, 410, 332, 120, 24, WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_REMOVE_OBJECT, 540, 332, 140, 24, WS_TABSTOP},
        {"BUTTON", "Camera", CEMapSetupDlg::IDC_KIND_CAMERA, 410, 368, 95, 20,
         BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {"BUTTON", "Control", CEMapSetupDlg::IDC_KIND_CONTROL, 510, 368, 95, 20,
         BS_AUTORADIOBUTTON},
        {"BUTTON", "Sensor", CEMapSetupDlg::IDC_KIND_SENSOR, 610, 368, 95, 20, BS_AUTORADIOBUTTON},
        {"COMBOBOX", "", CEMapSetupDlg::IDC_ICON_LIST, 410, 398, 200, 260,
         CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP},
        // Sound.
        {"BUTTON", "", CEMapSetupDlg::IDC_SOUND_GROUP, 10, 620, 740, 72, BS_GROUPBOX},
        {"STATIC", "", CEMapSetupDlg::IDC_SOUND_DESC, 20, 638, 720, 16, SS_LEFT},
        {"STATIC", "", CEMapSetupDlg::IDC_SOUND_FILE_DESC, 20, 662, 80, 20, SS_LEFT},
        {"EDIT", "", CEMapSetupDlg::IDC_SOUND_FILE, 104, 660, 380, 22,
         WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {"BUTTON", "", CEMapSetupDlg::IDC_BROWSE_SOUND, 492, 659, 80, 24, WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_SELECT_SOUND, 578, 659, 80, 24, WS_TABSTOP},
        {"BUTTON", "", CEMapSetupDlg::IDC_DISABLE_SOUND, 664, 659, 80, 24, WS_TABSTOP},
        {"BUTTON", "OK", IDOK, 560, 702, 90, 26, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"BUTTON", "Cancel", IDCANCEL, 660, 702, 90, 26, WS_TABSTOP},
    }};
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// The text key of each control, set at every opening.
struct TextKey
{
    UINT id;
    const char* key;
};
// Controls without an entry keep their template caption, such as the three kind radios. The two
// Browse buttons share one key.
const TextKey kTexts[] = {
    {CEMapSetupDlg::IDC_LIST_GROUP, "_IDS_EMAP_SETUP_LIST_STATIC"},
    {CEMapSetupDlg::IDC_LIST_DESC, "_IDS_EMAP_SETUP_LIST_DESC"},
    {CEMapSetupDlg::IDC_ADD_SETTING, "_IDS_EMAP_SETUP_ADD"},
    {CEMapSetupDlg::IDC_REMOVE_SETTING, "_IDS_EMAP_SETUP_REMOVE"},
    {CEMapSetupDlg::IDC_RENAME_SETTING, "_IDS_EMAP_SETUP_RENAME"},
    {CEMapSetupDlg::IDC_NOT_USE, "_IDS_EMAP_SETUP_NOTUSE"},
    {CEMapSetupDlg::IDC_NAME_DESC, "_IDS_EMAP_SETUP_NAME_DESC"},
    {CEMapSetupDlg::IDC_IMAGE_GROUP, "_IDS_EMAP_DISPLAY_IMAGE_STATIC"},
    {CEMapSetupDlg::IDC_DIVISION_GROUP, "_IDS_EMAP_DIVISION_SELECT_STATIC"},
    {CEMapSetupDlg::IDC_DIVISION_SELECT_DESC, "_IDS_EMAP_DIVISION_SELECT_DESC"},
    {CEMapSetupDlg::IDC_DIVISION_MODE_DESC, "_IDS_EMAP_DIVISIONMODE_DESC"},
    {CEMapSetupDlg::IDC_COPY, "_IDS_EMAP_DIVISION_COPY"},
    {CEMapSetupDlg::IDC_IMAGE_SELECT_GROUP, "_IDS_EMAP_DISPLAY_IMAGE_SELECT_STATIC"},
    {CEMapSetupDlg::IDC_IMAGE_SELECT_DESC, "_IDS_EMAP_IMAGE_SELECT_DESC"},
    {CEMapSetupDlg::IDC_SELECTED_IMAGE_DESC, "_IDS_EMAP_SELECTED_IMAGE_DESC"},
    {CEMapSetupDlg::IDC_BROWSE_IMAGE, "_IDS_EMAP_IMAGESELECT_BROWSE"},
    {CEMapSetupDlg::IDC_SELECT_IMAGE, "_IDS_EMAP_IMAGE_SELECT"},
    {CEMapSetupDlg::IDC_REMOVE_EMAP, "_IDS_EMAP_IMAGE_REMOVE"},
    {CEMapSetupDlg::IDC_OBJECT_GROUP, "_IDS_EMAP_PLACE_OBJECT_STATIC"},
    {CEMapSetupDlg::IDC_PLACE_OBJECT_DESC, "_IDS_EMAP_PLACE_OBJECT_DESC"},
    {CEMapSetupDlg::IDC_SELECTED_OBJECT_GROUP, "_IDS_EMAP_OBJECT_SELECTED_STATIC"},
    {CEMapSetupDlg::IDC_OBJECT_SITE, "_IDS_EMAP_SELECTED_OBJ_SITE_NONE"},
    {CEMapSetupDlg::IDC_SELECT_SITE, "_IDS_EMAP_SELECT_SITE"},
    {CEMapSetupDlg::IDC_REMOVE_OBJECT, "_IDS_EMAP_SELECTED_OBJ_REMOVE"},
    {CEMapSetupDlg::IDC_SOUND_GROUP, "_IDS_EMAP_SOUND_SETTING_STATIC"},
    {CEMapSetupDlg::IDC_SOUND_DESC, "_IDS_EMAP_SOUND_SETUP_DESC"},
    {CEMapSetupDlg::IDC_SOUND_FILE_DESC, "_IDS_EMAP_CURRENT_SELECTED_SNDFILE_DESC"},
    {CEMapSetupDlg::IDC_BROWSE_SOUND, "_IDS_EMAP_IMAGESELECT_BROWSE"},
    {CEMapSetupDlg::IDC_SELECT_SOUND, "_IDS_EMAP_SELECT_SOUND_FILE"},
    {CEMapSetupDlg::IDC_DISABLE_SOUND, "_IDS_EMAP_SELECT_DISABLE_SOUND"},
};

// The position in the division combo box is the index into this array, and kCopyFirst runs
// parallel to it. A new division also needs its own copy id range in the message map and enough
// screen buttons.
constexpr int kDivisions[] = {4, 9, 16, 36};
// First Copy-menu id of each division, in kDivisions order.
constexpr UINT kCopyFirst[] = {CEMapSetupDlg::ID_COPY_TO_4, CEMapSetupDlg::ID_COPY_TO_9,
                               CEMapSetupDlg::ID_COPY_TO_16, CEMapSetupDlg::ID_COPY_TO_36};
// The kind radios, in kind order.
constexpr UINT kKindRadios[] = {CEMapSetupDlg::IDC_KIND_CAMERA, CEMapSetupDlg::IDC_KIND_CONTROL,
                                CEMapSetupDlg::IDC_KIND_SENSOR};

// Screen buttons: 16 a row from (410, 100); number buttons: 8 a row from (440, 510); both 20
// pixels apart.
constexpr int kButtonPitch = 20;
// Index 17 is column 1 of row 1 and lands at (430, 120); 36 screens take three rows.
constexpr int kScreenX = 410, kScreenY = 100, kScreenColumns = 16;
// Index 31 is column 7 of row 3 and lands at (580, 570).
constexpr int kNumberX = 440, kNumberY = 510, kNumberColumns = 8;
constexpr int kToggleInterval = 100;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
// Buttons and the preview lie inside group boxes, which this window layer paints opaque: they
// go on top of the z-order.

// The division label "4 screens" etc.
std::string DivisionText(int division)
{
    return std::to_string(division) + " " +
           std::string(CLangManager::LoadString("_IDS_DIVISION").GetString());
}

std::string Text(const char* key)
{
    return CLangManager::LoadString(key).GetString();
}

void Message(const char* key, UINT type = MB_OK)
{
    AfxMessageBox(CLangManager::LoadString(key), type);
}

// A file search for the path finds an entry.
bool FileFound(const std::string& path)
{
    WIN32_FIND_DATA data{};
    HANDLE find = ::FindFirstFile(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(find);
    return true;
}

// The line that names an object's site: the site's code in the station's code page.
std::string SiteLine(const std::string& siteCode)
{
    return Text("_IDS_SZ_SITE") + win::AnsiToUtf8(siteCode);
}

// The site code and name of a slot's session, as the site keeps them; empty when the slot has
// none.
void SiteTexts(int slot, std::string& code, std::string& name)
{
    code.clear();
    name.clear();
    CServiceManager* session = g_apServiceManager[slot];
    if (!session)
        return;
    // The shared pointer is held in a local so that the site information stays alive until its
    // text has been copied.
    const std::shared_ptr<const CQIFManager> info = session->GetIFManager();
    const char* field = info->GetSiteInformation()->szSiteCode;
    // The length is bounded by the field's size, because a full field may have no zero byte at its
    // end.
    code.assign(field, strnlen(field, sizeof info->GetSiteInformation()->szSiteCode));
    if (code.empty())
        code = session->GetSiteCode();
    // The code is cut to the length limit of an object's site, since SelectSiteEntry later
    // compares the two for equality.
    code = code.substr(0, EMapObject::MAX_SITE_CHARS);
    // Without a site context or its site information the name stays empty, while the code may
    // still be filled.
    if (CSiteContext* context = g_apSiteContext[slot]; context && context->m_pSiteInfo)
        name.assign(context->m_pSiteInfo->szName,
                    strnlen(context->m_pSiteInfo->szName, sizeof context->m_pSiteInfo->szName));
}
} // namespace

// Range ends are inclusive. The four copy ranges span 4, 9, 16 and 36 ids, one for each target
// screen. The screen and number ranges reach offset 36, so their handlers check the index before
// they use it.
BEGIN_MESSAGE_MAP(CEMapSetupDlg, CDialog)
ON_BN_CLICKED(CEMapSetupDlg::IDC_ADD_SETTING, OnAddSetting)
ON_BN_CLICKED(CEMapSetupDlg::IDC_REMOVE_SETTING, OnRemoveSetting)
ON_BN_CLICKED(CEMapSetupDlg::IDC_RENAME_SETTING, OnRenameSetting)
ON_BN_CLICKED(CEMapSetupDlg::IDC_NOT_USE, OnNotUse)
ON_LBN_SELCHANGE(CEMapSetupDlg::IDC_SETTING_LIST, OnSelectSetting)
ON_CBN_SELCHANGE(CEMapSetupDlg::IDC_DIVISION_LIST, OnDivisionChange)
ON_CONTROL_RANGE(BN_CLICKED, CEMapSetupDlg::IDC_SCREEN_FIRST, CEMapSetupDlg::IDC_SCREEN_FIRST + 36,
                 OnScreenButton)
ON_BN_CLICKED(CEMapSetupDlg::IDC_BROWSE_IMAGE, OnBrowseImage)
ON_BN_CLICKED(CEMapSetupDlg::IDC_SELECT_IMAGE, OnSelectImage)
ON_BN_CLICKED(CEMapSetupDlg::IDC_REMOVE_EMAP, OnRemoveEMap)
ON_BN_CLICKED(CEMapSetupDlg::IDC_COPY, OnCopy)
ON_COMMAND_RANGE(CEMapSetupDlg::ID_COPY_TO_4, CEMapSetupDlg::ID_COPY_TO_4 + 3, OnCopyTo)
ON_COMMAND_RANGE(CEMapSetupDlg::ID_COPY_TO_9, CEMapSetupDlg::ID_COPY_TO_9 + 8, OnCopyTo)
ON_COMMAND_RANGE(CEMapSetupDlg::ID_COPY_TO_16, CEMapSetupDlg::ID_COPY_TO_16 + 15, OnCopyTo)
ON_COMMAND_RANGE(CEMapSetupDlg::ID_COPY_TO_36, CEMapSetupDlg::ID_COPY_TO_36 + 35, OnCopyTo)
ON_BN_CLICKED(CEMapSetupDlg::IDC_BROWSE_SOUND, OnBrowseSound)
ON_BN_CLICKED(CEMapSetupDlg::IDC_SELECT_SOUND, OnSelectSound)
ON_BN_CLICKED(CEMapSetupDlg::IDC_DISABLE_SOUND, OnDisableSound)
ON_BN_CLICKED(CEMapSetupDlg::IDC_SELECT_SITE, OnSelectSite)
ON_BN_CLICKED(CEMapSetupDlg::IDC_REMOVE_OBJECT, OnRemoveObject)
ON_BN_CLICKED(CEMapSetupDlg::IDC_KIND_CAMERA, OnKindCamera)
ON_BN_CLICKED(CEMapSetupDlg::IDC_KIND_CONTROL, OnKindControl)
ON_BN_CLICKED(CEMapSetupDlg::IDC_KIND_SENSOR, OnKindSensor)
ON_CBN_SELCHANGE(CEMapSetupDlg::IDC_ICON_LIST, OnIconChange)
ON_CONTROL_RANGE(BN_CLICKED, CEMapSetupDlg::IDC_NUMBER_FIRST, CEMapSetupDlg::IDC_NUMBER_FIRST + 36,
                 OnNumberButton)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CEMapSetupDlg::CEMapSetupDlg(CDibEx* pSkin, CWnd* pParent)
    : CDialog(IDD, pParent), m_pManager(EMapConfigManager::GetInstance()), m_pSkin(pSkin)
{
}

CEMapSetupDlg::~CEMapSetupDlg() = default;

// Binds the control members to the windows of the current opening, so code that uses them has to
// run after the base class's OnInitDialog. The radio group's choice is exchanged with m_nKind,
// where 0 is the first radio.
void CEMapSetupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ICON_PREVIEW, m_iconPreview);
    DDX_Control(pDX, IDC_SETTING_NAME, m_settingName);
    DDX_Control(pDX, IDC_DIVISION_LIST, m_divisionList);
    DDX_Control(pDX, IDC_IMAGE_FILE, m_imageFile);
    DDX_Control(pDX, IDC_SETTING_LIST, m_settingList);
    DDX_Control(pDX, IDC_ICON_LIST, m_iconList);
    DDX_Control(pDX, IDC_SOUND_FILE, m_soundFile);
    DDX_Radio(pDX, IDC_KIND_CAMERA, m_nKind);
}

BOOL CEMapSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Every opening starts from what is on disk.
    m_pManager->LoadAll();
    // The pointer is fetched after LoadAll, because a reload deletes the settings that an earlier
    // pointer refers to.
    m_pEdited = m_pManager->GetCurrentSetting();
    // The reload deleted what an earlier opening ended with.
    m_pSelected = m_pEdited;
    // The sites are read once per opening; a site that connects while the dialog is open is not
    // offered until the next opening.
    BuildSiteList();
    SetTexts();
    m_divisionList.ResetContent();
    for (int division : kDivisions)
        m_divisionList.AddString(DivisionText(division).c_str());
    m_divisionList.SetCurSel(0);
    FillIconCombo();
    // The buttons of an earlier opening died with its window.
    for (auto& button : m_apScreen)
        button.reset();
    for (auto& button : m_apNumber)
        button.reset();
    m_soundFile.SetWindowText(m_pManager->GetSoundFile().c_str());
    m_settingList.ResetContent();
    // List position p must stay the manager's index p: removing, copying and selecting a setting
    // pass the list position to the manager. The list box therefore has no sort style.
    for (int p = 0; p < m_pManager->GetSettingCount(); ++p)
        m_settingList.AddString(m_pManager->GetSetting(p)->GetName().c_str());
    if (m_pEdited)
    {
        m_settingName.SetWindowText(m_pEdited->GetName().c_str());
        ShowSetting();
        // The manager hands out the current setting as a pointer, so its list position has to be
        // searched for.
        for (int p = 0; p < m_pManager->GetSettingCount(); ++p)
            if (m_pManager->GetSetting(p) == m_pEdited)
                m_settingList.SetCurSel(p);
    }
    else
        ShowNoSetting();
    return TRUE;
}

void CEMapSetupDlg::SetTexts()
{
    SetWindowText(CLangManager::LoadString("_IDS_EMAP_SETUP"));
    for (const TextKey& t : kTexts)
        SetDlgItemText(t.id, CLangManager::LoadString(t.key));
    SetDlgItemText(IDC_OBJECT_TEXT, "");
    SetDlgItemText(IDOK, CLangManager::LoadString("_IDS_OK"));
    SetDlgItemText(IDCANCEL, CLangManager::LoadString("_IDS_CANCEL"));
}

void CEMapSetupDlg::EnableItem(UINT nID, BOOL bEnable)
{
    if (CWnd* item = GetDlgItem(nID))
        item->EnableWindow(bEnable);
}

void CEMapSetupDlg::EnableImageControls(BOOL bEnable)
{
    for (UINT id : {UINT(IDC_IMAGE_FILE), UINT(IDC_BROWSE_IMAGE), UINT(IDC_SELECT_IMAGE),
                    UINT(IDC_REMOVE_EMAP)})
        EnableItem(id, bEnable);
}

// Takes a button out of use without destroying it. It is hidden, disabled and shrunk to nothing at
// the corner; OnDivisionChange or LayoutNumberButtons gives it its place and size again when the
// number is needed.
void CEMapSetupDlg::HideButton(CSkinButton* button)
{
    if (!button)
        return;
    button->ShowWindow(SW_HIDE);
    button->EnableWindow(FALSE);
    button->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER);
}

// Entries are null until a layout first needs that button, so each one is tested.
void CEMapSetupDlg::UncheckAll(std::array<std::unique_ptr<CSkinButton>, SCREENS>& buttons)
{
    for (auto& button : buttons)
        if (button)
            button->SetCheck(FALSE);
}

void CEMapSetupDlg::UncheckNumbers()
{
    UncheckAll(m_apNumber);
}

// Puts the controls into the state for no setting. It changes neither m_pEdited nor the list's
// selection; the callers clear those themselves. With m_pEdited null, GetChosenEMap gives null
// even if a hidden screen button is still checked.
void CEMapSetupDlg::ShowNoSetting()
{
    m_settingName.SetWindowText(CLangManager::LoadString("_IDS_EMAP_SETUP_NOTUSE"));
    ClearPreview();
    EnableItem(IDC_DIVISION_LIST, FALSE);
    EnableImageControls(FALSE);
    EnableItem(IDC_COPY, FALSE);
    for (auto& button : m_apScreen)
        if (button)
        {
            button->EnableWindow(FALSE);
            button->ShowWindow(SW_HIDE);
        }
}

// Starts a setting at the first division with no screen chosen. The image controls stay disabled
// until a screen button is pressed, because an image needs a screen to belong to.
void CEMapSetupDlg::ShowSetting()
{
    EnableItem(IDC_DIVISION_LIST, TRUE);
    EnableImageControls(FALSE);
    m_divisionList.SetCurSel(0);
    // Setting the selection from code sends no change notification, so the handler is called
    // directly.
    OnDivisionChange();
    UncheckAll(m_apScreen);
    ClearPreview();
}

// Gives the number of screens, not the combo position: position 2 gives 16. The result is 0 when
// nothing is selected or the control has no window, and OnDivisionChange then hides all screen
// buttons.
int CEMapSetupDlg::GetSelectedDivision() const
{
    const int item = m_divisionList.m_hWnd ? m_divisionList.GetCurSel() : CB_ERR;
    return item >= 0 && item < int(std::size(kDivisions)) ? kDivisions[item] : 0;
}

// The checked button is itself the record of the choice; there is no separate field. The result
// counts from 0, and -1 means that no screen is chosen. OnScreenButton clears the other checks, so
// the first one found is the one pressed last.
int CEMapSetupDlg::GetSelectedScreen() const
{
    for (int s = 0; s < SCREENS; ++s)
        if (m_apScreen[s] && m_apScreen[s]->GetCheck())
            return s;
    return -1;
}

CSkinButton* CEMapSetupDlg::GetScreenButton(int screen) const
{
    return screen >= 0 && screen < SCREENS ? m_apScreen[screen].get() : nullptr;
}

CSkinButton* CEMapSetupDlg::GetNumberButton(int number) const
{
    return number >= 0 && number < NUMBERS ? m_apNumber[number].get() : nullptr;
}

// The index gives the place in the grid, and the skin's number cell gives the size. Without a
// loaded skin layout the built-in cell is used; that table counts from 1, hence index + 1, while
// m_aNumberCell counts from 0.
CRect CEMapSetupDlg::GetButtonRect(int x0, int y0, int index, int columns) const
{
    const setupcells::Cell fallback = setupcells::NumberCell(index + 1);
    const tagCELLAREA cell = g_pSkinLayout
                                 ? g_pSkinLayout->m_aNumberCell[index]
                                 : tagCELLAREA{fallback.x, fallback.y, fallback.cx, fallback.cy};
    const int x = x0 + (index % columns) * kButtonPitch;
    const int y = y0 + (index / columns) * kButtonPitch;
    return CRect(x, y, x + cell.cx, y + cell.cy);
}

// Makes one owner-drawn button that shows a number from the skin; number counts from 1. The raw
// pointer passes ownership to the caller, which puts it straight into a unique_ptr. Null comes
// back when the window cannot be created, so callers test the stored pointer before they place the
// button.
CSkinButton* CEMapSetupDlg::MakeNumberedButton(UINT nID, int number, const CRect& rect,
                                               LPCTSTR caption)
{
    auto button = std::make_unique<CSkinButton>();
    if (!button->Create(caption, kButtonStyle, rect, this, nID))
        return nullptr;
    const setupcells::Cell fallback = setupcells::NumberCell(number);
    const tagCELLAREA cell = g_pSkinLayout
                                 ? g_pSkinLayout->m_aNumberCell[number - 1]
                                 : tagCELLAREA{fallback.x, fallback.y, fallback.cx, fallback.cy};
    button->SetSkin(m_pSkin, cell.x, cell.y, cell.cx, cell.cy);
    button->SetButtonType(CSkinButton::TYPE_CLICK_TOGGLE, kToggleInterval);
    return button.release();
}

// Lays out one button per screen and drops the screen choice. Buttons are made on first need and
// kept: going from 36 to 9 places the first nine again and hides the other 27, and going back
// shows them without making new ones.
void CEMapSetupDlg::OnDivisionChange()
{
    const int division = GetSelectedDivision();
    for (int i = 0; i < division; ++i)
    {
        const CRect rect = GetButtonRect(kScreenX, kScreenY, i, kScreenColumns);
        if (!m_apScreen[i])
            m_apScreen[i].reset(MakeNumberedButton(IDC_SCREEN_FIRST + i, i + 1, rect, "View"));
        if (CSkinButton* button = m_apScreen[i].get())
        {
            ::SetWindowPos(button->m_hWnd, HWND_TOP, rect.left, rect.top, rect.Width(),
                           rect.Height(), SWP_SHOWWINDOW);
            button->EnableWindow(TRUE);
        }
    }
    for (int i = division; i < SCREENS; ++i)
        HideButton(m_apScreen[i].get());
    // A check left from the former division would make GetSelectedScreen report a screen that the
    // user did not choose in this one.
    UncheckAll(m_apScreen);
    EnableImageControls(FALSE);
    ClearPreview();
}

// The map is looked up at each use and not stored, because choosing an image, removing a map or
// reloading can change what belongs to the screen. Callers must expect null, which covers both no
// setting and a screen without a map.
EMap* CEMapSetupDlg::GetChosenEMap() const
{
    return m_pEdited ? m_pEdited->GetEMap(GetSelectedDivision(), GetSelectedScreen()) : nullptr;
}

void CEMapSetupDlg::OnScreenButton(UINT nID)
{
    const int screen = int(nID) - IDC_SCREEN_FIRST;
    if (screen < 0 || screen >= SCREENS || !m_apScreen[screen])
        return;
    // The old check goes before the new one is set, and both come before GetChosenEMap, which
    // finds the screen through the checked button.
    UncheckAll(m_apScreen);
    m_apScreen[screen]->SetCheck(TRUE);
    // These are enabled even when the screen has no map yet, since choosing an image is how a
    // screen gets its first one.
    EnableImageControls(TRUE);
    if (GetChosenEMap())
    {
        ShowPreview();
        EnableItem(IDC_COPY, TRUE);
        EnableItem(IDC_SELECT_SITE, TRUE);
        EnableItem(IDC_ICON_LIST, TRUE);
        // An object picked on the former screen must not stay chosen, or the next click on this
        // map would place it here.
        ClearObjectSelection();
    }
    else
        ClearPreview();
}

// Shows the chosen map. The preview window is made at the first call of an opening and later calls
// just exchange its map. The dialog registers as listener with tag 0, which is how clicks in the
// preview reach OnObjectClicked and OnMapClicked. The callers make sure that the screen has a map
// first.
void CEMapSetupDlg::ShowPreview()
{
    EMap* map = GetChosenEMap();
    if (m_pPreview)
        m_pPreview->SetEMap(map);
    else
    {
        m_pPreview = std::make_unique<CEMapViewWnd>(m_pSkin, map, PREVIEW_RECT, TRUE, this);
        m_pPreview->SetListener(this, 0);
        const CRect rect(PREVIEW_RECT);
        ::SetWindowPos(m_pPreview->m_hWnd, HWND_TOP, rect.left, rect.top, rect.Width(),
                       rect.Height(), SWP_SHOWWINDOW);
        m_pPreview->SetEditMode(TRUE);
    }
    m_pPreview->Invalidate();
    EnableItem(IDC_SELECT_SITE, TRUE);
    EnableItem(IDC_COPY, TRUE);
}

// Empties the preview but keeps its window for the next map. It also disables what needs a map and
// forgets the chosen object. OnRemoveEMap and OnRemoveSetting have to call it before they ask for
// the deletion. The image controls are left alone, so a new image can be chosen for the same
// screen.
void CEMapSetupDlg::ClearPreview()
{
    // The preview lets go of its map too: the map may be deleted next.
    if (m_pPreview)
    {
        m_pPreview->Clear();
        m_pPreview->SetEMap(nullptr);
        m_pPreview->Invalidate();
    }
    const CRect rect(PREVIEW_RECT);
    InvalidateRect(&rect);
    EnableItem(IDC_COPY, FALSE);
    EnableItem(IDC_SELECT_SITE, FALSE);
    EnableItem(IDC_ICON_LIST, FALSE);
    m_imageFile.SetWindowText("");
    ClearObjectSelection();
}

// The window goes before the object that wraps it. A second call finds m_pPreview empty and does
// nothing, so OnOK or OnCancel can run it and OnDestroy can run it again.
void CEMapSetupDlg::DestroyPreview()
{
    if (m_pPreview && m_pPreview->m_hWnd)
        m_pPreview->DestroyWindow();
    m_pPreview.reset();
}

void CEMapSetupDlg::OnBrowseImage()
{
    // OFN_NOCHANGEDIR asks the file dialog to leave the working folder as it is; other code, such
    // as the console title file, uses paths relative to it. The chosen path just fills the edit
    // field, and OnSelectImage applies it.
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                       "Bitmap file(*.bmp)|*.bmp||", this);
    if (dialog.DoModal() == IDOK)
        m_imageFile.SetWindowText(dialog.GetPathName());
}

// Gives the chosen screen the image named in the edit field, whether browsed or typed. The file
// must exist and be readable as a bitmap before the setting is touched, so a refused file leaves
// the former map in place.
void CEMapSetupDlg::OnSelectImage()
{
    CString text;
    m_imageFile.GetWindowText(text);
    const std::string path = text.GetString();
    const int screen = GetSelectedScreen();
    if (!m_pEdited || screen < 0)
        return;
    if (path.empty() || !FileFound(path))
    {
        Message("_IDS_EMAP_SETUP_FILE_NOT_EXISTS");
        return;
    }
    // A file that is no bitmap we can show is refused here, before any E-map points at it.
    CDib probe;
    if (!probe.ReadDib(path.c_str()))
    {
        Message("_IDS_EMAP_SETUP_IMAGE_UNREADABLE");
        return;
    }
    m_pEdited->SetEMapImage(GetSelectedDivision(), screen, path);
    // This has to follow SetEMapImage: a screen without a map has one to show only from then on.
    ShowPreview();
    m_imageFile.SetWindowText(path.c_str());
}

void CEMapSetupDlg::OnRemoveEMap()
{
    const int screen = GetSelectedScreen();
    if (!m_pEdited || screen < 0)
        return;
    // The preview must release the map before RemoveEMap deletes it. The screen button stays
    // checked, so the user can choose another image at once.
    ClearPreview();
    m_pEdited->RemoveEMap(GetSelectedDivision(), screen);
}

// Builds one submenu per division, with an item for each of its screens. Item 5 under the 9
// division carries ID_COPY_TO_9 + 4, which OnCopyTo takes apart again. The flag keeps later calls
// from adding the items twice.
void CEMapSetupDlg::BuildCopyMenu()
{
    if (m_bCopyMenuBuilt)
        return;
    m_copyMenu.CreatePopupMenu();
    for (size_t d = 0; d < std::size(kDivisions); ++d)
    {
        HMENU sub = ::CreatePopupMenu();
        for (int screen = 1; screen <= kDivisions[d]; ++screen)
            ::AppendMenuA(sub, MF_STRING, kCopyFirst[d] + UINT(screen - 1),
                          std::to_string(screen).c_str());
        // An attached submenu belongs to its parent menu and is destroyed with it, so the handle
        // is not kept.
        m_copyMenu.AppendMenu(MF_POPUP, UINT_PTR(sub), DivisionText(kDivisions[d]).c_str());
    }
    m_bCopyMenuBuilt = true;
}

void CEMapSetupDlg::OnCopy()
{
    BuildCopyMenu();
    CRect rect;
    GetDlgItem(IDC_COPY)->GetWindowRect(&rect);
    m_copyMenu.TrackPopupMenu(TPM_LEFTBUTTON, rect.right, rect.top, this);
}

// Copies the shown map to another screen of the same setting, which is why the list position is
// passed as both source and target. ID_COPY_TO_16 + 2 stops at the 16 division and gives target 2,
// its third screen. The search runs from the last division down, so the first ids must rise in the
// order of kDivisions.
void CEMapSetupDlg::OnCopyTo(UINT nID)
{
    const int position = m_settingList.GetCurSel();
    const int screen = GetSelectedScreen();
    if (position < 0 || screen < 0)
        return;
    // The highest first id at or below nID names the target division.
    for (size_t d = std::size(kCopyFirst); d-- > 0;)
        if (nID >= kCopyFirst[d])
        {
            const int target = int(nID - kCopyFirst[d]);
            // An id beyond the division's last screen is dropped; the loop still ends here, since
            // lower divisions cannot own it.
            if (target < kDivisions[d])
                m_pManager->CopyEMap(position, GetSelectedDivision(), screen, position,
                                     kDivisions[d], target);
            return;
        }
}

// Makes a list entry the edited setting; a click in the list and OnAddSetting both end here.
// ShowSetting also clears the preview, which may still show a map of the setting edited before.
void CEMapSetupDlg::SelectSettingEntry(int position)
{
    m_settingList.SetCurSel(position);
    CString name;
    m_settingList.GetText(position, name);
    m_settingName.SetWindowText(name);
    m_pEdited = m_pManager->GetSetting(position);
    ShowSetting();
}

void CEMapSetupDlg::OnSelectSetting()
{
    const int position = m_settingList.GetCurSel();
    if (position >= 0)
        SelectSettingEntry(position);
}

// Asks for a setting name and checks it for both adding and renaming. The position is the entry
// being renamed, so that its own name does not count as taken; adding passes -1, which no entry
// has. With Factory in the list, adding fac is refused. The caller may use the name only when the
// result is true, because it is filled in before the checks.
bool CEMapSetupDlg::AskSettingName(const std::string& caption, const std::string& description,
                                   const std::string& initial, int position, std::string& name)
{
    CStringInputDlg ask(caption, description, this);
    ask.SetText(initial);
    if (ask.DoModal() != IDOK)
        return false;
    name = ask.GetText();
    // An existing name beginning with the text (any letter case) is taken.
    const int found = m_settingList.FindString(0, name.c_str());
    if (found != LB_ERR && found != position)
    {
        Message("_IDS_EMAP_SETUP_EXISTS");
        return false;
    }
    // The name becomes a folder under the E-map folder: it must stay one name inside it.
    if (!emapfile::IsValidSettingName(name))
    {
        Message("_IDS_EMAP_SETUP_INVALID_NAME");
        return false;
    }
    return true;
}

void CEMapSetupDlg::OnAddSetting()
{
    std::string name;
    if (!AskSettingName(Text("_IDS_EMAP_SETUP_ADD"), Text("_IDS_EMAP_SETUP_ADD_DESC"), "", -1,
                        name))
        return;
    // The manager and the list box must both gain the setting at the same position, because
    // SelectSettingEntry uses the list's position to fetch it from the manager.
    m_pManager->AddSetting(name);
    const int position = m_settingList.AddString(name.c_str());
    SelectSettingEntry(position);
}

void CEMapSetupDlg::OnRemoveSetting()
{
    const int position = m_settingList.GetCurSel();
    if (position < 0)
    {
        Message("_IDS_EMAP_SETUP_REMOVE_DESC");
        return;
    }
    if (AfxMessageBox(CLangManager::LoadString("_IDS_EMAP_SETUP_REMOVE_CONFIRM"), MB_YESNO) !=
        IDYES)
        return;
    // The order matters: the preview releases its map, the manager deletes the setting, and
    // m_pEdited is cleared before other code can use it. The list entry goes last, since its
    // position was the manager's index.
    ClearPreview();
    m_pManager->RemoveSetting(position);
    m_pEdited = nullptr;
    m_settingList.DeleteString(UINT(position));
    // The entry that moves up is not selected in its place; the user has to choose the next
    // setting.
    m_settingList.SetCurSel(-1);
    ShowNoSetting();
}

void CEMapSetupDlg::OnRenameSetting()
{
    const int position = m_settingList.GetCurSel();
    if (position < 0 || !m_pEdited)
    {
        Message("_IDS_EMAP_SETUP_RENAME_NOTSELECTED");
        return;
    }
    std::string name;
    if (!AskSettingName(Text("_IDS_EMAP_SETUP_RENAME"), Text("_IDS_EMAP_SETUP_RENAME_DESC"),
                        m_pEdited->GetName(), position, name))
        return;
    m_pEdited->SetName(name);
    // A list box cannot change an entry's text, so the entry is deleted and inserted again at the
    // same position, which keeps it in step with the manager. Deleting it loses the selection,
    // which is set again below.
    m_settingList.DeleteString(UINT(position));
    m_settingList.InsertString(position, name.c_str());
    m_settingList.SetCurSel(position);
    m_settingName.SetWindowText(name.c_str());
}

// Chooses to run without an E-map setting. No setting is deleted; the null m_pEdited is what OnOK
// passes on as the current setting.
void CEMapSetupDlg::OnNotUse()
{
    m_pEdited = nullptr;
    ShowNoSetting();
    m_settingList.SetCurSel(-1);
    m_settingName.SetWindowText(CLangManager::LoadString("_IDS_EMAP_SETUP_NOTUSE"));
}

void CEMapSetupDlg::OnBrowseSound()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                       "Wave file(*.wav)|*.wav||", this);
    if (dialog.DoModal() == IDOK)
        m_soundFile.SetWindowText(dialog.GetPathName());
}

// Takes over the path in the edit field after checking that the file exists; the content is not
// examined. A typed or browsed path has no effect until this button is pressed, and it reaches the
// disk with SaveAll in OnOK.
void CEMapSetupDlg::OnSelectSound()
{
    CString text;
    m_soundFile.GetWindowText(text);
    const std::string path = text.GetString();
    if (path.empty() || !FileFound(path))
    {
        Message("_IDS_EMAP_SETUP_FILE_NOT_EXISTS");
        return;
    }
    m_pManager->SetSoundFile(path);
}

void CEMapSetupDlg::OnDisableSound()
{
    m_pManager->SetSoundFile("");
    m_soundFile.SetWindowText("");
}

// Makes the edited setting the current one and writes all settings. SetCurrentSetting has to come
// before SaveAll so that the new choice is part of what is saved. m_pSelected keeps the result
// after the dialog ends and is null when no setting is in use.
void CEMapSetupDlg::OnOK()
{
    DestroyPreview();
    m_pManager->SetCurrentSetting(m_pEdited);
    m_pManager->SaveAll();
    m_pSelected = m_pEdited;
    EndDialog(IDOK);
}

void CEMapSetupDlg::OnCancel()
{
    // Reloading deletes every setting and E-map: nothing of this window may point at them.
    DestroyPreview();
    m_pManager->LoadAll();
    m_pEdited = nullptr;
    // The current setting is fetched again after the reload; after Cancel m_pSelected is thus the
    // setting stored on disk, not the one that was being edited.
    m_pSelected = m_pManager->GetCurrentSetting();
    EndDialog(IDCANCEL);
}

// Ends an open dialog the way Cancel does, dropping unsaved edits. Without a window it does
// nothing, so it may be called at any time on the dialog's thread.
void CEMapSetupDlg::Close()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        OnCancel();
}

// Covers the ways in which the window can end. Child windows are destroyed while the dialog still
// exists, and the pointers are emptied so that the next opening makes new buttons.
void CEMapSetupDlg::OnDestroy()
{
    DestroyPreview();
    for (auto* buttons : {&m_apScreen, &m_apNumber})
        for (auto& button : *buttons)
        {
            if (button && button->m_hWnd)
                button->DestroyWindow();
            button.reset();
        }
    CDialog::OnDestroy();
}

// ---- Object placing ----

void CEMapSetupDlg::BuildSiteList()
{
    m_sites.clear();
    for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
    {
        EMapSiteEntry entry;
        if (CSiteContext* context = g_apSiteContext[slot])
            entry.cameraMask = context->GetCameraMask(CSiteContext::CAMERA_SET_UP_BITS);
        SiteTexts(slot, entry.siteCode, entry.siteName);
        entry.sensorCount = GetSiteSensorCount(slot);
        entry.controlCount = GetSiteControlCount(slot);
        m_sites.push_back(entry);
    }
}

// The count follows the camera count: 8 gives 8, 16 gives 16, and other values, such as 9 or a
// slot without a context, give 4.
int CEMapSetupDlg::GetSiteSensorCount(int slot)
{
    const CSiteContext* context =
        slot >= 0 && slot < MAX_SITE_SLOTS ? g_apSiteContext[slot] : nullptr;
    const int cameras = context ? context->GetCameraCount() : 0;
    return cameras == 8 || cameras == 16 ? cameras : 4;
}

// Model 0 has 8 outputs, model 1 has 16 and other models have 4. A slot without a context is
// treated as model 0 and gives 8.
int CEMapSetupDlg::GetSiteControlCount(int slot)
{
    const CSiteContext* context =
        slot >= 0 && slot < MAX_SITE_SLOTS ? g_apSiteContext[slot] : nullptr;
    const int model = context ? context->m_nModelCode : 0;
    return model == 0 ? 8 : model == 1 ? 16 : 4;
}

// Loads the camera mask and the counts of a site for LayoutNumberButtons. A code is looked up
// first, and the first slot that has it wins; an unknown code leaves m_nSiteEntry at -1. An empty
// code skips the search and uses the m_nSiteEntry that the caller has set, as OnSelectSite does.
void CEMapSetupDlg::SelectSiteEntry(const std::string& siteCode)
{
    if (!siteCode.empty())
    {
        m_nSiteEntry = -1;
        for (size_t k = 0; k < m_sites.size(); ++k)
            if (m_sites[k].siteCode == siteCode)
            {
                m_nSiteEntry = int(k);
                break;
            }
    }
    // The last test compares with the present g_nLastSite, which may have dropped since the list
    // was built. Zero counts make the layout offer no numbers.
    if (m_nSiteEntry < 0 || m_nSiteEntry >= int(m_sites.size()) || m_nSiteEntry > g_nLastSite)
    {
        m_dwCameraMask = 0;
        m_nSensorCount = m_nControlCount = 0;
        return;
    }
    const EMapSiteEntry& entry = m_sites[size_t(m_nSiteEntry)];
    m_dwCameraMask = entry.cameraMask;
    m_nSensorCount = entry.sensorCount;
    m_nControlCount = entry.controlCount;
}

void CEMapSetupDlg::OnSelectSite()
{
    CMenu menu;
    menu.CreatePopupMenu();
    for (size_t k = 0; k < m_sites.size(); ++k)
    {
        // Only sites connected at the opening have numbers to offer.
        if (m_sites[k].siteCode.empty())
            continue;
        const std::string text = win::AnsiToUtf8(m_sites[k].siteCode) + " (" +
                                 win::AnsiToUtf8(m_sites[k].siteName) + ")";
        // The id carries the index k and not the menu position, so skipped sites do not shift the
        // later ones. With slot 1 empty, the second item is ID_SITE_FIRST + 2.
        menu.AppendMenu(MF_STRING, ID_SITE_FIRST + k, text.c_str());
    }
    CRect rect;
    GetDlgItem(IDC_SELECT_SITE)->GetWindowRect(&rect);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command. A menu
    // closed without a choice returns 0, which the range check below turns away.
    const UINT id = UINT(menu.TrackPopupMenu(TPM_RETURNCMD, rect.right, rect.top, this));
    menu.DestroyMenu();
    if (id < ID_SITE_FIRST || id >= ID_SITE_FIRST + m_sites.size())
        return;
    // The index must be set before the call, because the empty code tells SelectSiteEntry to use
    // it.
    m_nSiteEntry = int(id - ID_SITE_FIRST);
    SelectSiteEntry("");
    SetDlgItemText(IDC_OBJECT_SITE, SiteLine(m_sites[size_t(m_nSiteEntry)].siteCode).c_str());
    SetDlgItemText(IDC_OBJECT_TEXT, "");
    EnableItem(IDC_REMOVE_OBJECT, TRUE);
    EnableObjectEditing(TRUE);
    // A newly chosen site starts with cameras; the kind has to be set before LayoutNumberButtons,
    // which reads it.
    m_nKind = 0;
    CheckRadioButton(IDC_KIND_CAMERA, IDC_KIND_CONTROL, IDC_KIND_CAMERA);
    LayoutNumberButtons();
}

void CEMapSetupDlg::EnableObjectEditing(BOOL bEnable)
{
    for (UINT id : kKindRadios)
        EnableItem(id, bEnable);
    EnableItem(IDC_ICON_LIST, bEnable);
}

// Shows the number buttons that the chosen site has for the chosen kind and resets number, text,
// icon picture and icon list. Callers that want to show an existing object must therefore set
// those after this call, as OnObjectClicked does.
void CEMapSetupDlg::LayoutNumberButtons()
{
    int count = 0;
    if (m_nKind == 1)
        count = m_nControlCount;
    else if (m_nKind == 2)
        count = m_nSensorCount;
    else if (m_nKind == 0)
        count = m_dwCameraMask ? 32 - std::countl_zero(uint32_t(m_dwCameraMask)) : 0;
    // The count indexes m_apNumber, so it is held to the size of that array.
    count = std::clamp(count, 0, int(NUMBERS));
    for (int j = 0; j < count; ++j)
    {
        const CRect rect = GetButtonRect(kNumberX, kNumberY, j, kNumberColumns);
        if (!m_apNumber[j])
            m_apNumber[j].reset(
                MakeNumberedButton(IDC_NUMBER_FIRST + j, j + 1, rect, "EMapObject"));
        if (CSkinButton* button = m_apNumber[j].get())
        {
            ::SetWindowPos(button->m_hWnd, HWND_TOP, rect.left, rect.top, rect.Width(),
                           rect.Height(), SWP_SHOWWINDOW);
            button->EnableWindow(TRUE);
        }
    }
    for (int j = count; j < NUMBERS; ++j)
        HideButton(m_apNumber[j].get());
    // Numbers of absent cameras cannot be chosen.
    if (m_nKind == 0)
        for (int j = 0; j < count; ++j)
            if (!(m_dwCameraMask & (DWORD(1) << j)) && m_apNumber[j])
            {
                m_apNumber[j]->ShowWindow(SW_HIDE);
                m_apNumber[j]->EnableWindow(FALSE);
            }
    UncheckNumbers();
    // With -1 a click on the map places nothing until a number button is pressed.
    m_nNumber = -1;
    SetDlgItemText(IDC_OBJECT_TEXT, "");
    m_iconPreview.SetBitmap(nullptr);
    FillIconCombo();
}

// Lists the icons of the current kind. The names come from the same table, in the same order, as
// the bitmaps, so the combo position is the icon index that an object stores. An unknown kind
// leaves the list empty.
void CEMapSetupDlg::FillIconCombo()
{
    m_iconList.ResetContent();
    EMapObjectImageCollection* icons = EMapObjectImageCollection::GetInstance();
    const auto names = emapicons::IconsOf(m_nKind);
    for (size_t i = 0; i < names.size(); ++i)
        m_iconList.AddBitmap(icons->GetBitmap(m_nKind, int(i)), names[i].name);
    m_iconList.SetCurSel(0);
}

// The kind must be 0 to 2, as it indexes kKindRadios. Changing it drops the chosen number, because
// numbers of different kinds are separate objects.
void CEMapSetupDlg::OnKindRadio(int kind)
{
    m_nKind = kind;
    CheckRadioButton(IDC_KIND_CAMERA, IDC_KIND_CONTROL, kKindRadios[kind]);
    LayoutNumberButtons();
}

// Numbers count from 0 inside and from 1 on screen: kind 0 with number 4 reads as the camera text
// followed by 5. An unknown kind gives an empty text.
std::string CEMapSetupDlg::FormatObjectText(int kind, int number)
{
    static const char* const kKeys[] = {"_IDS_CAMERA", "_IDS_CONTROL", "_IDS_SENSOR"};
    if (kind < 0 || kind >= int(std::size(kKeys)))
        return "";
    return Text(kKeys[kind]) + " " + std::to_string(number + 1);
}

// GetBitmap returns null for an index outside the list, including the -1 of a combo box without a
// selection; the picture is then removed.
void CEMapSetupDlg::ShowIcon(int kind, int icon)
{
    CBitmap* bitmap = EMapObjectImageCollection::GetInstance()->GetBitmap(kind, icon);
    m_iconPreview.SetBitmap(bitmap ? HBITMAP(*bitmap) : nullptr);
    m_iconPreview.Invalidate();
}

// Chooses the number that the next click on the map will place. The check mark is for the user;
// OnMapClicked and OnRemoveObject read m_nNumber.
void CEMapSetupDlg::OnNumberButton(UINT nID)
{
    const int number = int(nID) - IDC_NUMBER_FIRST;
    if (number < 0 || number >= NUMBERS || !m_apNumber[number])
        return;
    m_nNumber = number;
    UncheckNumbers();
    m_apNumber[number]->SetCheck(TRUE);
    SetDlgItemText(IDC_OBJECT_TEXT, FormatObjectText(m_nKind, number).c_str());
    ShowIcon(m_nKind, m_iconList.GetCurSel());
}

void CEMapSetupDlg::OnIconChange()
{
    ShowIcon(m_nKind, m_iconList.GetCurSel());
}

// Returns the object panel to its state without a chosen object. Setting m_nNumber to -1 is what
// stops later map clicks and the Remove button from acting on the old object.
void CEMapSetupDlg::ClearObjectSelection()
{
    EnableItem(IDC_REMOVE_OBJECT, FALSE);
    for (UINT id : kKindRadios)
        EnableItem(id, FALSE);
    SetDlgItemText(IDC_OBJECT_SITE, CLangManager::LoadString("_IDS_EMAP_SELECTED_OBJ_SITE_NONE"));
    SetDlgItemText(IDC_OBJECT_TEXT, "");
    for (auto& button : m_apNumber)
        if (button)
        {
            button->ShowWindow(SW_HIDE);
            button->EnableWindow(FALSE);
        }
    m_nNumber = -1;
    m_strSiteCode.clear();
}

// A site from the list comes first. For an object whose site is not in the list, the code
// remembered at the click is used, so the object can still be addressed.
std::string CEMapSetupDlg::ChosenSiteCode() const
{
    if (m_nSiteEntry >= 0 && m_nSiteEntry < int(m_sites.size()))
        return m_sites[size_t(m_nSiteEntry)].siteCode;
    return m_strSiteCode;
}

// Loads a clicked object into the panel. SelectSiteEntry comes first, as it supplies the counts
// for LayoutNumberButtons and shows whether the site is known. The object's text, icon and number
// are set after the layout, because the layout resets all three.
void CEMapSetupDlg::OnObjectClicked(const EMapObject& object, int)
{
    m_nKind = object.GetKind();
    SelectSiteEntry(object.GetSite());
    m_strSiteCode = object.GetSite();
    const bool connected = m_nSiteEntry >= 0;
    if (!connected)
    {
        // The object can still be moved or deleted, not given another number or icon.
        EnableObjectEditing(FALSE);
        for (auto& button : m_apNumber)
            if (button)
            {
                button->ShowWindow(SW_HIDE);
                button->EnableWindow(FALSE);
            }
    }
    LayoutNumberButtons();
    SetDlgItemText(IDC_OBJECT_SITE, SiteLine(object.GetSite()).c_str());
    SetDlgItemText(IDC_OBJECT_TEXT,
                   (object.GetKindText() + " " + std::to_string(object.GetNumber() + 1)).c_str());
    ShowIcon(object.GetKind(), object.GetIcon());
    EnableItem(IDC_REMOVE_OBJECT, TRUE);
    if (connected)
        EnableObjectEditing(TRUE);
    // The layout has just refilled the icon list for this kind and selected entry 0, so the
    // object's own icon is selected here.
    m_iconList.SetCurSel(object.GetIcon());
    if (m_nKind >= 0 && m_nKind < int(std::size(kKindRadios)))
        CheckRadioButton(IDC_KIND_CAMERA, IDC_KIND_CONTROL, kKindRadios[m_nKind]);
    m_nNumber = object.GetNumber();
    // A number beyond the site's count, or a camera that is absent now, has no visible button to
    // check. m_nNumber is set all the same, so the object can be moved or removed.
    if (connected && m_nNumber >= 0 && m_nNumber < NUMBERS && m_apNumber[m_nNumber] &&
        m_apNumber[m_nNumber]->IsWindowVisible())
        m_apNumber[m_nNumber]->SetCheck(TRUE);
}

// Places the chosen object at the clicked point. After a click on an existing object its site,
// kind and number are still chosen, so the next click on the map moves it; otherwise the values
// come from the panel.
void CEMapSetupDlg::OnMapClicked(CPoint point, int)
{
    if (m_nNumber < 0)
        return;
    EMap* map = GetChosenEMap();
    if (!map)
        return;
    // A combo box without a selection gives -1, which is stored as icon 0.
    const int icon = std::max(0, m_iconList.GetCurSel());
    map->AddOrUpdateObject(
        EMapObject(ChosenSiteCode(), m_nKind, m_nNumber, point.x, point.y, icon));
}

void CEMapSetupDlg::OnRemoveObject()
{
    if (m_nNumber < 0)
        return;
    // Position and icon are passed as zeros: the object to remove is named by its site, kind and
    // number.
    if (EMap* map = GetChosenEMap())
        map->RemoveObject(EMapObject(ChosenSiteCode(), m_nKind, m_nNumber, 0, 0, 0));
    ClearObjectSelection();
}
