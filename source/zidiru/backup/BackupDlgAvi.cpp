// The AVI options of the backup dialog: the cameras in two pages of 16, the compressor, the
// caption's pattern and place, the output file and the options block of the schedule.
#include "backup/BackupDlg.h"

#include "afx/Controls.h"
#include "backup/BackupCompressors.h"
#include "backup/BackupConsole.h"
#include "backup/SelectMediaDlg.h"
#include "lang/LangManager.h"
#include "qdb/QUtil.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "win/CodePage.h"
#include "win/File.h"
#include "win/TextField.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
// The page bar's ends: cameras 1 to 16 and 17 to 32.
constexpr int kFirstPage = 0;
// The bar has just these two positions, so m_nCameraPage serves both as the scroll position and as
// the factor in page * 16 + box. A third page would also overrun the 32 camera flags.
constexpr int kLastPage = 1;
// Sites of this model have 32 cameras and so a second camera page.
constexpr int kModel32Cameras = 1032;
// Scroll codes for a jump to either end. OnVScroll treats them like the line and page codes,
// because with two pages every such step lands on an end.
constexpr UINT kScrollTop = 6;
constexpr UINT kScrollBottom = 7;

// The order is part of the contract: an entry's position is its menu id minus ID_CAPTION_FIRST and
// also the value kept in m_wCaptionFormat. Id 19219, for example, is position 2, "[<NC>] [<DT>]
// [<TM>]". Moving an entry changes the number the caller gets.
constexpr const char* kCaptionPatterns[] = {
    "[<NO>] [<NC>] [<DT>] [<TM>]",
    "[<NO>] [<DT>] [<TM>]",
    "[<NC>] [<DT>] [<TM>]",
    "[<NO>]",
    "[<NC>]",
};
constexpr int kCaptionPatternCount = int(std::size(kCaptionPatterns));

// Ties a place number to the language key of its menu text. The number gives the command id as
// ID_PLACE_BASE + index, so 2 becomes 19346 and 10 becomes 19354.
struct CaptionPlace
{
    int index;
    const char* key;
};
// Numbers start at 2 because ID_PLACE_FIRST is ID_PLACE_BASE + 2; BuildCaptionMenus relies on an
// entry with that number for its default check.
constexpr CaptionPlace kCaptionPlaces[] = {
    {2, "_IDS_IBKUP_TEXT_LT"}, {3, "_IDS_IBKUP_TEXT_LM"}, {4, "_IDS_IBKUP_TEXT_LB"},
    {5, "_IDS_IBKUP_TEXT_CT"}, {6, "_IDS_IBKUP_TEXT_CM"}, {7, "_IDS_IBKUP_TEXT_CB"},
    {8, "_IDS_IBKUP_TEXT_RT"}, {9, "_IDS_IBKUP_TEXT_RM"}, {10, "_IDS_IBKUP_TEXT_RB"},
};

// A pattern as the menu shows it: its placeholders in the operator's words.
std::string CaptionDisplayText(const char* pattern)
{
    static const std::pair<const char*, const char*> kPlaceholders[] = {
        {"<NO>", "_IDS_IMMEBACK_CAPTION_NUMBER_CHANNEL"},
        {"<NC>", "_IDS_IMMEBACK_CAPTION_NAME_CHANNEL"},
        {"<DT>", "_IDS_IMMEBACK_CAPTION_DATE"},
        {"<TM>", "_IDS_IMMEBACK_CAPTION_TIME"}};
    std::string text = pattern;
    for (const auto& [placeholder, key] : kPlaceholders)
    {
        const std::string words(CLangManager::LoadString(key));
        // The search resumes behind the inserted words, so a translation that itself contains the
        // placeholder cannot make the loop run forever.
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + words.size()))
            text.replace(at, std::strlen(placeholder), words);
    }
    return text;
}

// The position of the first checked item, -1 for none.
int FirstChecked(const CMenu& menu)
{
    for (UINT pos = 0; pos < menu.GetMenuItemCount(); ++pos)
        if (menu.GetMenuState(pos, MF_BYPOSITION) & MF_CHECKED)
            return int(pos);
    return -1;
}

// Moves the menu's check to the item; FALSE when the menu has no such item.
BOOL MoveCheck(CMenu& menu, UINT nID)
{
    const int checked = FirstChecked(menu);
    if (checked >= 0)
        menu.CheckMenuItem(UINT(checked), MF_BYPOSITION | MF_UNCHECKED);
    // CheckMenuItem returns the item's previous state, or -1 when the menu has no such id. Callers
    // use that result to ignore commands that match no item.
    return menu.CheckMenuItem(nID, MF_BYCOMMAND | MF_CHECKED) != UINT(-1);
}

