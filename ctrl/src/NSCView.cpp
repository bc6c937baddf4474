/*
 * Draws one row per enabled camera with its recordings as coloured bars along the day, and lets
 * the user drag a cursor or mark a range. The view is as wide as the whole day and lies inside
 * m_pFrame, which shows a part of it; scrolling is requested from the panel through Notify. The
 * cursor is the child window m_bar, and its position is the only record of the current minute.
 * Drag handling goes from the button handlers through DragStep, which the mouse and a timer both
 * drive. Create must come before anything that uses the windows.
 */
#include "ctrl/NSCView.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/NSCMinuteData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

BEGIN_MESSAGE_MAP(NSCView, CGenericWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace
{
DWORD SystemTick()
{
    return ::GetTickCount();
}
} // namespace

NSCView::NSCView() : m_pfnTick(&SystemTick) {}

NSCView::~NSCView()
{
    Destroy();
}

void NSCView::DeleteGdi()
{
    for (int k = 0; k < KINDS; ++k)
    {
        m_abrKind[k].DeleteObject();
        m_apenDark[k].DeleteObject();
        m_apenLight[k].DeleteObject();
    }
    m_brBackground.DeleteObject();
    m_brSelected.DeleteObject();
    m_penGrid.DeleteObject();
}

void NSCView::Destroy()
{
    // The bar is a child of the view and goes first; the brushes and pens go last, when no paint
    // can need them.
    m_bar.Destroy();
    CGenericWnd::Destroy();
    DeleteGdi();
}

BOOL NSCView::Create(int nRows, const COLORREF* pKindColours, COLORREF background,
                     COLORREF selected, COLORREF grid, COLORREF cursor, int nRowHeight,
                     NSCMinuteData* pStore, int nViewMode, DWORD dwShowMode, CWnd* pFrame,
                     CWnd* pPanel, DWORD dwCameraEnable)
{
    // Runs before the arguments are checked, so a refused call also leaves the view without its
    // old window.
    Destroy();
    if (!pKindColours || !pFrame)
        return FALSE;
    m_nRows = std::clamp(nRows, 0, 32);
    m_nViewMode = nViewMode;
    // At least 1, because OnPaint divides by the row height.
    m_nRowHeight = std::max(nRowHeight, 1);
    m_dwCameraEnable = dwCameraEnable;
    // Store, frame and panel are kept as pointers, so they have to outlive the view's use of them.
    m_pStore = pStore;
    m_dwShowMode = dwShowMode;
    m_pFrame = pFrame;
    m_pPanel = pPanel;
    m_brBackground.CreateSolidBrush(background);
    m_brSelected.CreateSolidBrush(selected);
    m_penGrid.CreatePen(PS_SOLID, 1, grid);
    m_dwSelected = 0;
    m_ptRangeStart = m_ptRangeEnd = CPoint(0, 0);
    m_bLock = FALSE;
    m_bRangeShown = 0;
    // Each Create starts with a day of 24 hours; SetHours has to be called afterwards for a day of
    // another length.
    m_nHours = 24;

    auto derive = [](COLORREF c, int (*f)(int))
    { return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c))); };
    for (int k = 0; k < KINDS; ++k)
    {
        m_abrKind[k].CreateSolidBrush(pKindColours[k]);
        // The dark pen has half of each channel, so 200 becomes 100.
        m_apenDark[k].CreatePen(PS_SOLID, 1,
                                derive(pKindColours[k], [](int c) { return c - c / 2; }));
        // The light pen goes three fifths of the way to 255: 100 becomes 100 + 465 / 5 = 193.
        m_apenLight[k].CreatePen(
            PS_SOLID, 1, derive(pKindColours[k], [](int c) { return c + (765 - 3 * c) / 5; }));
    }
    const int h = m_nRowHeight;
    // The bar fills about the middle third of a row. A height of 26 gives a band from 8 to 17, the
    // light line at 9 and the dark ones at 17 - 4 = 13 and 14.
    m_nBandTop = h / 3;
    m_nBandBottom = 2 * h / 3;
    m_nDark1 = 2 * h / 3 - 2 * h / 13;
    m_nDark2 = m_nDark1 + 1;
    m_nLight = h / 3 + 1;

    if (!CGenericWnd::Create("NSCView", "NSCVIEW", WS_CHILD | WS_VISIBLE, 0, background, nullptr,
                             pFrame))
        return FALSE;
    m_bar.Create(cursor, this);
    // Windows passes the mouse input over a disabled child to its parent, so a click on the bar
    // reaches the view like any other.
    m_bar.EnableWindow(FALSE);
    CRect frame;
    pFrame->GetClientRect(&frame);
    const int width = m_nViewMode == 3   ? m_nHours * 360
                      : m_nViewMode == 2 ? m_nHours * 60
                                         : frame.Width();
    MoveWindow(0, 0, width, m_nRows * m_nRowHeight);
    m_bar.MoveWindow(0, 0, m_nViewMode == 3 ? 6 : 1, 16 * m_nRowHeight);
    // Also gives m_dPixelPerMin its value and fits the bar's size to the view, so it has to follow
    // both moves.
    SetViewMode(m_nViewMode, 0);
    return TRUE;
}

