/*
 * Lets the operator edit the bookmarks of the played site in a list and writes them back on OK.
 * While the dialog is open the list control holds the only copy of the rows: loading fills it, the
 * buttons change it, and GetRows reads it for the duplicate check and for saving. The host
 * supplies the folder, the play position and the time zone, and the functions of the bookmark
 * namespace turn times into text and back. The loading step also decides whether OK may write at
 * all.
 */
#include "search/BookmarkDlg.h"

#include "afx/CommCtrl.h"
#include "lang/LangManager.h"
#include "search/BookmarkHost.h"
#include "session/CommM.h"
#include "win/Path.h"
#include "win/TextField.h"

#include <filesystem>
#include <system_error>

namespace
{
constexpr int kDialogWidth = 660;
constexpr int kDialogHeight = 380;
// The list fills the dialog but for a margin and the button rows below it.
constexpr int kListMargin = 10;
constexpr int kListTop = 30;
// The room for a gap of 8, two button rows of 26 each and the margin of 10: 8 + 26 + 26 + 10 = 70.
// A change to a button's height or to the gap has to be carried over here.
constexpr int kListBottomRoom = 70;
// Wide enough for the whole time text in the dialog font.
constexpr int kTimeColumnWidth = 150;
constexpr int kDescriptionColumnWidth = 512;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;

// Builds the dialog without its list, which CreateList adds as a child window once the dialog
// exists. The title and the Ok button keep the texts given here, as SetTexts does not cover them.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t{CBookmarkDlg::IDD,
                      "Bookmark",
                      kDialogWidth,
                      kDialogHeight,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                      0,
                      nullptr,
                      0,
                      {}};
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    add("STATIC", "Bookmarks of the played site", CBookmarkDlg::IDC_TITLE, kListMargin, 8, 400, 18,
        SS_LEFT);
    const int row = kDialogHeight - kListBottomRoom + kButtonGap;
    const UINT buttons[] = {CBookmarkDlg::IDC_ADD, CBookmarkDlg::IDC_DELETE,
                            CBookmarkDlg::IDC_DELETE_ALL, CBookmarkDlg::IDC_GOTO};
    const char* texts[] = {"Add", "Delete", "Delete all", "Goto"};
    // Ids and texts are matched by position. Each button starts 96 + 8 = 104 after the one before,
    // at 10, 114, 218 and 322.
    for (int i = 0; i < 4; ++i)
        add("BUTTON", texts[i], buttons[i], kListMargin + i * (kButtonWidth + kButtonGap), row,
            kButtonWidth, kButtonHeight, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Ok", IDOK, kDialogWidth - kListMargin - kButtonWidth,
        kDialogHeight - kButtonHeight - kListMargin, kButtonWidth, kButtonHeight,
        BS_DEFPUSHBUTTON | WS_TABSTOP);
    return t;
}
// Has to be defined before the registrar that takes it.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// The list hands a value over in a 512-byte buffer: what is kept of it, whole characters only.
std::string ListValue(const CString& text)
{
    const std::string& value = text.str();
    return value.substr(0, win::FitUtf8(value, bookmark::MAX_VALUE_BYTES));
}
} // namespace

// OK and Cancel need no entries, since CDialog passes them to the virtual OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CBookmarkDlg, CDialog)
ON_BN_CLICKED(CBookmarkDlg::IDC_ADD, OnAdd)
ON_BN_CLICKED(CBookmarkDlg::IDC_DELETE, OnDelete)
ON_BN_CLICKED(CBookmarkDlg::IDC_DELETE_ALL, OnDeleteAll)
ON_BN_CLICKED(CBookmarkDlg::IDC_GOTO, OnGoto)
END_MESSAGE_MAP()

CBookmarkDlg::CBookmarkDlg(CBookmarkHost* pHost, CWnd* pParent)
    : CDialog(IDD, pParent), m_pHost(pHost)
{
}

// The list has to exist before LoadBookmarks puts rows into it.
BOOL CBookmarkDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts();
    CreateList();
    LoadBookmarks();
    return TRUE;
}

void CBookmarkDlg::SetTexts()
{
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_ADD, "_IDS_BKMK_ADD"},
        {IDC_DELETE, "_IDS_BKMK_DELETE"},
        {IDC_DELETE_ALL, "_IDS_BKMK_DELETE_A"},
        {IDC_GOTO, "_IDS_BKMK_GOTO"},
    };
    for (const auto& [id, key] : kTexts)
        SetDlgItemText(id, CLangManager::LoadString(key));
}

void CBookmarkDlg::CreateList()
{
    CRect client;
    GetClientRect(&client);
    const CRect place(kListMargin, kListTop, client.Width() - kListMargin,
                      client.Height() - kListBottomRoom);
    // The list has no sort style, so a row stays at the index InsertPlace worked out for it. It
    // also allows several selected rows, which is why FirstSelected has to choose one.
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, place, this, IDC_LIST);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The time has to be column 0, as InsertRow sets it as the item's own text and only the
    // description as a subitem.
    m_list.InsertColumn(TIME_COLUMN, CLangManager::LoadString("_IDS_BKMK_TIMEINFO"), LVCFMT_LEFT,
                        kTimeColumnWidth);
    m_list.InsertColumn(DESCRIPTION_COLUMN, CLangManager::LoadString("_IDS_BKMK_DESCRIPTION"),
                        LVCFMT_LEFT, kDescriptionColumnWidth);
}