CString MenuText(const CMenu& menu, UINT nID)
{
    CString text;
    menu.GetMenuString(nID, text, MF_BYCOMMAND);
    return text;
}

// The choice is not returned here: it reaches the owner as a command message, so the menu handlers
// change the state, and a dismissed menu changes nothing.
void ShowMenuAt(CMenu& menu, CWnd* owner, int x, int y, UINT align)
{
    menu.TrackPopupMenu(align | TPM_LEFTBUTTON, x, y, owner);
}

// The played site's camera count decides whether the second camera page exists.
BOOL HasSecondCameraPage()
{
    // Held until the return, so the null test and the read of the model happen under the same
    // lock.
    CSessionPoolLock pool;
    return g_pSiteContext && g_pSiteContext->m_nSiteModel == kModel32Cameras;
}
} // namespace

// Switches the AVI controls together. The page bar is the exception: it follows bOn only on a site
// with a second camera page and is hidden otherwise, whatever bOn says.
void CBackupDlg::EnableAviGroup(BOOL bOn)
{
    for (UINT id = IDC_CAMERA_FIRST; id < UINT(IDC_CAMERA_FIRST + CAMERAS_PER_PAGE); ++id)
        GetDlgItem(id)->EnableWindow(bOn);
    for (UINT id : {UINT(IDC_CAMERA_GROUP), UINT(IDC_COMPRESSOR_LABEL), UINT(IDC_COMPRESSOR),
                    UINT(IDC_CAPTION_LABEL), UINT(IDC_CAPTION_FORMAT), UINT(IDC_CAPTION_PLACE),
                    UINT(IDC_DIVISION_LABEL), UINT(IDC_DIVISION)})
        GetDlgItem(id)->EnableWindow(bOn);
    if (HasSecondCameraPage())
        GetDlgItem(IDC_CAMERA_PAGE)->EnableWindow(bOn);
    else
        GetDlgItem(IDC_CAMERA_PAGE)->ShowWindow(SW_HIDE);
}

// Leaves the bar disabled even where a second page exists; EnableAviGroup(TRUE) is what makes it
// usable.
void CBackupDlg::InitCameraPageBar()
{
    m_cameraPageBar.SetScrollRange(kFirstPage, kLastPage);
    m_cameraPageBar.SetScrollPos(m_nCameraPage);
    m_cameraPageBar.EnableWindow(FALSE);
    if (!HasSecondCameraPage())
        m_cameraPageBar.ShowWindow(SW_HIDE);
}

void CBackupDlg::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    // The handler gets the vertical scroll messages of the whole dialog, so anything not from the
    // page bar is dropped before it can turn the page.
    if (!pScrollBar || pScrollBar->m_hWnd != m_cameraPageBar.m_hWnd)
        return;
    if (nSBCode == SB_LINEUP || nSBCode == SB_PAGEUP || nSBCode == kScrollTop)
        m_nCameraPage = kFirstPage;
    else if (nSBCode == SB_LINEDOWN || nSBCode == SB_PAGEDOWN || nSBCode == kScrollBottom)
        m_nCameraPage = kLastPage;
    // Codes not handled above, such as thumb dragging, leave the page unchanged; setting the
    // position again then puts the thumb back where the page is.
    m_cameraPageBar.SetScrollPos(m_nCameraPage);
    ShowCameraPage();
}

// Fills the same 16 boxes for whichever page is current: box 0 on page 1 is index 16, the 17th
// camera. Checks come from m_cameraFlags, so a choice survives a page change only if
// ReadCameraChecks has stored it before the boxes are overwritten.
void CBackupDlg::ShowCameraPage()
{
    for (int i = 0; i < CAMERAS_PER_PAGE; ++i)
    {
        const int camera = m_nCameraPage * CAMERAS_PER_PAGE + i; // 0-based
        const BOOL bExists = camera < int(m_cameraTitles.size());
        // The titles keep the site's bytes for the files; the boxes show them as text.
        SetDlgItemText(IDC_CAMERA_FIRST + i,
                       bExists ? win::AnsiToUtf8(m_cameraTitles[camera]).c_str() : "");
        CheckDlgButton(IDC_CAMERA_FIRST + i, m_cameraFlags[camera] ? BST_CHECKED : BST_UNCHECKED);
        // No box for a camera the site does not have.
        GetDlgItem(IDC_CAMERA_FIRST + i)->ShowWindow(bExists && m_bFullLayout ? SW_SHOW : SW_HIDE);
    }
}

