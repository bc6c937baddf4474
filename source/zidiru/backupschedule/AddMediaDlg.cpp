/*
 * Builds one backup medium from either a disk of the site or a network address, password and
 * drive. OnInitDialog attaches and fills the two picture lists, then shows the current kind;
 * clicks and edits afterwards end in UpdateOk, which decides whether OK is enabled. Both lists
 * store a drive number from 0 (A) to 25 (Z) with their items, which SelectedDrive reads back and
 * OnOK turns into a letter. SetSite has to come before the dialog runs, otherwise the site's list
 * and the address stay empty.
 */
#include "backupschedule/AddMediaDlg.h"

#include "afx/Controls.h"
#include "afx/Resource.h"
#include "backupschedule/ReenterPasswordDlg.h"
#include "lang/LangManager.h"
#include "devicesetup/SetupSite.h"
#include "setup/DiskList.h"
#include "win/TextField.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr char kDiskListFile[] = "backupdisklist.dat";
constexpr int kImageSide = 16;
constexpr int kImageGrowth = 4;
constexpr COLORREF kImageMask = RGB(0xFF, 0x00, 0xFF);
constexpr int kDriveLetters = 26;

const AFX_BITMAP_REGISTRAR kDriveBitmap(CAddMediaDlg::IDB_DRIVES, "bitmaps/Drives144.bmp");