void NSCView::GetBand(int& top, int& bottom, int& dark1, int& dark2, int& light) const
{
    top = m_nBandTop;
    bottom = m_nBandBottom;
    dark1 = m_nDark1;
    dark2 = m_nDark2;
    light = m_nLight;
}

// Enabled cameras take the rows without gaps: with the mask binary 1101, camera 2 has one enabled
// camera below it and gets row 1. The range test comes first because a shift by 32 or more is
// undefined.
int NSCView::GetDisplayRow(int nCamera) const
{
    if (nCamera < 0 || nCamera >= 32 || !(m_dwCameraEnable & (1u << nCamera)))
        return -1;
    return std::popcount(m_dwCameraEnable & ((1u << nCamera) - 1));
}

// The bar's rectangle comes in screen coordinates and is turned into the view's, so the result
// does not depend on scrolling.
int NSCView::CursorX() const
{
    if (!m_bar.m_hWnd)
        return 0;
    CRect rc;
    m_bar.GetWindowRect(&rc);
    ScreenToClient(&rc);
    return rc.left;
}

// The bar takes the view's full height with each move and keeps its width.
void NSCView::MoveCursor(int x)
{
    CRect rc, view;
    m_bar.GetWindowRect(&rc);
    GetClientRect(&view);
    m_bar.MoveWindow(x, 0, rc.Width(), view.Height());
}

int NSCView::GetCursorMinute() const
{
    const int x = CursorX();
    if (m_nViewMode == 3)
        return x / 6;
    if (m_nViewMode == 2)
        return x;
    // Exactly x * minutes / width: a per-minute width in whole pixels is 0 below 1440 pixels.
    CRect rc;
    GetClientRect(&rc);
    if (rc.Width() <= 0)
        return 0;
    const long long minutes = static_cast<long long>(m_nHours) * 60;
    // Adding the width before dividing by twice the width rounds to the nearest minute. In a view
    // 984 pixels wide, x = 492 gives (1416960 + 984) / 1968 = 720, the middle of a 24-hour day.
    // The 64-bit product keeps large widths from overflowing.
    return int((2LL * x * minutes + rc.Width()) / (2LL * rc.Width()));
}

// Moves the bar without sending a cursor notification to the panel. Minutes outside the day are
// refused, not clamped.
BOOL NSCView::SetCursorMinute(int nMinute, BOOL bScroll)
{
    if (nMinute < 0 || nMinute > m_nHours * 60 - 1 || !m_hWnd)
        return FALSE;
    int x = m_nViewMode == 3   ? nMinute * 6
            : m_nViewMode == 2 ? nMinute
                               : int(std::floor(nMinute * m_dPixelPerMin + 0.5));
    if (m_nViewMode == 1)
    {
        // The last minutes round to the view's right edge: keep the cursor on its last column.
        CRect view;
        GetClientRect(&view);
        // With 20 pixels per hour the view is 480 wide; minute 1439 rounds to 480 and is brought
        // back to 479.
        x = std::clamp(x, 0, std::max(0, view.Width() - 1));
    }
    if (x == CursorX())
    {
        if (bScroll && m_nViewMode != 1)
            ScrollIntoView();
        return TRUE;
    }
    MoveCursor(x);
    if (m_nViewMode != 1)
        ScrollIntoView();
    return TRUE;
}

