/*
 * Shows the stored favourites and lets the operator add, rename, delete or connect one.
 * OnInitDialog loads them into m_file, the handlers change that copy, and OnOK writes it back,
 * while OnCancel ends without saving. The list rows follow the order of m_file.m_favorites, so
 * each change to the vector is followed by FillList and then Select. Asking for a name, collecting
 * the current set and connecting are done by the callbacks m_askName, m_currentSet and m_connect.
 */
#include "sites/FavoritesDlg.h"

#include "lang/LangManager.h"
#include "sites/FavoriteNameDlg.h"
#include "sites/SiteFiles.h"

#include <cstring>

namespace
{
constexpr UINT IDC_LIST_LABEL = 1284;
constexpr int kNumberWidth = 40, kNameWidth = 160;

// The Close button carries IDOK, so it ends in OnOK and saves the favourites.
const AFX_DLGTEMPLATE kFavoritesTemplate = {
    CFavoritesDlg::IDD,
    "Favorites",
    420,
    300,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"STATIC", "Favorites", IDC_LIST_LABEL, 10, 8, 260, 20, SS_LEFT},
     {WC_LISTVIEW, "", CFavoritesDlg::IDC_LIST, 10, 30, 260, 220,
      WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS},
     {"BUTTON", "Display after connect", CFavoritesDlg::IDC_DISPLAY_AFTER_CONNECT, 10, 260, 260, 22,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", "Save current set", CFavoritesDlg::IDC_SAVE_CURRENT, 282, 30, 128, 26,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Connect", CFavoritesDlg::IDC_CONNECT, 282, 64, 128, 26,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Delete", CFavoritesDlg::IDC_DELETE, 282, 98, 128, 26, BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Edit", CFavoritesDlg::IDC_EDIT, 282, 132, 128, 26, BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Close", IDOK, 282, 258, 128, 26, BS_DEFPUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kFavoritesRegistrar(kFavoritesTemplate);
} // namespace

BEGIN_MESSAGE_MAP(CFavoritesDlg, CDialog)
ON_BN_CLICKED(CFavoritesDlg::IDC_SAVE_CURRENT, OnSaveCurrentSet)
ON_BN_CLICKED(CFavoritesDlg::IDC_CONNECT, OnConnectFavorite)
ON_BN_CLICKED(CFavoritesDlg::IDC_DELETE, OnDeleteFavorite)
ON_BN_CLICKED(CFavoritesDlg::IDC_EDIT, OnEditFavorite)
ON_BN_CLICKED(CFavoritesDlg::IDC_DISPLAY_AFTER_CONNECT, OnDisplayAfterConnect)
ON_NOTIFY(NM_CLICK, CFavoritesDlg::IDC_LIST, OnListClick)
ON_NOTIFY(NM_DBLCLK, CFavoritesDlg::IDC_LIST, OnListDblClick)
END_MESSAGE_MAP()

CFavoritesDlg::CFavoritesDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_strPath(CFavoritesFile::DefaultPath()),
      m_askName([this](std::string& name) { return AskFavoriteName(this, name); })
{
}

BOOL CFavoritesDlg::LoadFavorites(const std::string& path)
{
    return m_file.Load(path);
}

BOOL CFavoritesDlg::SaveFavorites(const std::string& path)
{
    return m_file.Save(path);
}

BOOL CFavoritesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_LIST_LABEL, CLangManager::LoadString("_IDS_FAVORITES_LIST"));
    SetDlgItemText(IDC_DISPLAY_AFTER_CONNECT,
                   CLangManager::LoadString("_IDS_FAVORITES_CONNECT_AFTER_DISPLAY"));
    SetDlgItemText(IDOK, CLangManager::LoadString("_IDS_CLOSE"));
    SetDlgItemText(IDC_SAVE_CURRENT, CLangManager::LoadString("_IDS_FAVORITES_SAVE_CURSET"));
    SetDlgItemText(IDC_CONNECT, CLangManager::LoadString("_IDS_FAVORITES_CONNECT"));
    SetDlgItemText(IDC_DELETE, CLangManager::LoadString("_IDS_FAVORITES_DELETE"));
    // A damaged file is said so and kept: the next save puts it aside first.
    if (!LoadFavorites(m_strPath) && m_file.IsDamaged())
        AfxMessageBox(CLangManager::LoadString("_IDS_MSG_FAVORITES_DAMAGED"));
    // The columns have to exist before FillList writes the names into column 1.
    if (CListCtrl* list = List())
    {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        list->InsertColumn(0, CLangManager::LoadString("_IDS_FAVORITE_LIST_NUMBER"), LVCFMT_LEFT,
                           kNumberWidth);
        list->InsertColumn(1, CLangManager::LoadString("_IDS_FAVORITE_LIST_NAME"), LVCFMT_LEFT,
                           kNameWidth);
    }
    CheckDlgButton(IDC_DISPLAY_AFTER_CONNECT,
                   m_file.GetDisplayAfterConnect() ? BST_CHECKED : BST_UNCHECKED);
    FillList();
    // Comes after FillList, because Select marks a row that must already be in the list. An empty
    // list gives -1, which leaves Connect and Delete disabled.
    Select(m_file.m_favorites.empty() ? -1 : 0);
    // Only a connected current site gives a set to save.
    if (CWnd* save = GetDlgItem(IDC_SAVE_CURRENT))
        save->EnableWindow(m_bCurrentConnected);
    if (CListCtrl* list = List(); list && !m_file.m_favorites.empty())
    {
        list->SetFocus();
        return FALSE; // the focus is set
    }
    return TRUE;
}

