/*
 * Swaps a page's plain buttons for owner-drawn ones in the sheet's skin and sets the separator
 * from the same layout. ReskinSetupButton does the swap for both page-level functions, which leave
 * the page untouched when the skin or the layout is missing. The help topic and the wait clip are
 * found from the process's current directory, read afresh on each call.
 */
#include "devicesetup/SetupPageSkin.h"

#include "devicesetup/RemoteSetupPage.h"
#include "win/HtmlHelp.h"

namespace
{
// The separator stands at the left margin, this far above the Send button.
constexpr int kSeparatorX = 12, kSeparatorGap = 12;
// The current folder is read into a buffer of this size (the help file lies below it).
constexpr DWORD kDirectoryBuffer = 1024;
} // namespace

CDibEx* SetupPageButtonSkin()
{
    return g_pRemoteSetupSheet ? g_pRemoteSetupSheet->GetButtonSkin() : nullptr;
}

CRect SetupControlRect(CWnd& page, UINT nID)
{
    CRect rect;
    if (CWnd* control = page.GetDlgItem(int(nID)))
    {
        // The window rectangle comes in screen coordinates, while a child is created in those of
        // its parent's client area.
        control->GetWindowRect(&rect);
        page.ScreenToClient(&rect);
    }
    return rect;
}

BOOL ReskinSetupButton(CWnd& page, CSkinButton& button, UINT nID, const tagPAGEELEMENT& e,
                       CRect rect, int nType)
{
    CDibEx* const skin = SetupPageButtonSkin();
    CWnd* const plain = page.GetDlgItem(int(nID));
    if (!skin || !plain)
        return FALSE;
    CString text;
    plain->GetWindowText(text);
    // Caption, state and place are all read from the plain control, so this has to come before
    // DestroyWindow. A hidden or disabled button stays so in its new form.
    const DWORD kept = plain->GetStyle() & (WS_VISIBLE | WS_DISABLED);
    if (rect.IsRectEmpty())
        rect = SetupControlRect(page, nID);
    // The plain control goes first, so that nID names only the new button in later GetDlgItem
    // calls.
    plain->DestroyWindow();
    if (!button.Create(text, WS_CHILD | BS_OWNERDRAW | kept, rect, &page, nID))
        return FALSE;
    button.SetSkin(skin, e.cellX, e.cellY, e.cx, e.cy);
    button.SetButtonType(nType,
                         nType == CSkinButton::TYPE_CLICK_TOGGLE ? SETUP_TOGGLE_INTERVAL : 0);
    return TRUE;
}

BOOL SkinSetupPageButtons(CWnd& page, CSkinButton (&aButtons)[CSkinLayout::PAGE_BUTTONS],
                          UINT nSendId)
{
    if (!SetupPageButtonSkin() || !g_pSkinLayout)
        return FALSE; // the plain buttons stay
    // The index b picks both the id here and the element of m_aPageButton, so the two orders must
    // agree.
    const UINT ids[CSkinLayout::PAGE_BUTTONS] = {nSendId, IDC_SETUP_PAGE_CLOSE,
                                                 IDC_SETUP_PAGE_HELP};
    for (int b = 0; b < CSkinLayout::PAGE_BUTTONS; ++b)
    {
        const tagPAGEELEMENT& e = g_pSkinLayout->m_aPageButton[b];
        // The layout holds a place and a size, but CRect takes edges: x 20 with cx 80 gives a
        // right edge of 100. The result is not looked at, so a missing button does not keep the
        // others from being skinned.
        ReskinSetupButton(page, aButtons[b], ids[b], e, CRect(e.x, e.y, e.x + e.cx, e.y + e.cy),
                          CSkinButton::TYPE_PUSH);
    }
    PlaceSetupPageSeparator(page);
    return TRUE;
}

BOOL SkinSetupPageClose(CWnd& page, CSkinButton& close)
{
    if (!SetupPageButtonSkin() || !g_pSkinLayout)
        return FALSE;
    const tagPAGEELEMENT& e = g_pSkinLayout->m_aPageButton[CSkinLayout::PAGE_CLOSE];
    ReskinSetupButton(page, close, IDC_SETUP_PAGE_CLOSE, e, CRect(e.x, e.y, e.x + e.cx, e.y + e.cy),
                      CSkinButton::TYPE_PUSH);
    PlaceSetupPageSeparator(page);
    return TRUE;
}

void PlaceSetupPageSeparator(CWnd& page)
{
    CWnd* const separator = page.GetDlgItem(int(IDC_SETUP_PAGE_SEPARATOR));
    if (!separator || !g_pSkinLayout)
        return;
    CRect rect;
    separator->GetWindowRect(&rect);
    // Send's place comes from the layout, not from the control, so this also works where Send was
    // not skinned. A top of 400 puts the line at 388.
    const int sendTop = g_pSkinLayout->m_aPageButton[CSkinLayout::PAGE_SEND].y;
    separator->MoveWindow(kSeparatorX, sendTop - kSeparatorGap, rect.Width(), rect.Height());
}

void OpenSetupPageHelp(CWnd& page, int nTopic)
{
    CString topic;
    topic.Format("\\Manual\\help.chm::/Overview_2_%d.htm", nTopic);
    ::HtmlHelp(page.m_hWnd, SetupWorkingFolder() + topic, HH_DISPLAY_TOC, 0);
}

CString SetupWorkingFolder()
{
    char directory[kDirectoryBuffer] = {};
    const DWORD length = ::GetCurrentDirectory(kDirectoryBuffer, directory);
    // The call returns 0 on failure and the needed size when the buffer is too small; a path that
    // fits gives at most 1023.
    return length && length < kDirectoryBuffer ? CString(directory) : CString();
}

CString SetupWaitAnimation()
{
    return SetupWorkingFolder() + "\\Data\\findcomp.avi";
}