// Asks the panel to scroll if the bar touches or passes an edge of the frame. The distance has a
// fifth of the frame's width added, so that the cursor ends up well inside: a frame of 1000 and a
// bar ending at 1100 ask for 100 + 200 = 300. The ends of the day are not considered here.
void NSCView::ScrollIntoView()
{
    CRect bar, client;
    m_bar.GetWindowRect(&bar);
    m_pFrame->ScreenToClient(&bar);
    m_pFrame->GetClientRect(&client);
    const int w = client.Width();
    if (bar.left > client.left && bar.right < client.right)
        return;
    if (bar.left > client.left)
        Notify(NVN_SCROLLRIGHT, bar.right - client.right + w / 5);
    else
        Notify(NVN_SCROLLLEFT, w / 5 - bar.left);
}

BOOL NSCView::SetViewMode(int nMode, int x)
{
    if (!m_hWnd)
        return FALSE;
    // Read in the old mode and at the old width; after either changes, the same x would stand for
    // another minute.
    const int m = GetCursorMinute();
    m_nViewMode = nMode;
    CRect frame;
    m_pFrame->GetClientRect(&frame);
    int pixelsPerHour, cursorX, cursorWidth = 1;
    if (nMode == 2)
    {
        pixelsPerHour = 60;
        m_dPixelPerMin = 1.0;
        cursorX = m;
    }
    else if (nMode == 3)
    {
        pixelsPerHour = 360;
        m_dPixelPerMin = 6.0;
        cursorX = 6 * m;
        cursorWidth = 6;
    }
    else
    {
        // Whole hours fill the frame: the view is as wide as those, and the cursor is placed
        // by that width, the one GetCursorMinute reads it back by.
        pixelsPerHour = frame.Width() / m_nHours;
        m_dPixelPerMin = pixelsPerHour / 60.0;
        // Rounds pixelsPerHour * m / 60 to the nearest pixel: 41 pixels per hour and minute 90
        // give (7380 + 60) / 120 = 62. The clamp keeps the bar on the view's last column.
        cursorX = std::clamp((2 * pixelsPerHour * m + 60) / 120, 0,
                             std::max(0, pixelsPerHour * m_nHours - 1));
    }
    CRect view;
    GetWindowRect(&view);
    m_pFrame->ScreenToClient(&view);
    // The view is resized before the bar; x is the view's new left edge in the frame, while its
    // top and height stay.
    MoveWindow(x, view.top, pixelsPerHour * m_nHours, view.Height());
    m_bar.MoveWindow(cursorX, 0, cursorWidth, view.Height());
    Invalidate(FALSE);
    return TRUE;
}

// Only the number of hours changes here. The view's width and scale still belong to the old number
// until SetViewMode is called. Other states keep the previous number.
void NSCView::SetHours(int nState)
{
    m_nDSTState = nState;
    if (nState == 0 || nState == 3)
        m_nHours = 24;
    else if (nState == 1)
        m_nHours = 23;
    else if (nState == 2)
        m_nHours = 25;
}

void NSCView::SetSelection(DWORD dwMask, BOOL bRepaint)
{
    m_dwSelected = dwMask;
    if (bRepaint && m_hWnd)
        Invalidate(FALSE);
}

// Changes one camera's bit and leaves the others; with bRedraw only that camera's row is painted
// again.
void NSCView::MarkCamera(int nCamera, BOOL bOn, BOOL bRedraw)
{
    if (nCamera < 0 || nCamera >= 32)
        return;
    if (bOn)
        m_dwSelected |= 1u << nCamera;
    else
        m_dwSelected &= ~(1u << nCamera);
    if (bRedraw && m_hWnd)
        RedrawRow(nCamera);
}

