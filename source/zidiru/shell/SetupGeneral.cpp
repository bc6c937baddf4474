/*
 * Shows the station's client options and the reconnection options, and writes both back on OK.
 * OnInitDialog loads m_config first and then fills the controls and the drive box from it; OnOK
 * reads the controls into m_config, passes it to the main dialog and saves it. The reconnection
 * options are not part of m_config: they are read from and written to the main dialog's
 * reconnection manager, if there is a main dialog. Two flags steer the page: m_bFilling keeps its
 * own filling from counting as a change, and m_bReconnectLock keeps the reconnection controls
 * disabled.
 */
#include "shell/SetupGeneral.h"

#include "lang/LangManager.h"
#include "session/AutoReconnectManager.h"
#include "session/SessionPool.h"
#include "shell/MainDlg.h"
#include "win/File.h"

#include <cstdlib>

namespace
{
// Serves as the lower limit and as the value for an unusable entry.
constexpr int kMinAutoConnectSeconds = 60;
constexpr int kDriveImageSide = 16;
constexpr int kDriveImageGrowth = 4;
// Pixels of this colour in the drive bitmap become transparent; the list needs ILC_MASK for that.
const COLORREF kDriveImageKey = RGB(255, 0, 255);
constexpr int kDriveLetters = 26;
// The retry count's edit takes no more digits than an int holds.
constexpr int kMaxRetryDigits = 9;
// Ties the id that FillDrives passes to LoadBitmap to its picture file.
const AFX_BITMAP_REGISTRAR kDriveBitmap(CSetupGeneral::IDB_DRIVES, "bitmaps/Drives144.bmp");

const AFX_DLGTEMPLATE kGeneralTemplate = {
    CSetupGeneral::IDD,
    "General",
    420,
    300,
    WS_CHILD | WS_CAPTION,
    0,
    nullptr,
    0,
    {{"STATIC", "Auto connection time", CSetupGeneral::IDC_TIME_LABEL, 14, 16, 170, 20, SS_LEFT},
     {"EDIT", "", CSetupGeneral::IDC_AUTO_CONNECT_TIME, 190, 14, 60, 22,
      WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_RIGHT},
     {"STATIC", "sec", CSetupGeneral::IDC_SECONDS_LABEL, 256, 16, 60, 20, SS_LEFT},
     {"BUTTON", "Status bar", CSetupGeneral::IDC_STATUS_BAR, 14, 44, 300, 22,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", "Watermark", CSetupGeneral::IDC_WATERMARK_BOX, 10, 72, 400, 50, BS_GROUPBOX},
     {"BUTTON", "WaterMark Proof Image Display", CSetupGeneral::IDC_WATERMARK_PROOF, 22, 92, 370,
      22, BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", "Received data save", CSetupGeneral::IDC_SAVE_BOX, 10, 128, 400, 100, BS_GROUPBOX},
     {"BUTTON", "Now screen data save", CSetupGeneral::IDC_SAVE_NOW_SCREEN, 22, 148, 370, 22,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", "Remote search data save", CSetupGeneral::IDC_SAVE_REMOTE_SEARCH, 22, 172, 370, 22,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"STATIC", "Save drive", CSetupGeneral::IDC_DRIVE_LABEL, 22, 200, 120, 20, SS_LEFT},
     {WC_COMBOBOXEX, "", CSetupGeneral::IDC_DRIVES, 150, 198, 110, 120,
      WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
     {"BUTTON", "Automated reconnection", CSetupGeneral::IDC_AUTO_RECONNECT, 14, 240, 250, 22,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"STATIC", "Retry count", CSetupGeneral::IDC_RETRY_LABEL, 14, 268, 170, 20, SS_LEFT},
     {"EDIT", "", CSetupGeneral::IDC_RETRY_COUNT, 190, 266, 60, 22,
      WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_RIGHT}}};
const AFX_DLGTEMPLATE_REGISTRAR kGeneralRegistrar(kGeneralTemplate);

// Types without a picture of their own get the fixed-disk one, so the result is a valid image
// index whatever the type.
int ImageOf(UINT nDriveType)
{
    switch (nDriveType)
    {
        case DRIVE_CDROM:
            return CSetupGeneral::IMAGE_CDROM;
        case DRIVE_REMOVABLE:
            return CSetupGeneral::IMAGE_REMOVABLE;
        case DRIVE_REMOTE:
            return CSetupGeneral::IMAGE_NETWORK;
        default:
            return CSetupGeneral::IMAGE_FIXED;
    }
}

UINT DriveTypeOf(char cLetter)
{
    // GetDriveType wants the root with its backslash, such as "C:\".
    const char root[] = {cLetter, ':', '\\', '\0'};
    return ::GetDriveType(root);
}

// A whole number of the text, or -1 when it is none (or out of an int's range).
long NumberOf(const std::string& strText)
{
    char* end = nullptr;
    const long value = std::strtol(strText.c_str(), &end, 10);
    // The whole text must be used up: "90" gives 90, while "", "90s" and "-5" give -1. Callers can
    // therefore treat -1 as a number that is too small.
    if (end == strText.c_str() || *end != '\0' || value < 0 || value > INT32_MAX)
        return -1;
    return value;
}
} // namespace

IMPLEMENT_DYNAMIC(CSetupGeneral, CPropertyPage)

BEGIN_MESSAGE_MAP(CSetupGeneral, CPropertyPage)
ON_EN_CHANGE(CSetupGeneral::IDC_AUTO_CONNECT_TIME, OnTimeChange)
ON_BN_CLICKED(CSetupGeneral::IDC_STATUS_BAR, OnStatusBarClick)
ON_BN_CLICKED(CSetupGeneral::IDC_AUTO_RECONNECT, OnAutoReconnectClick)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CSetupGeneral::CSetupGeneral() : CPropertyPage(IDD), m_bReconnectLock(g_bLanMode ? 0 : 1) {}

// The -1 of an unreadable text falls below the minimum too, so "", "abc" and "45" all store 60,
// while "90" stores 90.
int CSetupGeneral::AutoConnectSeconds(const std::string& strText)
{
    const long seconds = NumberOf(strText);
    return seconds >= kMinAutoConnectSeconds ? int(seconds) : kMinAutoConnectSeconds;
}

// Letters come in alphabetical order, without separators: fixed drives C and E with a CD-ROM D
// give "CDE". FillDrives walks the text letter by letter.
std::string CSetupGeneral::LocalDrives()
{
    std::string letters;
    const DWORD present = ::GetLogicalDrives();
    for (int i = 0; i < kDriveLetters; ++i)
    {
        if (!(present & (1u << i)))
            continue;
        switch (DriveTypeOf(char('A' + i)))
        {
            case DRIVE_FIXED:
            case DRIVE_CDROM:
            case DRIVE_REMOVABLE:
            case DRIVE_REMOTE:
                letters += char('A' + i);
                break;
            default:
                break;
        }
    }
    return letters;
}

BOOL CSetupGeneral::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Setting the time edit below sends EN_CHANGE just as typing does. Without this flag, opening
    // the page would already set m_bChanged.
    m_bFilling = TRUE;
    // Texts of the language file that replace the English ones of the template. A new label needs
    // a row here as well as a template entry.
    const struct
    {
        UINT id;
        const char* key;
    } texts[] = {{IDC_TIME_LABEL, "_IDS_SETUP_QD2000_STATIC_PRE"},
                 {IDC_SECONDS_LABEL, "_IDS_SETUP_QD2000_STATIC_SEC"},
                 {IDC_STATUS_BAR, "_IDS_SETUP_QD2000_CHECK_VIEW_CONTROL"},
                 {IDC_WATERMARK_BOX, "_IDS_PPSYSSET_STATIC_WATER_MARK_SET"},
                 {IDC_WATERMARK_PROOF, "_IDS_PPSYSSET_CHECK_WATERMARK_PROOF"},
                 {IDC_SAVE_BOX, "_IDS_SETUP_QD2000_STATIC_RECEIVED_DATA_SAVE_SETUP"},
                 {IDC_SAVE_NOW_SCREEN, "_IDS_SETUP_QD2000_CHECK_NOW_SCREEN"},
                 {IDC_SAVE_REMOTE_SEARCH, "_IDS_SETUP_QD2000_CHECK_REMOTE_SEARCH_DATA"},
                 {IDC_DRIVE_LABEL, "_IDS_SETUP_QD2000_STATIC_SAVE_DRIVE"},
                 {IDC_AUTO_RECONNECT, "_IDS_STR_AUTO_RECONNECT"},
                 {IDC_RETRY_LABEL, "_IDS_STR_RECON_TIME"}};
    for (const auto& t : texts)
        SetDlgItemText(t.id, CLangManager::LoadString(t.key));

    // Has to precede the controls below and FillDrives, which picks the saved drive out of
    // m_config.
    m_config.Load();
    // The value is shown as unsigned, so a negative one is raised to 0 first; -1 would otherwise
    // appear as 4294967295.
    SetDlgItemInt(IDC_AUTO_CONNECT_TIME, UINT(std::max(0, m_config.GetAutoConnectSeconds())),
                  FALSE);
    CheckDlgButton(IDC_STATUS_BAR, m_config.GetStatusBar() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_WATERMARK_PROOF, m_config.GetWatermarkProof() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SAVE_NOW_SCREEN, m_config.GetSaveNowScreen() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SAVE_REMOTE_SEARCH,
                   m_config.GetSaveRemoteSearch() ? BST_CHECKED : BST_UNCHECKED);
    FillDrives();

    if (CWnd* retries = GetDlgItem(IDC_RETRY_COUNT))
        retries->SendMessage(EM_LIMITTEXT, kMaxRetryDigits);
    // Without a main dialog there is no reconnection manager to read, and both controls keep their
    // empty state.
    if (g_pMainDlg)
    {
        const CAutoReconnectManager& reconnect = g_pMainDlg->GetAutoReconnect();
        CheckDlgButton(IDC_AUTO_RECONNECT, reconnect.IsEnabled() ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemInt(IDC_RETRY_COUNT, UINT(std::max(0, reconnect.GetRetryCount())), FALSE);
    }
    EnableReconnect();
    // Comes after EnableReconnect, so that outside LAN mode both controls end up disabled even if
    // the lock is off.
    if (!g_bLanMode)
        for (UINT id : {UINT(IDC_AUTO_RECONNECT), UINT(IDC_RETRY_COUNT)})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(FALSE);
    // From here on an edit of the time counts as the operator's change.
    m_bFilling = FALSE;
    return TRUE;
}

void CSetupGeneral::FillDrives()
{
    // Attaches m_driveBox to the control of the template; the calls on it below need that.
    m_driveBox.SubclassDlgItem(IDC_DRIVES, this);
    m_driveImages.Create(kDriveImageSide, kDriveImageSide, ILC_COLOR24 | ILC_MASK, 0,
                         kDriveImageGrowth);
    // A local bitmap is enough: Add copies its pixels into the image list.
    CBitmap drives;
    if (drives.LoadBitmap(IDB_DRIVES))
        m_driveImages.Add(&drives, kDriveImageKey);
    // The box draws from this list without owning it, which is why the list is a member and not a
    // local.
    m_driveBox.SetImageList(&m_driveImages);
    const char saveDrive = m_config.GetSaveDrive();
    for (char letter : LocalDrives())
    {
        const std::string text = std::string(1, letter) + ":\\";
        COMBOBOXEXITEM item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        // An index of -1 appends, which keeps the order of LocalDrives.
        item.iItem = -1;
        item.pszText = const_cast<LPSTR>(text.c_str());
        item.iImage = item.iSelectedImage = ImageOf(DriveTypeOf(letter));
        // The drive is kept as a number from 0, so D is stored as 3. OnOK turns it back with 'A' +
        // 3, independent of the item's position and text.
        item.lParam = letter - 'A';
        const int at = m_driveBox.InsertItem(&item);
        // When the saved drive is not present, nothing is selected here, and OnOK leaves the
        // stored letter alone as long as the operator picks none.
        if (at >= 0 && letter == saveDrive)
            m_driveBox.SetCurSel(at);
    }
}

// The retry count depends on two things, the lock and the check box. Changing either means running
// this again, or doing the same for the edit alone as OnAutoReconnectClick does.
void CSetupGeneral::EnableReconnect()
{
    if (CWnd* check = GetDlgItem(IDC_AUTO_RECONNECT))
        check->EnableWindow(!m_bReconnectLock);
    if (CWnd* retries = GetDlgItem(IDC_RETRY_COUNT))
        retries->EnableWindow(!m_bReconnectLock &&
                              IsDlgButtonChecked(IDC_AUTO_RECONNECT) == BST_CHECKED);
}

void CSetupGeneral::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CPropertyPage::OnShowWindow(bShow, nStatus);
    // SetReconnectLock merely stores the flag, so a lock changed while the page was hidden reaches
    // the controls here.
    if (bShow)
        EnableReconnect();
}

void CSetupGeneral::OnTimeChange()
{
    if (!m_bFilling)
        m_bChanged = 1;
}

void CSetupGeneral::OnStatusBarClick()
{
    // Needs no m_bFilling test: CheckDlgButton sets the box without sending BN_CLICKED. The other
    // check boxes do not touch m_bChanged.
    m_bChanged = 1;
}

void CSetupGeneral::OnAutoReconnectClick()
{
    // The lock is not asked again, because a locked check box is disabled and cannot be clicked.
    if (CWnd* retries = GetDlgItem(IDC_RETRY_COUNT))
        retries->EnableWindow(IsDlgButtonChecked(IDC_AUTO_RECONNECT) == BST_CHECKED);
}

void CSetupGeneral::OnOK()
{
    CString text;
    GetDlgItemText(IDC_AUTO_CONNECT_TIME, text);
    m_config.SetAutoConnectSeconds(AutoConnectSeconds(std::string(text)));
    m_config.SetStatusBar(IsDlgButtonChecked(IDC_STATUS_BAR) == BST_CHECKED);
    // No control stands behind this one: each OK stores the DirectX display mode.
    m_config.SetDisplayMode(CClientConfig::DISPLAY_DIRECTX);
    m_config.SetSaveNowScreen(IsDlgButtonChecked(IDC_SAVE_NOW_SCREEN) == BST_CHECKED);
    m_config.SetSaveRemoteSearch(IsDlgButtonChecked(IDC_SAVE_REMOTE_SEARCH) == BST_CHECKED);
    m_config.SetWatermarkProof(IsDlgButtonChecked(IDC_WATERMARK_PROOF) == BST_CHECKED);
    // -1 means no selection, and the saved drive then stays as it was loaded.
    const int drive = m_driveBox.GetCurSel();
    if (drive >= 0)
        m_config.SetSaveDrive(char('A' + m_driveBox.GetItemData(drive)));
    // The running program takes the new options over at once, without waiting for a restart.
    if (g_pMainDlg)
        g_pMainDlg->SetClientOptions(m_config);
    m_config.Save();

    GetDlgItemText(IDC_RETRY_COUNT, text);
    const long retries = NumberOf(std::string(text));
    // An empty edit gives -1 and "0" gives 0. Both end in the message, and the reconnection
    // options stay as they were, while the client options above are already saved.
    if (retries > 0)
    {
        const BOOL on = IsDlgButtonChecked(IDC_AUTO_RECONNECT) == BST_CHECKED;
        if (g_pMainDlg)
        {
            CAutoReconnectManager& reconnect = g_pMainDlg->GetAutoReconnect();
            reconnect.SetOptions(on, int(retries));
            reconnect.SaveOptions(std::string());
            // The queues start afresh with the new options. Switched off, they are emptied too:
            // sites left waiting would otherwise come back the day reconnection is on again.
            reconnect.Clear();
        }
    }
    else
        AfxMessageBox(CLangManager::LoadString("_IDS_STR_RECONNECT_RETRY_CNT_LIMIT"));
}
