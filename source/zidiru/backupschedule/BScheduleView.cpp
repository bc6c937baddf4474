/*
 * Shows time ranges of a day on a ruler that scrolls sideways. AddEntry collects the ranges,
 * OnPaint draws ruler and bars shifted left by m_nPos, and OnHScroll changes m_nPos and asks for a
 * repaint. Create makes the brush and the scroll bar; entries may be added before it, as they are
 * just stored until a paint.
 */
#include "backupschedule/BScheduleView.h"

#include "afx/DC.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr int kScrollBarHeight = 16;
constexpr int kHourPixels = 60;
constexpr int kLabelOffset = 5;
} // namespace

BEGIN_MESSAGE_MAP(CBScheduleView, CGenericWnd)
ON_WM_PAINT()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CBScheduleView::~CBScheduleView()
{
    // The window goes first, so no paint can come after the brush is deleted.
    Destroy();
    if (m_hBarBrush)
        ::DeleteObject(m_hBarBrush);
}

BOOL CBScheduleView::Create(CWnd* pParent, const RECT& rect)
{
    RECT position = rect;
    if (!CGenericWnd::Create("BScheduleView", "BSCHEDULEVIEW", WS_CHILD | WS_BORDER,
                             WS_EX_CLIENTEDGE, ::GetSysColor(COLOR_WINDOW), &position, pParent))
        return FALSE;
    // Made once and kept, should Create be called again.
    if (!m_hBarBrush)
        m_hBarBrush = ::CreateSolidBrush(RGB(0, 0, 255));
    CRect client;
    GetClientRect(&client);
    if (!m_scroll.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ,
                         CRect(0, client.bottom - kScrollBarHeight, client.right, client.bottom),
                         this, IDC_SCROLL))
        return FALSE;
    m_nPage = rect.right - rect.left;
    SCROLLINFO info{
        sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, DAY_MINUTES, UINT(m_nPage), 0, 0};
    m_scroll.SetScrollInfo(&info);
    m_nPos = 0;
    return TRUE;
}

// nStart and nEnd are minutes from midnight and serve directly as pixels: 90 and 150 draw a bar
// from 01:30 to 02:30. They are stored as given, neither ordered nor limited to the day.
BOOL CBScheduleView::AddEntry(int nValue, int nStart, int nEnd, int nKind, BOOL bRepaint)
{
    if (nKind < 0 || nKind >= KINDS)
        return FALSE;
    m_entries.push_back({nStart, nEnd, 0, nKind, nValue});
    if (bRepaint && GetSafeHwnd())
        Invalidate();
    return TRUE;
}

int CBScheduleView::ScrollBarHeight() const
{
    // Without a scroll bar the ruler uses the full height.
    return m_scroll.GetSafeHwnd() ? kScrollBarHeight : 0;
}

void CBScheduleView::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    client.bottom -= ScrollBarHeight();
    const int p = m_nPos;
    CRect band(client.left, client.top, client.right, BAND_HEIGHT);
    ::FillRect(dc.m_hDC, &band, ::GetSysColorBrush(COLOR_ACTIVEBORDER));
    CRect rest(client.left, BAND_HEIGHT, client.right, client.bottom);
    ::FillRect(dc.m_hDC, &rest, ::GetSysColorBrush(COLOR_WINDOW));
    dc.MoveTo(client.left, BAND_HEIGHT);
    dc.LineTo(client.right, BAND_HEIGHT);
    dc.SetBkColor(::GetSysColor(COLOR_ACTIVEBORDER));
    for (int h = 0; h < 24; ++h)
    {
        // Scrolled by 300, the line of 10:00 stands at 600 - 300 = 300; hours left of the view get
        // a negative x and are clipped.
        const int x = kHourPixels * h - p;
        dc.MoveTo(x, client.top);
        dc.LineTo(x, client.bottom);
        char label[8];
        std::snprintf(label, sizeof label, "%02d:00", h);
        dc.TextOut(x + kLabelOffset, kLabelOffset, label);
    }
    // Drawn last, so bars cover the hour lines.
    for (const Entry& e : m_entries)
    {
        const CRect bar(e.start - p, BAR_TOP, e.end - p, client.bottom - BAR_BOTTOM_GAP);
        ::FillRect(dc.m_hDC, &bar, m_hBarBrush);
    }
}

void CBScheduleView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    int pos = m_nPos;
    switch (nSBCode)
    {
        case SB_LINEUP:
            pos -= LINE_STEP;
            break;
        case SB_LINEDOWN:
            pos += LINE_STEP;
            break;
        case SB_PAGEUP:
            pos -= m_nPage;
            break;
        case SB_PAGEDOWN:
            pos += m_nPage;
            break;
        // nPos holds a position for the thumb codes; the other cases step from m_nPos.
        case SB_THUMBTRACK:
            pos = int(nPos);
            break;
        default:
            CGenericWnd::OnHScroll(nSBCode, nPos, pScrollBar);
            return;
    }
    // Paging left from 30 stops at 0 instead of going negative.
    m_nPos = std::clamp(pos, 0, DAY_MINUTES);
    if (m_scroll.GetSafeHwnd())
        m_scroll.SetScrollPos(m_nPos);
    Invalidate();
    CGenericWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}