void NSCView::RedrawRow(int nCamera)
{
    const int d = GetDisplayRow(nCamera);
    if (d < 0 || d >= m_nRows)
        return;
    CRect client;
    GetClientRect(&client);
    // Only this row is repainted: painting is clipped to what was invalidated.
    CRect row(0, d * m_nRowHeight, client.Width(), (d + 1) * m_nRowHeight + 1);
    // UpdateWindow paints the row at once. The view is created without WS_CLIPCHILDREN, so this
    // can draw over the bar, which is therefore invalidated afterwards.
    InvalidateRect(&row, FALSE);
    UpdateWindow();
    m_bar.Invalidate(FALSE);
}

// While locked, the mouse handlers start no drag, and the enabled bar takes its own mouse input.
// Unlocking disables it again, so that input falls through to the view.
void NSCView::SetLock(BOOL bLock)
{
    m_bLock = bLock;
    if (m_bar.m_hWnd)
        m_bar.EnableWindow(m_hWnd && bLock);
}

void NSCView::SetShowMode(DWORD dwMode, BOOL bRepaint)
{
    m_dwShowMode = dwMode;
    if (bRepaint && m_hWnd)
        Invalidate(FALSE);
}

// SendMessage returns only after the panel has handled the code, so a scroll done in its handler
// is finished when the caller goes on.
void NSCView::Notify(int nCode, LPARAM lParam) const
{
    if (m_pPanel && m_pPanel->m_hWnd)
        m_pPanel->SendMessage(WM_CTRL_NICESEARCH, WPARAM(nCode), lParam);
}

// The part of the view that the frame shows, in the view's own coordinates: a view scrolled 300
// pixels left in a frame of 1000 gives 300 to 1300.
CRect NSCView::VisibleRect() const
{
    CRect rc;
    m_pFrame->GetClientRect(&rc);
    m_pFrame->MapWindowPoints(const_cast<NSCView*>(this), &rc);
    return rc;
}

// Calls fn(start, end, kind) for each stretch of minutes of one kind, with end exclusive; minutes
// without a kind are left out. Kinds 1, 1, -1, 3, 3 from minute 0 give (0, 2, 1) and (3, 5, 3). A
// stretch is also cut once it is longer than MAX_RUN, so neighbouring runs can have the same kind.
template <typename Fn>
static void ForEachRun(const NSCMinuteData* pStore, int nCamera, int nFirst, int nLast, Fn fn)
{
    if (!pStore || nFirst > nLast)
        return;
    int start = nFirst;
    int kind = pStore->GetKind(nFirst, nCamera);
    for (int m = nFirst + 1; m <= nLast; ++m)
    {
        const int k = pStore->GetKind(m, nCamera);
        if (k != kind || m - start > NSCView::MAX_RUN)
        {
            if (kind >= 0)
                fn(start, m, kind);
            start = m;
            kind = k;
        }
    }
    // The last run has no change after it to end it, so it is passed on here.
    if (kind >= 0)
        fn(start, nLast + 1, kind);
}

// Returns the bars of a camera as rectangles instead of drawing them, without the merging that
// DrawBars does. Both arrays need room for nMax entries; bars beyond that are dropped.
int NSCView::CollectBars(int nCamera, int nFirst, int nLast, CRect* pRects, int* pKinds,
                         int nMax) const
{
    const int d = GetDisplayRow(nCamera);
    CRect client;
    GetClientRect(&client);
    if (d < 0 || m_nHours <= 0)
        return 0;
    const double scale = double(client.Width()) / (m_nHours * 60);
    int n = 0;
    ForEachRun(m_pStore, nCamera, nFirst, nLast,
               [&](int s, int e, int k)
               {
                   if (n >= nMax)
                       return;
                   const int left = int(scale * s);
                   int right = int(scale * e);
                   // A run shorter than a pixel still gets one, or it would vanish.
                   if (right == left)
                       right = left + 1;
                   const int y = d * m_nRowHeight;
                   pRects[n] = CRect(left, y + m_nBandTop, right, y + m_nBandBottom);
                   pKinds[n++] = k;
               });
    return n;
}

