/*
 * Lets the operator type or browse to a folder and an AVI file name, and puts the pair into the
 * caller's record on OK. RunModal copies the record into members, OnInitDialog collects the drive
 * names and fills the edits, and later changes run through UpdateOk, which greys OK by the same
 * check that OnOK repeats. The record's address is kept until OnOK writes through it, so the
 * record must outlive the modal call. Site mode decides which check applies and whether Browse
 * works, so SetSiteFolder belongs before RunModal.
 */
#include "backup/SelectMediaDlg.h"

#include "afx/Controls.h"
#include "afx/PathDialog.h"
#include "afx/WinApp.h"
#include "lang/LangManager.h"
#include "qdb/QUtil.h"
#include "win/File.h"
#include "win/Path.h"
#include "win/TextField.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{
constexpr int kMaxDrives = 26;
constexpr char kAviExtension[] = ".avi";
// A name that passes the name checks, to check a folder alone.
constexpr char kAnyFileName[] = "clip";
// Characters no file name may hold.
constexpr char kBadNameCharacters[] = "\\/:*?\"<>|";

AFX_DLGTEMPLATE MakeTemplate()
{
    using D = CSelectMediaDlg;
    AFX_DLGTEMPLATE t{
        D::IDD, "Select Media", 440, 170, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        0,      nullptr,        0,   {}};
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    add("BUTTON", "Media Type", D::IDC_MEDIA_GROUP, 8, 6, 424, 112, BS_GROUPBOX);
    add("STATIC", "Folder", D::IDC_FOLDER_LABEL, 20, 34, 90, 20, SS_LEFT);
    add("EDIT", "", D::IDC_FOLDER, 114, 30, 220, 24, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP);
    add("BUTTON", "Browse...", D::IDC_BROWSE, 340, 30, 84, 24, BS_PUSHBUTTON | WS_TABSTOP);
    add("STATIC", "File Name", D::IDC_FILE_LABEL, 20, 76, 90, 20, SS_LEFT);
    add("EDIT", "", D::IDC_FILE_NAME, 114, 72, 310, 24, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP);
    add("BUTTON", "Add", IDOK, 256, 132, 84, 26, BS_DEFPUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Close", IDCANCEL, 348, 132, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
// Objects in one source file are initialised in the order they are written, so the template is
// complete before the registrar below takes it.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// Cuts spaces and tabs at both ends and keeps those inside; a text of blanks alone gives an empty
// string.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // For "  ab " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text)
{
    // tolower is undefined for negative values, so characters above 127 have to arrive as unsigned
    // char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The file name as stored: ".avi" added unless its lower-case form holds it.
std::string WithAviExtension(const std::string& name)
{
    // The lower-case copy serves the search alone: "Clip.AVI" is returned as typed, and "clip"
    // becomes "clip.avi".
    return Lower(name).find(kAviExtension) == std::string::npos ? name + kAviExtension : name;
}

// The program's folder, for a folder left empty.
std::string ProgramFolder()
{
    return win::DesignPath(win::StationRoot());
}

std::string ItemText(const CWnd* dlg, UINT id)
{
    CString text;
    dlg->GetDlgItemText(id, text);
    return std::string(text);
}
} // namespace

BEGIN_MESSAGE_MAP(CSelectMediaDlg, CDialog)
ON_BN_CLICKED(CSelectMediaDlg::IDC_BROWSE, OnBrowse)
ON_EN_CHANGE(CSelectMediaDlg::IDC_FOLDER, OnEditChange)
ON_EN_CHANGE(CSelectMediaDlg::IDC_FILE_NAME, OnEditChange)
END_MESSAGE_MAP()

CSelectMediaDlg::CSelectMediaDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

INT_PTR CSelectMediaDlg::RunModal(tagAVIMEDIA* pMedia)
{
    if (!pMedia)
        return IDCANCEL;
    m_pMedia = pMedia;
    m_cDrive = pMedia->cDrive;
    // strnlen stops at the field's size, so a field filled to its last byte without a closing zero
    // is not read past its end.
    m_strFileName.assign(pMedia->szFileName,
                         strnlen(pMedia->szFileName, sizeof pMedia->szFileName));
    m_strFolder.assign(pMedia->szFolder, strnlen(pMedia->szFolder, sizeof pMedia->szFolder));
    return DoModal();
}

BOOL CSelectMediaDlg::IsInputValid(const std::string& folderText, const std::string& fileText,
                                   const std::vector<std::string>& driveNames)
{
    // Blanks around the name do not count, so a name of blanks alone is refused like an empty one.
    const std::string fileName = Trimmed(fileText);
    if (fileName.empty() || fileName.find_first_of(kBadNameCharacters) != std::string::npos)
        return FALSE;
    const std::string folder = Trimmed(folderText);
    if (folder.empty())
        return TRUE; // the program's folder
    // "C:\Video" gives "c:", which is compared with the lower-cased drive names. A network path
    // such as "\\server" gives two backslashes and matches no drive.
    const std::string drive = Lower(folder.substr(0, 2));
    if (std::none_of(driveNames.begin(), driveNames.end(),
                     [&drive](const std::string& name) { return Lower(name) == drive; }))
        return FALSE;
    char drivePart[_MAX_DRIVE] = {};
    _splitpath(folder.c_str(), drivePart, nullptr, nullptr, nullptr);
    if (drivePart[0] == '\0')
        return FALSE;
    // The separator between the two counts too: the whole path must fit its field.
    const bool separator = folder.back() != '\\';
    // The extension counts even when it was not typed: "c:\video" (8), a separator (1) and
    // "clip.avi" (8) make 17 of the 259 allowed. A folder that ends in a backslash, such as "c:\",
    // needs no separator.
    return folder.size() + (separator ? 1 : 0) + WithAviExtension(Lower(fileName)).size() <=
           MAX_AVI_PATH;
}

BOOL CSelectMediaDlg::IsSiteInputValid(const std::string& folderText, const std::string& fileText)
{
    // Any drive of the site's will do; the station's program folder is no folder of the site.
    const std::string folder = Trimmed(folderText);
    // The size test comes first because the two after it read the first two characters; it also
    // refuses an empty folder, which IsInputValid would accept.
    if (folder.size() < 2 || !std::isalpha(static_cast<unsigned char>(folder[0])) ||
        folder[1] != ':')
        return FALSE;
    // The folder's own drive is handed over as the one known drive, so the drive test passes and
    // the name and length rules still apply: "D:\Rec" is checked against the list "d:".
    return IsInputValid(folder, fileText, {Lower(folder.substr(0, 2))});
}

BOOL CSelectMediaDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts();
    // Room for 26 letters and a closing zero.
    char letters[kMaxDrives + 1] = {};
    // Removable, fixed and network drives (no CD, no RAM disk).
    const int count =
        CQUtil::GetLocalDrives(TRUE, TRUE, TRUE, FALSE, FALSE, letters, sizeof letters);
    m_driveNames.clear();
    // A letter such as 'C' is stored as "c:", the form IsInputValid compares with the first two
    // characters of a folder.
    for (int i = 0; i < count; ++i)
        m_driveNames.push_back(std::string(1, char(std::tolower(letters[i]))) + ":");
    // A record not yet marked as chosen leaves both edits empty although RunModal has copied its
    // default, and OK then starts greyed because the file name is empty.
    if (m_pMedia && m_pMedia->bChosen)
    {
        SetDlgItemText(IDC_FOLDER, m_strFolder.c_str());
        SetDlgItemText(IDC_FILE_NAME, m_strFileName.c_str());
    }
    // The folder picker shows the station's folders, none of the site's.
    GetDlgItem(IDC_BROWSE)->EnableWindow(!m_bSiteFolder);
    UpdateOk();
    return TRUE;
}

void CSelectMediaDlg::SetTexts()
{
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_MEDIA_GROUP, "_IDS_BMEDIA_ADD_FRAME_MEDIATYPE"},
        {IDC_FOLDER_LABEL, "_IDS_STATIC_DETAIL_PATH"},
        {IDC_BROWSE, "_IDS_BROWSE"},
        {IDC_FILE_LABEL, "_IDS_STATIC_FILE_NAME"},
        {IDOK, "_IDS_OK"},
        {IDCANCEL, "_IDS_CANCEL"}};
    for (const auto& [id, key] : kTexts)
        SetDlgItemText(id, CLangManager::LoadString(key));
}