// Copies the boxes into the flags of the current page and leaves the other page's flags alone. The
// result therefore tells about the shown page only, while CameraMask covers both. It must run
// while the boxes still show page m_nCameraPage.
BOOL CBackupDlg::ReadCameraChecks()
{
    BOOL bAny = FALSE;
    for (int i = 0; i < CAMERAS_PER_PAGE; ++i)
    {
        const BOOL bChecked = IsDlgButtonChecked(IDC_CAMERA_FIRST + i) == BST_CHECKED;
        m_cameraFlags[m_nCameraPage * CAMERAS_PER_PAGE + i] = bChecked ? 1 : 0;
        bAny = bAny || bChecked;
    }
    return bAny;
}

void CBackupDlg::OnCameraCheck(UINT)
{
    UpdateControls();
}

// Bit 0 stands for camera 1. With cameras 1 and 17 chosen, indexes 0 and 16 give 0x00010001.
DWORD CBackupDlg::CameraMask() const
{
    DWORD mask = 0;
    for (int camera = 0; camera < CAMERAS; ++camera)
        if (m_cameraFlags[camera])
            mask |= 1u << camera;
    return mask;
}

// Rebuilds the menu and m_compressors side by side, so that an entry's index is always its command
// id minus ID_COMPRESSOR_FIRST. The last one listed becomes the default.
void CBackupDlg::ListCompressors()
{
    m_compressorMenu.DestroyMenu();
    m_compressorMenu.CreatePopupMenu();
    m_compressors.clear();
    for (const CompressorEntry& entry : InstalledCompressors())
    {
        // Stops at 256 entries, ids 15120 to 15375, so that no command id passes
        // ID_COMPRESSOR_LAST.
        if (m_compressors.size() > ID_COMPRESSOR_LAST - ID_COMPRESSOR_FIRST)
            break;
        m_compressorMenu.AppendMenu(MF_STRING, ID_COMPRESSOR_FIRST + m_compressors.size(),
                                    entry.szDescription);
        m_compressors.push_back(entry);
    }
    if (m_compressors.empty())
        return; // the button keeps saying there is none
    m_nCompressor = int(m_compressors.size()) - 1;
    SetDlgItemText(IDC_COMPRESSOR, m_compressors.back().szDescription);
    m_compressorMenu.CheckMenuItem(ID_COMPRESSOR_FIRST + m_nCompressor, MF_BYCOMMAND | MF_CHECKED);
}

void CBackupDlg::OnCompressorButton()
{
    if (!m_compressorMenu.GetSafeHmenu())
        return;
    CRect rect;
    GetDlgItem(IDC_COMPRESSOR)->GetWindowRect(&rect);
    ShowMenuAt(m_compressorMenu, this, rect.left, rect.bottom, TPM_LEFTALIGN | TPM_TOPALIGN);
}

void CBackupDlg::OnCompressorMenu(UINT nID)
{
    const int n = int(nID) - ID_COMPRESSOR_FIRST;
    // The handler's id range is wider than the list can be, so an id without an entry must be
    // turned away before it is used as an index.
    if (n < 0 || n >= int(m_compressors.size()))
        return;
    m_compressorMenu.CheckMenuItem(ID_COMPRESSOR_FIRST + m_nCompressor,
                                   MF_BYCOMMAND | MF_UNCHECKED);
    m_compressorMenu.CheckMenuItem(nID, MF_BYCOMMAND | MF_CHECKED);
    m_nCompressor = n;
    SetDlgItemText(IDC_COMPRESSOR, m_compressors[n].szDescription);
}

// Builds both menus and resets the stored choice to match their first checks: pattern 0 and place
// 2. The menu check, the button text and the members describe one choice and have to change
// together.
void CBackupDlg::BuildCaptionMenus()
{
    m_captionFormatMenu.DestroyMenu();
    m_captionFormatMenu.CreatePopupMenu();
    m_captionFormatMenu.AppendMenu(MF_STRING, ID_CAPTION_NONE,
                                   CLangManager::LoadString("_IDS_IMMEBACK_CAPTION_NO_USE"));
    for (int i = 0; i < kCaptionPatternCount; ++i)
        m_captionFormatMenu.AppendMenu(MF_STRING, ID_CAPTION_FIRST + i,
                                       CaptionDisplayText(kCaptionPatterns[i]).c_str());
    m_captionFormatMenu.CheckMenuItem(ID_CAPTION_FIRST, MF_BYCOMMAND | MF_CHECKED);
    m_strCaptionPattern = kCaptionPatterns[0];
    m_wCaptionFormat = 0;
    SetDlgItemText(IDC_CAPTION_FORMAT, MenuText(m_captionFormatMenu, ID_CAPTION_FIRST));

    m_captionPlaceMenu.DestroyMenu();
    m_captionPlaceMenu.CreatePopupMenu();
    for (const CaptionPlace& place : kCaptionPlaces)
        m_captionPlaceMenu.AppendMenu(MF_STRING, ID_PLACE_BASE + place.index,
                                      CLangManager::LoadString(place.key));
    m_captionPlaceMenu.CheckMenuItem(ID_PLACE_FIRST, MF_BYCOMMAND | MF_CHECKED);
    SetDlgItemText(IDC_CAPTION_PLACE, MenuText(m_captionPlaceMenu, ID_PLACE_FIRST));
    m_nCaptionX = m_nCaptionY = 0;
    m_nCaptionPlace = ID_PLACE_FIRST - ID_PLACE_BASE;
}