void NSCView::DrawBars(CDC* pDC, int nCamera, int nFirst, int nLast)
{
    const int d = GetDisplayRow(nCamera);
    CRect client;
    GetClientRect(&client);
    if (d < 0 || d >= m_nRows || m_nHours <= 0)
        return;
    const double scale = double(client.Width()) / (m_nHours * 60);
    const int y = d * m_nRowHeight;

    // A run narrower than a pixel sits on the pixel the next run starts on, which covers it,
    // and touching runs of one kind make one bar: the bars left never overlap, so all bands can
    // go first and the lines after them, one pen at a time, for the same pixels.
    struct Bar
    {
        // Each run covers at least one minute, so one entry per minute is always enough.
        int left, right, kind;
    } bars[NSCMinuteData::MINUTES];
    int n = 0;
    ForEachRun(m_pStore, nCamera, nFirst, std::min(nLast, NSCMinuteData::MINUTES - 1),
               [&](int s, int e, int k)
               {
                   const int left = int(scale * s);
                   int right = int(scale * e);
                   if (right == left)
                       right = left + 1;
                   if (n > 0)
                   {
                       Bar& last = bars[n - 1];
                       // The new bar hides the last one completely and takes its place. At 984
                       // pixels for 1440 minutes, minute 0 and minute 1 both become the pixel from
                       // 0 to 1, and the later one stays.
                       if (left <= last.left && right >= last.right)
                       {
                           last = {left, right, k};
                           return;
                       }
                       // Also joins the pieces into which ForEachRun cuts a long run, so no seam
                       // shows.
                       if (k == last.kind && left >= last.left && left <= last.right)
                       {
                           last.right = std::max(last.right, right);
                           return;
                       }
                   }
                   bars[n++] = {left, right, k};
               });

    for (int i = 0; i < n; ++i)
    {
        CRect band(bars[i].left, y + m_nBandTop, bars[i].right, y + m_nBandBottom);
        pDC->FillRect(&band, &m_abrKind[bars[i].kind]);
    }
    for (int k = 0; k < KINDS; ++k)
    {
        bool selected = false;
        for (int i = 0; i < n; ++i)
            if (bars[i].kind == k)
            {
                // The pen is selected only when a bar of this kind turns up. The last one stays in
                // the DC, and OnPaint puts the old pen back.
                if (!selected)
                    pDC->SelectObject(&m_apenLight[k]);
                selected = true;
                pDC->MoveTo(bars[i].left, y + m_nLight);
                pDC->LineTo(bars[i].right, y + m_nLight);
            }
    }
    for (int k = 0; k < KINDS; ++k)
    {
        bool selected = false;
        for (int i = 0; i < n; ++i)
            if (bars[i].kind == k)
            {
                if (!selected)
                    pDC->SelectObject(&m_apenDark[k]);
                selected = true;
                pDC->MoveTo(bars[i].left, y + m_nDark1);
                pDC->LineTo(bars[i].right, y + m_nDark1);
                pDC->MoveTo(bars[i].left, y + m_nDark2);
                pDC->LineTo(bars[i].right, y + m_nDark2);
            }
    }
}

void NSCView::DrawHLine(CDC* pDC, int y, int width)
{
    if (m_nViewMode == 3)
    {
        // Very wide lines are drawn in four pieces.
        int from = 0;
        for (int k = 1; k <= 4; ++k)
        {
            pDC->MoveTo(from, y);
            // The hours are 360 pixels wide here, and 360 divides by 4, so the four pieces reach
            // the full width.
            pDC->LineTo(k * (width / 4), y);
            from = k * (width / 4);
        }
        return;
    }
    pDC->MoveTo(0, y);
    pDC->LineTo(width, y);
}