// Rebuilds all rows, which also drops the list's selection, so callers run Select afterwards. Row
// i shows favourite i under the number i + 1.
void CFavoritesDlg::FillList()
{
    CListCtrl* list = List();
    if (!list)
        return;
    list->DeleteAllItems();
    for (size_t i = 0; i < m_file.m_favorites.size(); ++i)
    {
        const int row = list->InsertItem(int(i), std::to_string(i + 1).c_str());
        list->SetItemText(row, 1, FieldText(m_file.m_favorites[i].szName).c_str());
    }
}

// Takes a row counted from 0 but keeps m_nSelected counted from 1, as in the number column: row 2
// is stored as 3. A row out of range stores -1 and an empty name. Callers can therefore restore
// the selection with m_nSelected - 1 even when nothing was selected, as -2 is out of range too.
// Edit is not switched here; its handler checks the selection itself.
void CFavoritesDlg::Select(int nRow)
{
    CListCtrl* list = List();
    const bool valid = nRow >= 0 && nRow < int(m_file.m_favorites.size());
    m_nSelected = valid ? nRow + 1 : -1;
    m_strSelectedName = valid ? FieldText(m_file.m_favorites[size_t(nRow)].szName) : std::string();
    if (list && valid)
        list->SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    for (UINT id : {UINT(IDC_CONNECT), UINT(IDC_DELETE)})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(valid);
}

// An exact comparison, so names that differ only in case are different. Callers pass the name as
// it reads in a favourite's own field, so that like is compared with like.
bool CFavoritesDlg::NameExists(const char* name) const
{
    for (const tagFAVORITE& favorite : m_file.m_favorites)
        if (FieldText(favorite.szName) == name)
            return true;
    return false;
}

void CFavoritesDlg::OnListClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CListCtrl* list = List();
    // A click beside the rows leaves nothing selected; GetNextItem then gives -1 and the selection
    // is cleared.
    Select(list ? list->GetNextItem(-1, LVNI_SELECTED) : -1);
}

void CFavoritesDlg::OnListDblClick(NMHDR* pNotify, LRESULT* pResult)
{
    // Selects first, so that the connect uses the row under this double click; on empty space it
    // finds no selection and does nothing.
    OnListClick(pNotify, pResult);
    OnConnectFavorite();
}

