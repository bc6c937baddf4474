/*
 * Lets single tabs of a tab control be disabled, so that they are drawn greyed and passed over
 * when the selection moves. It subclasses an existing control, or the one inside a property sheet,
 * and makes it owner-drawn. The disabled tabs are kept as a list of indices, read through
 * IsItemEnabled. Clicks are vetoed in OnSelchanging, while arrow keys and TCM_SETCURSEL are caught
 * in WindowProc. Leaving a tab by click or key first asks the sheet's active page through
 * SendKillActive.
 */
#include "ctrl/TabCtrlEx.h"

#include "afx/PropertySheet.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CTabCtrlEx, CTabCtrl)
ON_NOTIFY_REFLECT(TCN_SELCHANGING, OnSelchanging)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTabCtrlEx::CTabCtrlEx() = default;

CTabCtrlEx::~CTabCtrlEx() = default;

BOOL CTabCtrlEx::Install(CTabCtrl* pTabCtrl)
{
    return pTabCtrl && InstallOn(pTabCtrl->m_hWnd);
}

BOOL CTabCtrlEx::Install(CPropertySheet* pSheet)
{
    // The sheet's window must exist already, because the tab control is obtained by sending it a
    // message.
    return pSheet && pSheet->m_hWnd &&
           InstallOn(
               reinterpret_cast<HWND>(::SendMessage(pSheet->m_hWnd, PSM_GETTABCONTROL, 0, 0)));
}

BOOL CTabCtrlEx::InstallOn(HWND hwndTabs)
{
    if (!hwndTabs)
        return FALSE;
    // Installing again on the same window skips the subclassing and only sets the style again.
    // That style makes the control ask for each tab to be painted, which ends in DrawItem.
    if (m_hWnd != hwndTabs && !SubclassWindow(hwndTabs))
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) | TCS_OWNERDRAWFIXED);
    return TRUE;
}

// An index out of range counts as not enabled but leaves position untouched, so position holds a
// list slot only for an existing, disabled tab.
BOOL CTabCtrlEx::IsItemEnabled(int index, int* position) const
{
    if (index < 0 || index >= GetItemCount())
        return FALSE;
    for (INT_PTR i = 0; i < m_arrDisabled.GetSize(); ++i)
        if (m_arrDisabled[i] == DWORD(index))
        {
            if (position)
                *position = int(i);
            return FALSE;
        }
    return TRUE;
}

// Tries each tab once, start included, and wraps at the ends. With 4 tabs, going forward from 3
// tries 3, 0, 1, 2, and going back from 0 tries 0, 3, 2, 1.
int CTabCtrlEx::FindNextEnabled(int start, BOOL forward) const
{
    const int count = GetItemCount();
    if (count <= 0 || start < 0 || start >= count)
        return -1;
    for (int n = 0; n < count; ++n)
    {
        // Adding count keeps the left side of % positive when stepping back: (0 - 1 + 4) % 4 is 3.
        const int i = forward ? (start + n) % count : (start - n + count) % count;
        if (IsItemEnabled(i))
            return i;
    }
    return -1;
}

BOOL CTabCtrlEx::EnableItem(int index, BOOL enable)
{
    if (index < 0 || index >= GetItemCount())
        return FALSE;
    int position = -1;
    const BOOL enabled = IsItemEnabled(index, &position);
    // Both sides are reduced to bool since a BOOL may hold any non-zero value. Past this test,
    // enabling means the tab is in the list, so position is valid for RemoveAt.
    if ((enable != 0) == (enabled != 0))
        return TRUE;
    if (enable)
        m_arrDisabled.RemoveAt(position);
    else
    {
        // The selection has to move off the tab before it is listed as disabled. The tab itself
        // still counts as enabled here, so a search that comes back to index means there is no
        // other tab to go to, and the call is refused.
        if (GetCurSel() == index)
        {
            const int next = FindNextEnabled(index + 1 < GetItemCount() ? index + 1 : 0, TRUE);
            if (next < 0 || next == index)
                return FALSE;
            SetCurrentTab(next);
        }
        m_arrDisabled.Add(DWORD(index));
    }
    CRect rc;
    GetItemRect(index, &rc);
    InvalidateRect(&rc, TRUE);
    return TRUE;
}

