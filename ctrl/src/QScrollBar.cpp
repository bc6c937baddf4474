/*
 * A scroll bar that moves itself: scroll messages reflected from the parent end in OnScroll, which
 * works out and sets the new position and then tells the parent. Create fixes the range, and
 * OnSize later takes the page size from the bar's own length.
 */
#include "ctrl/QScrollBar.h"

#include "ctrl/CtrlMessages.h"

#include <algorithm>

namespace
{
constexpr int kLineStep = 50;
}

BEGIN_MESSAGE_MAP(CQScrollBar, CScrollBar)
ON_WM_HSCROLL_REFLECT()
ON_WM_VSCROLL_REFLECT()
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CQScrollBar::Create(long nStyle, long nMax, CWnd* pParent, long nID)
{
    // Created with an empty rectangle; the owner sizes it afterwards, which brings OnSize into
    // play.
    if (!CScrollBar::Create(DWORD(nStyle) | WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), pParent,
                            UINT(nID)))
        return FALSE;
    SetScrollRange(0, int(nMax), TRUE);
    return TRUE;
}

BOOL CQScrollBar::SetPageSize(int nPage)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // With only SIF_PAGE set, the other fields of the structure are ignored.
    si.fMask = SIF_PAGE;
    si.nPage = UINT(nPage);
    SetScrollInfo(&si, TRUE);
    return TRUE;
}

void CQScrollBar::OnScroll(UINT nSBCode, UINT nPos)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    GetScrollInfo(&si, SIF_ALL);
    int pos = si.nPos;
    switch (nSBCode)
    {
        case SB_LINEUP:
            // Steps stop at the ends of the range: from 30 with a minimum of 0, a line up gives 0,
            // not -20.
            pos = std::max(si.nMin, si.nPos - kLineStep);
            break;
        case SB_LINEDOWN:
            pos = std::min(si.nMax, si.nPos + kLineStep);
            break;
        case SB_PAGEUP:
            pos = std::max(si.nMin, si.nPos - int(si.nPage));
            break;
        case SB_PAGEDOWN:
            pos = std::min(si.nMax, si.nPos + int(si.nPage));
            break;
        case SB_THUMBTRACK:
            pos = int(nPos);
            break;
        default:
            // Other codes, such as the end of scrolling, neither move the bar nor reach the
            // parent.
            return;
    }
    // Set before the parent is told, since the message carries just the code and this window's
    // handle, and the parent has to read the position from the bar.
    SetScrollPos(pos, TRUE);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CTRL_SCROLLBAR, WPARAM(nSBCode), reinterpret_cast<LPARAM>(m_hWnd));
}

void CQScrollBar::HScroll(UINT nSBCode, UINT nPos)
{
    OnScroll(nSBCode, nPos);
}

void CQScrollBar::VScroll(UINT nSBCode, UINT nPos)
{
    OnScroll(nSBCode, nPos);
}

void CQScrollBar::OnSize(UINT nType, int cx, int cy)
{
    CScrollBar::OnSize(nType, cx, cy);
    const int length = (GetStyle() & SBS_VERT) ? cy : cx;
    int nMin = 0, nMax = 0;
    GetScrollRange(&nMin, &nMax);
    // Content shorter than the bar needs no scrolling, so the bar is disabled and its page size
    // left alone.
    if (nMax < length)
    {
        EnableWindow(FALSE);
        return;
    }
    EnableWindow(TRUE);
    SetPageSize(length);
}
