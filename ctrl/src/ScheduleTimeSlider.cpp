/*
 * A small slider drawn by hand that picks a whole number from a range by mouse or keyboard. XOf
 * and PositionAt convert between positions and pixels, and each change goes through SetPos, which
 * clamps and repaints. Its parent window is the one it lies on, but messages go to a separate
 * owner: code 2 for a drag and code 1 when the focus is lost.
 */
#include "ctrl/ScheduleTimeSlider.h"

#include "ctrl/CtrlMessages.h"

#include <algorithm>

namespace
{
constexpr int kChannelInset = 6; // the channel ends this far from the window's sides
}

BEGIN_MESSAGE_MAP(CScheduleTimeSlider, CGenericWnd)
ON_WM_PAINT()
ON_WM_KILLFOCUS()
ON_WM_SHOWWINDOW()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CScheduleTimeSlider::CScheduleTimeSlider(CWnd* pOwner, short row, short hour)
    : m_pOwner(pOwner), m_nRow(row), m_nHour(hour)
{
}

CScheduleTimeSlider::~CScheduleTimeSlider() = default;

BOOL CScheduleTimeSlider::Create(const RECT& rect, CWnd* pParent, UINT id)
{
    RECT rc = rect;
    if (!CGenericWnd::Create("", "QSCHEDULESLIDER", WS_CHILD | WS_TABSTOP, WS_EX_WINDOWEDGE,
                             GetSysColor(COLOR_BTNFACE), &rc, pParent))
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_ID, LONG(id));
    // Created hidden and shown afterwards, so that OnShowWindow runs and takes the focus; losing
    // that focus later is what tells the owner to close the slider.
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CScheduleTimeSlider::SetRange(int minimum, int maximum, BOOL redraw)
{
    m_nMin = minimum;
    // A maximum below the minimum is raised to it, since std::clamp needs ordered bounds: 10 and 5
    // become 10 and 10.
    m_nMax = std::max(minimum, maximum);
    m_nPos = std::clamp(m_nPos, m_nMin, m_nMax);
    if (redraw && m_hWnd)
        Invalidate(FALSE);
}

void CScheduleTimeSlider::SetPos(int position)
{
    m_nPos = std::clamp(position, m_nMin, m_nMax);
    if (m_hWnd)
        Invalidate(FALSE);
}

int CScheduleTimeSlider::XOf(int position) const
{
    CRect rc;
    GetClientRect(&rc);
    const int length = rc.Width() - 2 * kChannelInset;
    // An empty range would divide by zero, and a window narrower than its insets has no channel.
    if (m_nMax == m_nMin || length <= 0)
        return kChannelInset;
    // In a window 112 wide the channel is 100 long, so in a range of 1 to 60 position 30 lies at 6
    // + 100 * 29 / 59 = 55.
    return kChannelInset + length * (position - m_nMin) / (m_nMax - m_nMin);
}

int CScheduleTimeSlider::PositionAt(int x) const
{
    CRect rc;
    GetClientRect(&rc);
    const int length = rc.Width() - 2 * kChannelInset;
    if (length <= 0)
        return m_nMin;
    // Points beyond the channel count as its ends, so a drag may leave the window.
    const int offset = std::clamp(x - kChannelInset, 0, length);
    // Adding half the length rounds to the nearest position. Continuing the example for XOf, x =
    // 55 gives 1 + (59 * 49 + 50) / 100 = 30 again.
    return m_nMin + ((m_nMax - m_nMin) * offset + length / 2) / length;
}

void CScheduleTimeSlider::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    const int mid = rc.Height() / 2;
    CRect channel(kChannelInset, mid - 2, rc.Width() - kChannelInset, mid + 2);
    dc.Draw3dRect(&channel, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen tick(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = dc.SelectObject(tick.m_hObject);
    // Ticks count from the minimum: 1 to 60 in steps of 10 marks 1, 11, 21, 31, 41 and 51. The
    // check for a positive step keeps the loop from running forever.
    for (int p = m_nMin; m_nTicFreq > 0 && p <= m_nMax; p += m_nTicFreq)
    {
        dc.MoveTo(XOf(p), rc.bottom - 3);
        dc.LineTo(XOf(p), rc.bottom - 1);
    }
    dc.SelectObject(old);
    const int x = XOf(m_nPos);
    CRect thumb(x - 3, 1, x + 3, rc.bottom - 3);
    dc.FillSolidRect(&thumb, GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&thumb, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void CScheduleTimeSlider::OnShowWindow(BOOL show, UINT)
{
    Default();
    if (show)
        SetFocus();
}

void CScheduleTimeSlider::OnKillFocus(CWnd*)
{
    Default();
    // Posted, not sent: the owner deletes the slider in reply, which must not happen while this
    // handler is still running.
    if (m_pOwner && m_pOwner->m_hWnd)
        ::PostMessage(m_pOwner->m_hWnd, WM_CTRL_TIMESLIDER, 1, Packed());
}

void CScheduleTimeSlider::OnLButtonDown(UINT, CPoint pt)
{
    SetFocus();
    SetPos(PositionAt(pt.x));
    // Capture marks a drag in progress for the other mouse handlers. The owner is not told yet; a
    // click without movement reaches it on release.
    SetCapture();
}

void CScheduleTimeSlider::OnMouseMove(UINT, CPoint pt)
{
    Default();
    if (::GetCapture() != m_hWnd)
        return;
    // The position is set before the message, because the owner reads it from the slider while
    // handling it.
    SetPos(PositionAt(pt.x));
    if (m_pOwner && m_pOwner->m_hWnd)
        ::SendMessage(m_pOwner->m_hWnd, WM_CTRL_TIMESLIDER, 2, Packed());
}

void CScheduleTimeSlider::OnLButtonUp(UINT, CPoint)
{
    if (::GetCapture() != m_hWnd)
        return;
    ::ReleaseCapture();
    // The end of a drag applies the final position once more.
    if (m_pOwner && m_pOwner->m_hWnd)
        ::SendMessage(m_pOwner->m_hWnd, WM_CTRL_TIMESLIDER, 2, Packed());
}

// SetPos clamps, so a key press at either end of the range leaves the thumb where it is.
void CScheduleTimeSlider::OnKeyDown(UINT key, UINT, UINT)
{
    // The keyboard moves the thumb only; the owner reads the value when the slider closes.
    if (key == VK_LEFT || key == VK_DOWN)
        SetPos(m_nPos - 1);
    else if (key == VK_RIGHT || key == VK_UP)
        SetPos(m_nPos + 1);
    else
        Default();
}