// TRUE means the tab may be left. That is also the answer when the parent is no property sheet or
// the page has no window yet, as there is nobody to ask. A page of -1 stands for the active one.
BOOL CTabCtrlEx::SendKillActive(int page)
{
    auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
    if (!sheet)
        return TRUE;
    if (page == -1)
        page = sheet->GetActiveIndex();
    CPropertyPage* pPage = sheet->GetPage(page);
    if (!pPage || !pPage->m_hWnd)
        return TRUE;
    // m_nmhdr is shared with SetCurrentTab, which fills it again after this call has returned.
    m_nmhdr.hwndFrom = sheet->m_hWnd;
    m_nmhdr.idFrom = UINT_PTR(sheet->GetDlgCtrlID());
    m_nmhdr.code = PSN_KILLACTIVE;
    return ::SendMessage(pPage->m_hWnd, WM_NOTIFY, m_nmhdr.idFrom,
                         reinterpret_cast<LPARAM>(&m_nmhdr)) == 0;
}

int CTabCtrlEx::SetImageOf(int index, int image)
{
    // A negative image is a failed add to the image list, so callers can pass that result straight
    // in and get -1 back.
    if (image < 0)
        return -1;
    TCITEM item{};
    item.mask = TCIF_IMAGE;
    item.iImage = image;
    return SetItem(index, &item) ? image : -1;
}

int CTabCtrlEx::SetItemImage(int index, int bitmapId, int maskId)
{
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST));
    if (index < 0 || index >= GetItemCount() || !images)
        return -1;
    // Without a mask of its own, the bitmap serves as its own mask.
    if (maskId == -1)
        maskId = bitmapId;
    // The image list copies the pixels, so both bitmaps can be freed when these objects go out of
    // scope.
    CBitmap bitmap, mask;
    if (!bitmap.Attach(::LoadBitmap(AfxFindResourceHandle(MAKEINTRESOURCE(bitmapId), RT_BITMAP),
                                    MAKEINTRESOURCE(bitmapId))) ||
        !mask.Attach(::LoadBitmap(AfxFindResourceHandle(MAKEINTRESOURCE(maskId), RT_BITMAP),
                                  MAKEINTRESOURCE(maskId))))
        return -1;
    return SetImageOf(index, ImageList_Add(images, bitmap, mask));
}

int CTabCtrlEx::SetItemImage(int index, HICON hIcon)
{
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST));
    if (index < 0 || index >= GetItemCount() || !images)
        return -1;
    // Index -1 appends a new image instead of replacing one. The list keeps a copy, so hIcon
    // remains the caller's to destroy.
    return SetImageOf(index, ImageList_ReplaceIcon(images, -1, hIcon));
}

// Setting the selection by message raises no selection notifications, so the page is asked
// beforehand and TCN_SELCHANGE is sent by hand afterwards. The message passes through WindowProc,
// which may turn a disabled index aside.
void CTabCtrlEx::SetCurrentTab(int index)
{
    if (index < 0 || index >= GetItemCount() || !SendKillActive(-1))
        return;
    SendMessage(TCM_SETCURSEL, WPARAM(index));
    m_nmhdr.hwndFrom = m_hWnd;
    m_nmhdr.idFrom = UINT_PTR(GetDlgCtrlID());
    m_nmhdr.code = TCN_SELCHANGE;
    ::SendMessage(m_hWnd, WM_NOTIFY, m_nmhdr.idFrom, reinterpret_cast<LPARAM>(&m_nmhdr));
}