void NSCView::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int h = m_nRowHeight;
    const CRect visible = VisibleRect();
    const int lastMinuteOfDay = m_nHours * 60 - 1;
    int first = 0, last = lastMinuteOfDay, pixelsPerHour;
    // The zoomed line is many frames wide: rows are filled, like the bars are drawn, only around
    // what the frame shows; the rest is painted when it comes into view.
    int left = 0, right = width;
    if (m_nViewMode == 2 || m_nViewMode == 3)
    {
        const int u = m_nViewMode == 3 ? 6 : 1;
        // A margin of 60 minutes is drawn on either side. In mode 3 a visible left edge of 3600
        // gives minute 600 - 60 = 540, and filling starts at pixel 3240.
        first = std::max(visible.left / u - 60, 0);
        last = std::min(visible.right / u + 60, lastMinuteOfDay);
        pixelsPerHour = 60 * u;
        left = first * u;
        right = std::min((last + 1) * u, width);
    }
    else
    {
        pixelsPerHour = m_nHours > 0 ? width / m_nHours : 0;
    }
    // One more row above and below the visible ones, kept within the rows that exist.
    const int firstRow = std::max(visible.top / h - 1, 0);
    const int lastRow = std::min(visible.bottom / h + 1, m_nRows - 1);

    for (int r = firstRow; r <= lastRow; ++r)
    {
        // A fill starts one pixel below the row's top, where its grid line lies, and so ends on
        // the top line of the next row. The grid therefore has to be drawn after the fills.
        CRect row(left, r * h + 1, right, (r + 1) * h + 1);
        dc.FillRect(&row, &m_brBackground);
    }
    for (int c = 0; c < 32; ++c)
    {
        const int d = GetDisplayRow(c);
        if (d < firstRow || d > lastRow || !(m_dwSelected & (1u << c)))
            continue;
        CRect row(left, d * h + 1, right, (d + 1) * h + 1);
        dc.FillRect(&row, &m_brSelected);
    }
    // The range goes over the row colours but under the grid and the bars. It shows only when
    // dragged from left to right.
    if (m_bRangeShown && m_ptRangeStart.x < m_ptRangeEnd.x)
        dc.FillSolidRect(m_ptRangeStart.x, 0, m_ptRangeEnd.x - m_ptRangeStart.x, m_nRows * h,
                         0xCC9999);

    CPen* pOld = dc.SelectObject(&m_penGrid);
    for (int r = firstRow; r <= lastRow; ++r)
        DrawHLine(&dc, r * h, width);
    for (int j = first / 60; j <= last / 60; ++j)
    {
        const int x = j * pixelsPerHour;
        dc.MoveTo(x, 0);
        dc.LineTo(x, m_nRows * h);
        if (m_nViewMode == 3)
        {
            dc.MoveTo(x + pixelsPerHour / 2, 0);
            dc.LineTo(x + pixelsPerHour / 2, m_nRows * h);
        }
    }
    // Bars come last so that they cover the grid lines and the marked range.
    for (int c = 0; c < 32; ++c)
    {
        const int d = GetDisplayRow(c);
        if (d >= firstRow && d <= lastRow)
            DrawBars(&dc, c, first, last);
    }
    dc.SelectObject(pOld);
}

// The point is already in the view's coordinates, so a press on the bar starts the same drag as
// one beside it.
void NSCView::OnBarPressed(CPoint pointInView)
{
    OnLButtonDown(MK_LBUTTON, pointInView);
}

void NSCView::OnLButtonDown(UINT nFlags, CPoint point)
{
    // If the mouse is already captured, a drag is going on, and a second button must not start
    // another.
    if (!m_bLock && !CWnd::GetCapture())
    {
        // DragStep works from this copy of the view's place in the frame and shifts it with each
        // scroll.
        GetWindowRect(&m_rcSaved);
        m_pFrame->ScreenToClient(&m_rcSaved);
        // The bar moves first, because the minute sent next is read from its position.
        MoveCursor(Snap(point.x));
        Notify(NVN_CURSORDOWN, GetCursorMinute());
        m_dwLastDrag = m_pfnTick();
        SetCapture();
        m_bRangeShown = 0;
    }
    Default();
}

void NSCView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bLock)
    {
        if (CWnd::GetCapture() == this)
            ::ReleaseCapture();
        // Without this, scrolling ticks started at the frame's edge would go on after the button
        // is up.
        KillTimer(DRAG_TIMER);
        Notify(NVN_CURSORUP, GetCursorMinute());
        m_bRangeShown = 0;
        Invalidate(FALSE);
    }
    Default();
}