// The picture of a site's disk type; -1 leaves the disk out.
int ImageOfDiskType(int type)
{
    // The result is an index into the pictures that OnInitDialog cuts from the bitmap, so the two
    // must keep the same order. Types 4 and 5 share picture 2; type 3 and unlisted numbers give
    // -1.
    switch (type)
    {
        case 1:
            return 0;
        case 2:
            return 1;
        case 4:
        case 5:
            return 2;
        case 6:
            return 3;
        default:
            return -1;
    }
}

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t{CAddMediaDlg::IDD,
                      "Add Media",
                      420,
                      290,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                      0,
                      nullptr,
                      0,
                      {}};
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    // The controls with bare numbers have no name in the enum; SetTexts and EnableByKind repeat
    // these numbers, so a change here must be made there too.
    add("BUTTON", "Media type", 1203, 8, 6, 404, 236, BS_GROUPBOX);
    // WS_GROUP starts the radio group. The "Network device" button has none of its own, so it
    // belongs to the same group and checking one clears the other.
    add("BUTTON", "Local device", CAddMediaDlg::IDC_LOCAL, 20, 28, 180, 20,
        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    // This label, the list after it and "Drive Select" lie almost where the site disk row is;
    // SetTexts hides the three.
    add("STATIC", "Media", 1136, 40, 56, 100, 20, SS_LEFT | WS_DISABLED);
    add("COMBOBOX", "", CAddMediaDlg::IDC_MEDIA_TYPES, 150, 54, 160, 120,
        CBS_DROPDOWNLIST | WS_DISABLED);
    add("BUTTON", "Drive Select", CAddMediaDlg::IDC_DRIVE_SELECT, 316, 54, 84, 22, BS_PUSHBUTTON);
    add("STATIC", "Device", 1135, 40, 58, 100, 20, SS_LEFT);
    // The height of a drop-down list includes its opened part, hence 160 here against 22 for an
    // edit.
    add(WC_COMBOBOXEX, "", CAddMediaDlg::IDC_SITE_DISKS, 150, 56, 250, 160,
        CBS_DROPDOWNLIST | WS_TABSTOP);
    add("BUTTON", "Network device", CAddMediaDlg::IDC_NETWORK, 20, 96, 180, 20,
        BS_AUTORADIOBUTTON | WS_TABSTOP);
    add("STATIC", "Address", 1137, 40, 126, 100, 20, SS_LEFT);
    add("EDIT", "", CAddMediaDlg::IDC_ADDRESS, 150, 124, 250, 22,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    add("STATIC", "Password", 1140, 40, 158, 100, 20, SS_LEFT);
    add("EDIT", "", CAddMediaDlg::IDC_PASSWORD, 150, 156, 120, 22,
        WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL);
    add("STATIC", "Drive", 1141, 40, 190, 100, 20, SS_LEFT);
    add(WC_COMBOBOXEX, "", CAddMediaDlg::IDC_NET_DRIVE, 150, 188, 120, 200,
        CBS_DROPDOWNLIST | WS_TABSTOP);
    add("BUTTON", "OK", IDOK, 236, 254, 84, 26, BS_DEFPUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Cancel", IDCANCEL, 328, 254, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

void AddDriveItem(CComboBoxEx& box, const std::string& text, int image, int data)
{
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    // -1 appends the item at the end of the list.
    item.iItem = -1;
    // The structure wants a writable pointer, but inserting an item only reads the text.
    item.pszText = const_cast<LPSTR>(text.c_str());
    item.iImage = item.iSelectedImage = image;
    // The drive number travels with the item, so the list's order and gaps do not matter to
    // SelectedDrive.
    item.lParam = data;
    box.InsertItem(&item);
}
} // namespace

BEGIN_MESSAGE_MAP(CAddMediaDlg, CDialog)
ON_BN_CLICKED(CAddMediaDlg::IDC_LOCAL, OnKindClick)
ON_BN_CLICKED(CAddMediaDlg::IDC_NETWORK, OnKindClick)
ON_CBN_SELCHANGE(CAddMediaDlg::IDC_SITE_DISKS, OnChoiceChange)
ON_CBN_SELCHANGE(CAddMediaDlg::IDC_NET_DRIVE, OnChoiceChange)
ON_EN_CHANGE(CAddMediaDlg::IDC_ADDRESS, OnChoiceChange)
ON_EN_CHANGE(CAddMediaDlg::IDC_PASSWORD, OnPasswordChange)
END_MESSAGE_MAP()

CAddMediaDlg::CAddMediaDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CAddMediaDlg::~CAddMediaDlg() = default;

BOOL CAddMediaDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts();
    // Same limit as the confirmation dialog, so a password accepted here can be typed there in
    // full.
    SendDlgItemMessage(IDC_PASSWORD, EM_LIMITTEXT, CReenterPasswordDlg::MAX_PASSWORD, 0);
    // The list objects have no window until they are attached here, so this must precede setting
    // the pictures and filling the drives.
    m_siteDisks.SubclassDlgItem(IDC_SITE_DISKS, this);
    m_netDrives.SubclassDlgItem(IDC_NET_DRIVE, this);
    m_images.Create(kImageSide, kImageSide, ILC_COLOR24 | ILC_MASK, 0, kImageGrowth);
    CBitmap drives;
    // Add cuts the bitmap into pictures 16 pixels wide and makes the mask colour transparent. If
    // the bitmap does not load, the lists still work without pictures.
    if (drives.LoadBitmap(IDB_DRIVES))
        m_images.Add(&drives, kImageMask);
    // The controls refer to the image list without owning it, which is why it is a member and not
    // a local.
    m_siteDisks.SetImageList(&m_images);
    m_netDrives.SetImageList(&m_images);
    FillSiteDrives();
    FillNetworkDrives();
    // Checks one button and clears the rest of the id range, which works because the two ids are
    // neighbours, 1127 and 1128.
    CheckRadioButton(IDC_LOCAL, IDC_NETWORK, m_nKind == KIND_LOCAL ? IDC_LOCAL : IDC_NETWORK);
    EnableByKind();
    UpdateOk();
    return TRUE;
}

void CAddMediaDlg::SetTexts()
{
    SetWindowText(CLangManager::LoadString("_IDS_BMEDIA_ADD_CAPTION"));
    static const std::pair<UINT, const char*> kTexts[] = {
        {1203, "_IDS_BMEDIA_ADD_FRAME_MEDIATYPE"},
        {IDC_LOCAL, "_IDS_BMEDIA_ADD_RADIO_LOCAL"},
        {IDC_NETWORK, "_IDS_BMEDIA_ADD_RADIO_REMOTE"},
        {1135, "_IDS_BMEDIA_ADD_TEXT_DIVICEPATH"},
        {1137, "_IDS_BMEDIA_ADD_TEXT_IPADDRESS"},
        {1140, "_IDS_BMEDIA_ADD_TEXT_PASSWORD"},
        {1141, "_IDS_BMEDIA_ADD_TEXT_NETDRIVE"},
        {1141, "_IDS_BMEDIA_ADD_EDIT_DRIVE_TEXT"},
        {IDOK, "_IDS_OK"},
        {IDCANCEL, "_IDS_CANCEL"}};
    for (const auto& [id, key] : kTexts)
        SetDlgItemText(id, CLangManager::LoadString(key));
    GetDlgItem(1136)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_MEDIA_TYPES)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_DRIVE_SELECT)->ShowWindow(SW_HIDE);
    auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_MEDIA_TYPES));
    for (const char* type :
         {"DVD RAM", "CDR/CDRW", "Local HDD", "Removable HDD", "ZIP/ZAZ", "Etc.."})
        types->AddString(type);
}

void CAddMediaDlg::FillSiteDrives()
{
    // Without a site, or with a disk list that does not open, the list stays empty and UpdateOk
    // keeps OK greyed for a local medium.
    if (!m_pSite)
        return;
    CDiskList disks;
    if (!disks.Open((m_pSite->GetRemoteFolder() + kDiskListFile).c_str()))
        return;
    for (int i = 0; i < disks.GetItemCount(); ++i)
    {
        const int image = ImageOfDiskType(disks.GetDiskType(i));
        const std::string name = disks.GetDiskName(i);
        // The drive is the name's first letter; a name without one names no drive.
        if (image < 0 || name.empty() || name[0] < 'a' || name[0] > 'z')
            continue;
        // A disk named "d:" is stored with 'd' - 'a' = 3.
        AddDriveItem(m_siteDisks, name, image, name[0] - 'a');
    }
}