// UpdateOk and OnOK both ask here, so the button's state and the final decision follow one rule.
BOOL CSelectMediaDlg::IsTypedInputValid() const
{
    const std::string folder = ItemText(this, IDC_FOLDER);
    const std::string fileName = ItemText(this, IDC_FILE_NAME);
    return m_bSiteFolder ? IsSiteInputValid(folder, fileName)
                         : IsInputValid(folder, fileName, m_driveNames);
}

void CSelectMediaDlg::UpdateOk()
{
    GetDlgItem(IDOK)->EnableWindow(IsTypedInputValid());
}

void CSelectMediaDlg::OnEditChange()
{
    UpdateOk();
}

void CSelectMediaDlg::OnBrowse()
{
    if (m_bSiteFolder)
        return;
    // The picker leaves the current folder as it found it; the folder edit is the dialog's own.
    CPathDialog picker(nullptr, nullptr, ItemText(this, IDC_FOLDER).c_str(), this);
    if (picker.DoModal() == IDOK)
    {
        // The picked folder also goes into the edit, because that is where the checks and OnOK
        // read it.
        m_strFolder = std::string(picker.GetPathName());
        SetDlgItemText(IDC_FOLDER, m_strFolder.c_str());
        m_cDrive = m_strFolder.empty() ? 0 : m_strFolder[0];
        // A folder outside the station's drives cannot take the file: the operator is told so,
        // not left with OK greyed.
        if (!IsInputValid(m_strFolder, kAnyFileName, m_driveNames))
            MessageBox(CLangManager::LoadString("_IDS_MSG_AVI_FOLDER_NOT_ON_DRIVE"),
                       AfxGetAppName(), MB_OK | MB_ICONWARNING);
    }
    UpdateOk();
}

void CSelectMediaDlg::OnOK()
{
    // Enter reaches here whatever the button's state.
    if (!IsTypedInputValid())
        return;
    // Reads the edits afresh, since typing changes them without touching the members.
    m_strFileName = WithAviExtension(ItemText(this, IDC_FILE_NAME));
    m_strFolder = ItemText(this, IDC_FOLDER);
    // Reached with an empty folder in station mode alone, as the site check refuses one.
    if (m_strFolder.empty())
        m_strFolder = ProgramFolder();
    // The drive is the first character of the folder: "d:\video" gives 'd'.
    m_cDrive = m_strFolder[0];
    if (m_pMedia)
    {
        win::SetTextField(m_pMedia->szFileName, sizeof m_pMedia->szFileName, m_strFileName.c_str());
        win::SetTextField(m_pMedia->szFolder, sizeof m_pMedia->szFolder, m_strFolder.c_str());
        m_pMedia->cDrive = m_cDrive;
    }
    // The base call closes the dialog with IDOK, so it comes after the record is filled.
    CDialog::OnOK();
}