void NSCView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (!m_bLock && !CWnd::GetCapture())
    {
        GetWindowRect(&m_rcSaved);
        m_pFrame->ScreenToClient(&m_rcSaved);
        MoveCursor(Snap(point.x));
        m_dwLastDrag = m_pfnTick();
        // The range keeps the raw point for drawing, while the minute sent to the panel comes from
        // the snapped cursor.
        m_ptRangeStart = point;
        m_bRangeShown = 0;
        SetCapture();
    }
    // Sent with the lock on as well; the cursor has then not moved, and its present minute goes
    // out.
    Notify(NVN_RANGESTART, GetCursorMinute());
    Default();
}

void NSCView::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bLock)
    {
        m_ptRangeEnd = point;
        // The range becomes visible only now: while dragging, just the cursor moves.
        m_bRangeShown = 1;
        Invalidate(FALSE);
        if (CWnd::GetCapture() == this)
            ::ReleaseCapture();
    }
    Notify(NVN_RANGEEND, GetCursorMinute());
    Default();
}

void NSCView::OnMouseMove(UINT nFlags, CPoint point)
{
    // Kept in the frame's coordinates: the pointer stays put while the view scrolls under it.
    CRect view;
    GetWindowRect(&view);
    m_pFrame->ScreenToClient(&view);
    m_nPointerX = view.left + point.x;
    DragStep();
    Default();
}

void NSCView::OnTimer(UINT_PTR nIDEvent)
{
    // Repeats the step with the last pointer position, so scrolling goes on while the mouse rests
    // outside the frame.
    if (nIDEvent == DRAG_TIMER)
        DragStep();
    else
        Default();
}

void NSCView::DragStep()
{
    if (CWnd::GetCapture() != this)
        return;
    const DWORD now = m_pfnTick();
    // At most one step per 50 milliseconds, however fast mouse moves arrive. The unsigned
    // difference stays right when the tick count wraps: 5 - 0xFFFFFFFB is 10.
    if (now - m_dwLastDrag < 50)
        return;
    m_dwLastDrag = now;
    CRect frame, client;
    m_pFrame->GetClientRect(&frame);
    GetClientRect(&client);
    const int u = m_nViewMode == 3 ? 6 : 1;
    const int p = m_nPointerX;
    const int r = frame.right;
    int target;
    if (p < 0)
    {
        // The step grows with the distance from the edge and stops at the start of the day. In
        // mode 3 a pointer at -20 gives (4 + 1) * 6 = 30 pixels, but only 12 if just 12 are hidden
        // on the left.
        const int step = std::min((std::abs(p) / 5 + 1) * u, std::max(-m_rcSaved.left, 0));
        m_rcSaved.OffsetRect(step, 0);
        Notify(NVN_SCROLLTO, -m_rcSaved.left);
        // The cursor stays on the first visible column, which is the scrolled distance in the
        // view's coordinates.
        target = -m_rcSaved.left;
        SetTimer(DRAG_TIMER, 100, nullptr);
    }
    else if (p >= r)
    {
        // The same to the right, limited by what still lies beyond the frame's right edge.
        const int step = std::min(((p - r) / 5 + 1) * u, std::max(m_rcSaved.right - r, 0));
        m_rcSaved.OffsetRect(-step, 0);
        Notify(NVN_SCROLLTO, -m_rcSaved.left);
        // The last visible column; the right edge itself is exclusive, hence the 1.
        target = r - m_rcSaved.left - 1;
        SetTimer(DRAG_TIMER, 100, nullptr);
    }
    else
    {
        // The pointer is back inside the frame, so no more scrolling is needed and the mouse moves
        // alone drive the drag.
        KillTimer(DRAG_TIMER);
        target = p - m_rcSaved.left;
    }
    target = Snap(std::clamp(target, 0, std::max(client.Width() - 1, 0)));
    // The panel hears only of real moves; several pointer positions can lead to the same cursor
    // position.
    if (target != CursorX())
    {
        MoveCursor(target);
        Notify(NVN_CURSORMOVE, GetCursorMinute());
    }
}