void CFavoritesDlg::OnSaveCurrentSet()
{
    std::string name;
    if (!m_askName || !m_askName(name))
        return;
    tagFAVORITE favorite{};
    // An operator can confirm the dialog with an empty name. The tests run from left to right, so
    // the current set is not collected in that case.
    if (name.empty() || !m_currentSet || !m_currentSet(favorite))
    {
        AfxMessageBox(CLangManager::LoadString("_IDS_MSG_SETTING_ERROR"));
        return;
    }
    // Written after m_currentSet has filled the record, so the entered name replaces whatever the
    // callback put in that field.
    SetField(favorite.szName, name.c_str());
    if (NameExists(favorite.szName))
    {
        AfxMessageBox(CLangManager::LoadString("_IDS_FAVORITE_LIST_NAME_EXISTS"));
        return;
    }
    m_file.m_favorites.push_back(favorite);
    FillList();
    // The new favourite goes to the end, so the earlier rows keep their numbers and the same one
    // stays selected.
    Select(m_nSelected - 1);
}

void CFavoritesDlg::OnEditFavorite()
{
    if (m_nSelected < 1)
        return;
    // Cancelled, or OK on an untouched text: nothing to do.
    std::string name = m_strSelectedName;
    if (!m_askName || !m_askName(name))
        return;
    // A scratch record gives the new name the form it will have when stored, and the favourite
    // itself stays unchanged until the check has passed.
    tagFAVORITE probe{};
    SetField(probe.szName, name.c_str());
    // The favourite's own name counts as taken too.
    if (NameExists(probe.szName))
    {
        AfxMessageBox(CLangManager::LoadString("_IDS_FAVORITE_LIST_NAME_EXISTS"));
        return;
    }
    SetField(m_file.m_favorites[size_t(m_nSelected - 1)].szName, name.c_str());
    FillList();
    // Besides marking the row again, this refreshes m_strSelectedName, which the next edit offers
    // as the old name.
    Select(m_nSelected - 1);
}

// The favourites behind the deleted one move up: after deleting number 2 of 4, the old 3 and 4
// become 2 and 3. The selection then goes to the first row, so m_nSelected cannot point past the
// end of the shortened vector.
void CFavoritesDlg::OnDeleteFavorite()
{
    if (m_nSelected < 1 || m_nSelected > int(m_file.m_favorites.size()))
        return;
    m_file.m_favorites.erase(m_file.m_favorites.begin() + (m_nSelected - 1));
    FillList();
    Select(m_file.m_favorites.empty() ? -1 : 0);
    // Takes the focus off the Delete button, which Select disables when the last favourite is
    // gone.
    if (CListCtrl* list = List())
        list->SetFocus();
}

void CFavoritesDlg::OnDisplayAfterConnect()
{
    // Kept in m_file with the favourites, so it is written at the same save and is also what
    // OnConnectFavorite passes on.
    m_file.SetDisplayAfterConnect(IsDlgButtonChecked(IDC_DISPLAY_AFTER_CONNECT) == BST_CHECKED);
}

void CFavoritesDlg::OnConnectFavorite()
{
    if (m_nSelected < 1 || !m_connect)
        return;
    // The dialog closes, and saves, only when the callback reports success; otherwise it stays
    // open for another choice.
    if (m_connect(m_file.m_favorites[size_t(m_nSelected - 1)], m_file.GetDisplayAfterConnect()))
        OnOK();
}

void CFavoritesDlg::OnOK()
{
    // The handlers change only m_file; this is where their changes reach the disk.
    SaveFavorites(m_strPath);
    EndDialog(IDOK);
}

void CFavoritesDlg::OnCancel()
{
    // Additions, renames and deletions made since opening are not written.
    EndDialog(IDCANCEL);
}