void CAddMediaDlg::FillNetworkDrives()
{
    // Offers all 26 letters without asking whether such a drive exists on the other computer; "C:"
    // is stored with 2.
    for (int letter = 0; letter < kDriveLetters; ++letter)
        AddDriveItem(m_netDrives, std::string(1, char('A' + letter)) + ":", 0, letter);
    // The site backs up to this station at the address its link to the site comes from: the
    // host name's address may be a loopback address that would name the site itself.
    if (m_pSite)
        SetDlgItemText(IDC_ADDRESS, m_pSite->GetControlLocalAddress().c_str());
}

void CAddMediaDlg::OnKindClick()
{
    m_nKind = IsDlgButtonChecked(IDC_NETWORK) == BST_CHECKED ? KIND_NETWORK : KIND_LOCAL;
    EnableByKind();
    UpdateOk();
}

void CAddMediaDlg::OnPasswordChange()
{
    // The dialog never writes the password edit itself, so the flag stands for typing by the
    // operator, and OnOK then asks for the password again.
    m_bPasswordChanged = TRUE;
    UpdateOk();
}

// The fields of the other kind are greyed but not emptied, so an address typed earlier is still
// there after switching back and forth.
void CAddMediaDlg::EnableByKind()
{
    const BOOL bLocal = m_nKind == KIND_LOCAL;
    for (UINT id : {1135u, UINT(IDC_SITE_DISKS), UINT(IDC_MEDIA_TYPES), 1136u})
        GetDlgItem(id)->EnableWindow(bLocal);
    for (UINT id : {1137u, UINT(IDC_ADDRESS), 1140u, UINT(IDC_PASSWORD), UINT(IDC_DRIVE_SELECT),
                    UINT(IDC_NET_DRIVE)})
        GetDlgItem(id)->EnableWindow(!bLocal);
}

// Gives the stored drive number, not the position in the list: with "d:" as the first site disk,
// position 0 gives 3. No selection gives -1.
int CAddMediaDlg::SelectedDrive(UINT nID) const
{
    const auto* box = static_cast<const CComboBox*>(GetDlgItem(nID));
    const int sel = box->GetCurSel();
    return sel < 0 ? -1 : static_cast<int>(box->GetItemData(sel));
}

void CAddMediaDlg::UpdateOk()
{
    CString address;
    GetDlgItemText(IDC_ADDRESS, address);
    // A network medium needs an address and a drive; an empty password does not block OK, and the
    // address is tested for being non-empty and nothing more.
    const BOOL bOk = m_nKind == KIND_LOCAL
                         ? SelectedDrive(IDC_SITE_DISKS) >= 0
                         : !address.IsEmpty() && SelectedDrive(IDC_NET_DRIVE) >= 0;
    GetDlgItem(IDOK)->EnableWindow(bOk);
}

void CAddMediaDlg::OnOK()
{
    // Starting from an empty record keeps values of an earlier press of OK out of this one.
    m_media = tagBACKUP_MEDIA{};
    const BOOL bLocal = IsDlgButtonChecked(IDC_LOCAL) == BST_CHECKED;
    m_media.nType = bLocal ? MEDIA_LOCAL : MEDIA_NETWORK;
    const int drive = SelectedDrive(bLocal ? IDC_SITE_DISKS : IDC_NET_DRIVE);
    // Drive number 3 becomes "D:". The range test keeps the letter within A to Z, and -1 for no
    // selection leaves the drive empty.
    if (drive >= 0 && drive < kDriveLetters)
        std::snprintf(m_media.szDrive, sizeof m_media.szDrive, "%c:", 'A' + drive);
    CString address, password;
    GetDlgItemText(IDC_ADDRESS, address);
    GetDlgItemText(IDC_PASSWORD, password);
    // Address and password are copied for a local medium as well, so nType tells whether they
    // matter.
    win::SetTextField(m_media.szAddress, sizeof m_media.szAddress, address);
    win::SetTextField(m_media.szPassword, sizeof m_media.szPassword, password);
    if (m_bPasswordChanged && m_media.nType == MEDIA_NETWORK)
    {
        CReenterPasswordDlg confirm(this);
        confirm.SetExpected(std::string(password));
        // Returning before the base call keeps the dialog open for another try. m_media already
        // holds the unconfirmed values at this point.
        if (confirm.DoModal() != IDOK)
            return;
    }
    CDialog::OnOK();
}