void CBackupDlg::OnCaptionFormatButton()
{
    CRect rect;
    GetDlgItem(IDC_CAPTION_FORMAT)->GetWindowRect(&rect);
    ShowMenuAt(m_captionFormatMenu, this, rect.left, rect.bottom, TPM_LEFTALIGN | TPM_TOPALIGN);
}

void CBackupDlg::OnCaptionPlaceButton()
{
    CRect rect;
    GetDlgItem(IDC_CAPTION_PLACE)->GetWindowRect(&rect);
    ShowMenuAt(m_captionPlaceMenu, this, rect.right, rect.top, TPM_LEFTALIGN | TPM_TOPALIGN);
}

void CBackupDlg::OnCaptionFormatMenu(UINT nID)
{
    if (!MoveCheck(m_captionFormatMenu, nID))
        return;
    SetDlgItemText(IDC_CAPTION_FORMAT, MenuText(m_captionFormatMenu, nID));
    const int index = int(nID) - ID_CAPTION_FIRST;
    // "No caption" has the id just below ID_CAPTION_FIRST and so gives index -1. It must be caught
    // here, before the index reaches the pattern table.
    if (nID == ID_CAPTION_NONE || index >= kCaptionPatternCount)
    {
        m_strCaptionPattern.clear();
        m_wCaptionFormat = CAPTION_FORMAT_NONE;
        return;
    }
    m_strCaptionPattern = kCaptionPatterns[index];
    m_wCaptionFormat = WORD(index);
}

void CBackupDlg::OnCaptionPlaceMenu(UINT nID)
{
    if (!MoveCheck(m_captionPlaceMenu, nID))
        return;
    const int index = int(nID) - ID_PLACE_BASE;
    if (index == 0)
        return;
    SetDlgItemText(IDC_CAPTION_PLACE, MenuText(m_captionPlaceMenu, nID));
    m_nCaptionX = m_nCaptionY = 0;
    m_nCaptionPlace = index;
}

// Fills m_aviMedia with a proposed drive, folder and file name, and marks it as chosen so that
// OnSelectMedia does not build it again.
void CBackupDlg::MakeDefaultAviMedia()
{
    GUID suid{};
    // The folder is named after the site being played: the session knows the identity while
    // connected, otherwise the console's play data supplies it. If neither does, the zero GUID is
    // formatted.
    if (m_bRemote && m_pSession)
        suid = m_pSession->GetSiteSUID();
    else
    {
        tagPLAYDATAINFO info{};
        if (m_pConsole && m_pConsole->GetPlayDataInfo(&info))
            suid = info.siteSUID;
    }
    const CString identity = CQUtil::SUIDToString(suid);
    char letter = SelectedDriveLetter();
    if (letter)
        letter = char(std::tolower(static_cast<unsigned char>(letter)));
    else
    {
        // With no drive selected, the first c or d in list order is taken, and failing that the
        // first drive listed.
        for (int i = 0; i < m_drives.GetCount() && !letter; ++i)
        {
            const char c = char(std::tolower(static_cast<unsigned char>(m_drives.GetItemData(i))));
            if (c == 'c' || c == 'd')
                letter = c;
        }
        if (!letter && m_drives.GetCount() > 0)
            letter = char(m_drives.GetItemData(0));
    }
    const Period period = ReadPeriod(TRUE);
    const SYSTEMTIME& s = period.start;
    const SYSTEMTIME& e = period.end;
    m_aviMedia.bChosen = 1;
    m_aviMedia.cDrive = letter;
    std::snprintf(m_aviMedia.szFolder, sizeof m_aviMedia.szFolder, "%c:\\qdb\\BACKUP_AVI\\%s",
                  letter, identity.GetString());
    // Month, day and year come first, then the time, for start and end. Fields are zero-padded and
    // the time has no colons, which Windows forbids in file names: 08:05:09 becomes 080509.
    std::snprintf(m_aviMedia.szFileName, sizeof m_aviMedia.szFileName,
                  "%.2d%.2d%.4d-%.2d%.2d%.2d~%.2d%.2d%.4d-%.2d%.2d%.2d.avi", s.wMonth, s.wDay,
                  s.wYear, s.wHour, s.wMinute, s.wSecond, e.wMonth, e.wDay, e.wYear, e.wHour,
                  e.wMinute, e.wSecond);
}