LRESULT CTabCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TCM_SETCURSEL && !IsItemEnabled(int(wParam)))
    {
        const int target = int(wParam);
        const int current = GetCurSel();
        const int d = target - current;
        // Only a step to a neighbour, or a move from or to tab 0, is turned aside.
        if (std::abs(d) != 1 && std::abs(d) != target && std::abs(d) != current)
            return -1;
        // The search goes on in the direction of the move. From tab 2 to a disabled 3, d is 1 and
        // it runs forward; from 2 to 1, d is -1 and it runs back. Long jumps are wraps: from 3 to
        // 0, d is -3 and it runs forward, from 0 to 3 it runs back.
        const int next = FindNextEnabled(target, d == 1 || d < -1);
        if (next < 0)
            return -1;
        // Calls the base class directly, since next is already known to be enabled.
        CTabCtrl::WindowProc(TCM_SETCURSEL, WPARAM(next), 0);
        return 0;
    }
    if (message == WM_KEYDOWN)
    {
        const int current = GetCurSel();
        switch (wParam)
        {
            case VK_LEFT:
            case VK_UP:
                // Wraps from the first tab to the last: with 4 tabs, current 0 gives 4 - 1 = 3.
                // With no tabs the result is -1, which SetCurrentTab ignores.
                SetCurrentTab((current <= 0 ? GetItemCount() : current) - 1);
                return 0;
            case VK_RIGHT:
            case VK_DOWN:
                SetCurrentTab(current + 1 < GetItemCount() ? current + 1 : 0);
                return 0;
            default:
                break;
        }
    }
    // Stored before the base class sees the press, because it sends TCN_SELCHANGING while handling
    // it and OnSelchanging needs this point.
    if (message == WM_LBUTTONDOWN)
        m_ptPress = CPoint(SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam)));
    return CTabCtrl::WindowProc(message, wParam, lParam);
}

// The notification does not say which tab is about to be selected, so it is found by hit test. A
// result of 1 blocks the change.
void CTabCtrlEx::OnSelchanging(NMHDR*, LRESULT* pResult)
{
    // The press that started the change is where the user clicked.
    TCHITTESTINFO hit{m_ptPress, 0};
    const int item = HitTest(&hit);
    if (item < 0 || !(hit.flags & TCHT_ONITEM) || !IsItemEnabled(item))
        *pResult = 1;
    else
        *pResult = SendKillActive(-1) ? 0 : 1;
}

void CTabCtrlEx::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct || lpDrawItemStruct->CtlType != ODT_TAB)
        return;
    const int index = int(lpDrawItemStruct->itemID);
    char text[256] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    // One byte less than the buffer, so the zeroed last byte always ends the text.
    item.cchTextMax = sizeof text - 1;
    if (!GetItem(index, &item))
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect rc(lpDrawItemStruct->rcItem);
    pDC->FillRect(&rc, CBrush::FromHandle(GetSysColorBrush(COLOR_MENU)));
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    CRect textRc = rc;
    if (selected)
        textRc.left += 7;
    else
    {
        textRc.left += 4;
        textRc.top += 2;
    }
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = pDC->GetTextColor();
    const bool enabled = IsItemEnabled(index) != 0;
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST));
    int cx = 0, cy = 0;
    if (item.iImage >= 0 && item.iImage < ImageList_GetImageCount(images) &&
        ImageList_GetIconSize(images, &cx, &cy))
    {
        const int x = textRc.left;
        const int y = textRc.top + (selected ? 3 : 0);
        if (enabled)
            ImageList_Draw(images, item.iImage, pDC->m_hDC, x, y, ILD_NORMAL);
        else if (HICON icon = ImageList_GetIcon(images, item.iImage, ILD_NORMAL))
        {
            // Greyed: the picture's shape embossed in the shadow colours.
            ::DrawState(pDC->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, 0, 0,
                        DST_ICON | DSS_DISABLED);
            ::DestroyIcon(icon);
        }
        // The text starts 2 pixels after the picture: on a selected tab with a 16 pixel image, 7 +
        // 16 + 2 = 25 from the left edge.
        textRc.left += cx + 2;
    }
    if (enabled)
    {
        pDC->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        pDC->DrawText(text, &textRc, DT_SINGLELINE | DT_VCENTER);
    }
    else
    {
        // The highlight copy goes down first, one pixel lower and to the right, so the grey text
        // on top looks engraved.
        CRect emboss = textRc;
        emboss.OffsetRect(1, 1);
        pDC->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->DrawText(text, &emboss, DT_SINGLELINE | DT_VCENTER);
        pDC->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        pDC->DrawText(text, &textRc, DT_SINGLELINE | DT_VCENTER);
    }
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
}