void CBookmarkDlg::LoadBookmarks()
{
    // Kept for OnOK, so the rows go back to the folder they came from without asking the host
    // again.
    m_strFolder = m_pHost->GetBookmarkFolder();
    if (m_strFolder.empty())
    {
        // Kept without a site they would turn up under every other site.
        m_bFileRefused = TRUE;
        Notice("_IDS_BOOKMARK_NOSITE_MSG", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    bookmark::Rows rows;
    switch (bookmark::ReadFile(bookmark::FilePath(m_strFolder), rows))
    {
        case bookmark::ReadResult::Read:
            // Inserting at the current count appends, which keeps the order of the file.
            for (const bookmark::Row& row : rows)
                InsertRow(m_list.GetItemCount(), row);
            break;
        // No file yet is no fault: the list starts empty and OK may create the file, so
        // m_bFileRefused stays FALSE.
        case bookmark::ReadResult::Missing:
            break;
        case bookmark::ReadResult::Damaged:
            // Saving the empty list would lose whatever the file still holds.
            m_bFileRefused = TRUE;
            Notice("_IDS_BOOKMARK_DAMAGED_MSG", MB_OK | MB_ICONEXCLAMATION);
            break;
    }
}

void CBookmarkDlg::InsertRow(int nRow, const bookmark::Row& row)
{
    m_list.InsertItem(nRow, row.time.c_str());
    m_list.SetItemText(nRow, DESCRIPTION_COLUMN, row.description.c_str());
}

// Gives one row for each list item in list order, so an index into the result is also a list
// index; OnAdd depends on that.
bookmark::Rows CBookmarkDlg::GetRows() const
{
    bookmark::Rows rows;
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        rows.push_back({ListValue(m_list.GetItemText(i, TIME_COLUMN)),
                        ListValue(m_list.GetItemText(i, DESCRIPTION_COLUMN))});
    return rows;
}

// The search starts before the first item and gives the topmost selected row, or -1 when none is
// selected.
int CBookmarkDlg::FirstSelected() const
{
    return m_list.GetNextItem(-1, LVNI_SELECTED);
}

int CBookmarkDlg::Notice(const char* pszKey, UINT nType)
{
    // The caption is the code of a site that called in over the older link, if any.
    const std::string caption = g_pCommM ? g_pCommM->GetSiteCode() : std::string();
    return MessageBox(CLangManager::LoadString(pszKey), caption.c_str(), nType);
}

// Adds the play position as a bookmark at its place in time order. The text goes down to the
// minute, so 14:05:10 and 14:05:50 both become 14:05:00 and the second is refused as already
// present.
void CBookmarkDlg::OnAdd()
{
    TIME_ZONE_INFORMATION zone{};
    m_pHost->GetPlaySiteTimeZone(&zone);
    const bookmark::Row row{bookmark::FormatBookmarkTime(m_pHost->GetPlayTime(), &zone),
                            std::string()};
    const int place = bookmark::InsertPlace(GetRows(), row.time);
    if (place < 0)
    {
        Notice("_IDS_BOOKMARK_ALREADY_MSG", MB_OK | MB_ICONINFORMATION);
        return;
    }
    InsertRow(place, row);
    m_list.SetItemState(place, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Opens the editor on the empty description, so the operator can type at once; the row has to
    // be in the list by then.
    m_list.EditSubItem(place, DESCRIPTION_COLUMN);
}

// Takes one row out of the list, the topmost if several are selected. The file is not touched
// before OK.
void CBookmarkDlg::OnDelete()
{
    const int row = FirstSelected();
    if (row >= 0)
        m_list.DeleteItem(row);
}

void CBookmarkDlg::OnDeleteAll()
{
    m_list.DeleteAllItems();
}

void CBookmarkDlg::OnGoto()
{
    // The row's time text is turned back into a time with the zone the host gives now. Text from
    // the file may be no valid time, so the parse can fail, and playback then stays where it is.
    const int row = FirstSelected();
    if (row < 0)
        return;
    TIME_ZONE_INFORMATION zone{};
    m_pHost->GetPlaySiteTimeZone(&zone);
    CQTime time;
    if (!bookmark::ParseBookmarkTime(ListValue(m_list.GetItemText(row, TIME_COLUMN)), &zone, &time))
    {
        Notice("_IDS_BOOKMARK_BADTIME_MSG", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_pHost->GoToBookmark(time);
}

void CBookmarkDlg::OnOK()
{
    // A description still being typed goes into the list when its editor loses the focus.
    m_list.SetFocus();
    // The file is left alone and the dialog still closes, dropping rows added in the meantime.
    if (m_bFileRefused)
    {
        EndDialog(IDOK);
        return;
    }
    const std::string path = bookmark::FilePath(m_strFolder);
    std::error_code ec;
    // The error is not looked at here, because a folder that could not be made shows up as a
    // failed save just below.
    std::filesystem::create_directories(win::NativePath(m_strFolder), ec);
    // Repeats until the save succeeds or the operator gives up. Giving up closes the dialog with
    // IDCANCEL and loses the changes.
    while (!bookmark::SaveBookmarks(path, GetRows()))
    {
        if (Notice("_IDS_BOOKMARK_SAVE_FAILED_MSG", MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
        {
            EndDialog(IDCANCEL);
            return;
        }
    }
    EndDialog(IDOK);
}