void CBackupDlg::OnSelectMedia()
{
    if (!m_aviMedia.bChosen)
        MakeDefaultAviMedia();
    CSelectMediaDlg select(this);
    // During a site's session the site makes the file, in its own folders.
    select.SetSiteFolder(m_bRemote != 0);
    // Cancel leaves the schedule's medium and path as they were; only OK writes them below.
    if (select.RunModal(&m_aviMedia) != IDOK)
        return;
    std::string path = m_aviMedia.szFolder;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += m_aviMedia.szFileName;
    // The medium's drive is taken from the first character of the path, so a path on d gives "d:".
    tagBACKUP_MEDIA& medium = m_schedule.media[0];
    medium.nType = MEDIA_LOCAL;
    std::snprintf(medium.szDrive, sizeof medium.szDrive, "%c:", path[0]);
    win::SetTextField(m_schedule.szAviPath, sizeof m_schedule.szAviPath, path.c_str());
    SetDlgItemText(IDC_PATH, ("Path : " + path).c_str());
    UpdateControls();
    auto* line = static_cast<CEdit*>(GetDlgItem(IDC_PATH));
    GotoDlgCtrl(line);
    const int end = line->GetWindowTextLength();
    // An empty selection at the end drops any highlighting and scrolls a long path so that the
    // file name is visible.
    line->SetSel(end, end);
}

// Shows the output path and reports through its arguments. bOk is only ever cleared, when no path
// is stored, and bCd is written only when there is one, so the caller must initialise both.
void CBackupDlg::UpdateAviPath(BOOL& bOk, BOOL& bCd)
{
    if (m_schedule.szAviPath[0] == '\0')
    {
        SetDlgItemText(IDC_PATH, "Path : ");
        bOk = FALSE;
        return;
    }
    const std::string folder = m_aviMedia.szFolder;
    // The folder may be a drive root that already ends in a backslash, and a second one must not
    // be added.
    const char* separator = !folder.empty() && folder.back() == '\\' ? "" : "\\";
    SetDlgItemText(IDC_PATH, ("Path : " + folder + separator + m_aviMedia.szFileName).c_str());
    bCd = !folder.empty() && IsCdDrive(folder[0]);
}

// Gathers the cameras, compressor, language and division into the schedule's options block. The
// compressor's state goes into m_compressorState instead, and the block records only its size.
void CBackupDlg::StoreAviOptions()
{
    tagBACKUP_AVIOPTION option{};
    option.nEnable = 1;
    option.dwCameraMask = CameraMask();
    m_compressorState.clear();
    // The index is tested first because GetMenuState answers an unknown id with all bits set,
    // which would pass as checked.
    const BOOL bChosen =
        m_nCompressor >= 0 && m_nCompressor < int(m_compressors.size()) &&
        (m_compressorMenu.GetMenuState(ID_COMPRESSOR_FIRST + m_nCompressor, MF_BYCOMMAND) &
         MF_CHECKED);
    if (bChosen)
    {
        const CompressorEntry& entry = m_compressors[m_nCompressor];
        // If no state can be had, the block's compressor fields stay zero while the cameras and
        // division are still stored.
        if (CompressorState(entry.fccHandler, m_compressorState))
        {
            option.fccType = BACKUP_AVI_STREAM_VIDEO;
            option.fccHandler = entry.fccHandler;
            option.nStateSize = int32_t(m_compressorState.size());
            win::SetTextField(option.szDescription, sizeof option.szDescription,
                              entry.szDescription);
        }
    }
    option.bKorean = IsKorean() ? 1 : 0;
    auto* division = static_cast<CComboBox*>(GetDlgItem(IDC_DIVISION));
    // A division is always picked when the list has one; an empty list stores 0.
    if (division->GetCurSel() < 0 && division->GetCount() > 0)
        division->SetCurSel(0);
    const int sel = division->GetCurSel();
    option.nDivision = sel < 0 ? 0 : int32_t(division->GetItemData(sel));
    // The block travels to sites with the schedule: the compressor's state stays here.
    SetBackupAviOption(m_schedule, option);
}
