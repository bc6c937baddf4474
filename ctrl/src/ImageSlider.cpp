/*
 * Draws a slider from skin cells and turns clicks, drags and end button presses into a position
 * between m_nMin and m_nMax. Create stores the cells and flags before the window exists, because
 * OnCreate reads them to measure the track and build the buttons. RangeCompute sets the pixel ends
 * of the track, and ThumbCentre and PositionFromPoint convert between pixels and positions over
 * it. User input ends in MoveByUser, which tells the parent, while SetRange and SetCurPos change
 * the position without a message. The skin is borrowed; the buttons and cap copies belong to the
 * slider until Destroy.
 */
#include "ctrl/ImageSlider.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"

#include "win/Time.h"

BEGIN_MESSAGE_MAP(CImageSlider, CGenericWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CREATE()
ON_WM_ENABLE()
ON_WM_SIZE()
ON_MESSAGE(WM_CTRL_EXTBUTTON, OnEBTMsg)
END_MESSAGE_MAP()

CImageSlider::CImageSlider() = default;

CImageSlider::~CImageSlider()
{
    CImageSlider::Destroy();
}

BOOL CImageSlider::Create(long flags, CImage* pSkin, tagBTNSKININFO* pTrack,
                          tagBTNSKININFO* pStartCap, tagBTNSKININFO* pEndCap,
                          tagBTNSKININFO* pThumb, tagBTNSKININFO* pMinButton,
                          tagBTNSKININFO* pMaxButton, CWnd* pParent)
{
    // Clears what an earlier Create left behind, so the same object can be created again.
    Destroy();
    if (!pTrack || !pThumb)
        return FALSE;
    m_pSkin = pSkin;
    m_Track = *pTrack;
    m_Thumb = *pThumb;
    m_dwDragDelay = kDragDelay;
    if (!(flags & (ISS_VERTICAL | ISS_HORIZONTAL)))
        return FALSE;
    if (pEndCap)
        m_pEndCap = new tagBTNSKININFO(*pEndCap);
    if (pStartCap)
        m_pStartCap = new tagBTNSKININFO(*pStartCap);
    // Buttons need both cells. If one is missing the flag is cleared, so that OnCreate,
    // RangeCompute and the others that test it leave no room for buttons.
    if ((flags & ISS_BUTTONS) && pMinButton && pMaxButton)
    {
        m_MinCell = *pMinButton;
        m_MaxCell = *pMaxButton;
    }
    else
        flags &= ~ISS_BUTTONS;
    m_nMin = 0;
    m_nMax = 10;
    m_nPage = 1;
    m_nPos = 0;
    m_nFlags = flags;
    // A slider built from caps is sized by its owner afterwards.
    CRect rc(0, 0, (flags & ISS_CAPS) ? 0 : m_Track.nWidth,
             (flags & ISS_CAPS) ? 0 : m_Track.nHeight);
    return CGenericWnd::Create("Image Slider", "IMAGESLIDER", WS_CHILD | WS_VISIBLE, 0,
                               GetSysColor(COLOR_WINDOW), &rc, pParent);
}

// The base window goes down before the button objects are deleted. Pointers are nulled, so a
// second call, such as the one from the destructor, finds nothing left to delete. The skin is
// merely forgotten, as it belongs to the caller.
void CImageSlider::Destroy()
{
    CGenericWnd::Destroy();
    delete m_pBtnMin;
    delete m_pBtnMax;
    m_pBtnMin = m_pBtnMax = nullptr;
    delete m_pStartCap;
    delete m_pEndCap;
    m_pStartCap = m_pEndCap = nullptr;
    m_pSkin = nullptr;
}

BOOL CImageSlider::SetRange(long minimum, long maximum)
{
    m_nMin = minimum;
    m_nMax = maximum;
    // Pulls the position into the new range, so a position of 8 becomes 5 when the range shrinks
    // to 0..5. This also works before the window exists, and the parent is not told.
    if (m_nPos < m_nMin)
        m_nPos = m_nMin;
    else if (m_nPos > m_nMax)
        m_nPos = m_nMax;
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

BOOL CImageSlider::GetRange(long* minimum, long* maximum)
{
    if (minimum)
        *minimum = m_nMin;
    if (maximum)
        *maximum = m_nMax;
    return TRUE;
}

BOOL CImageSlider::SetCurPos(long position, BOOL repaint)
{
    if (!m_hWnd)
        return FALSE;
    position = std::max(m_nMin, std::min(m_nMax, position));
    if (position != m_nPos)
    {
        m_nPos = position;
        if (repaint)
            Invalidate(FALSE);
    }
    return TRUE;
}

BOOL CImageSlider::GetCurPos(long* position)
{
    if (position)
        *position = m_nPos;
    return TRUE;
}

BOOL CImageSlider::SetPage(long page)
{
    // The page is checked against the range in force now, so a wider range has to be set before a
    // page that needs it.
    if (page > m_nMax - m_nMin)
        return FALSE;
    m_nPage = page;
    return TRUE;
}

BOOL CImageSlider::SetKeepDownDelay(DWORD ms)
{
    // The buttons exist only after a Create with ISS_BUTTONS, so the delay cannot be set earlier.
    if (!m_pBtnMin || !m_pBtnMax)
        return FALSE;
    m_pBtnMin->SetKeepDownDelay(ms);
    m_pBtnMax->SetKeepDownDelay(ms);
    return TRUE;
}

// Finds the pixels the centre of the thumb may travel between: half a thumb in from each end, plus
// the button there. A vertical slider 200 high with a 20 high thumb and 16 high buttons runs from
// 10 + 16 = 26 to 200 - 10 - 16 = 174.
void CImageSlider::RangeCompute(int width, int height)
{
    const bool buttons = (m_nFlags & ISS_BUTTONS) != 0;
    if (Vertical())
    {
        m_nTrackStartX = m_nTrackEndX = 0;
        m_nTrackStartY = m_Thumb.nHeight / 2 + (buttons ? m_MinCell.nHeight : 0);
        m_nTrackEndY = height - m_Thumb.nHeight / 2 - (buttons ? m_MaxCell.nHeight : 0);
    }
    else
    {
        m_nTrackStartY = m_nTrackEndY = 0;
        m_nTrackStartX = m_Thumb.nWidth / 2 + (buttons ? m_MinCell.nWidth : 0);
        m_nTrackEndX = width - m_Thumb.nWidth / 2 - (buttons ? m_MaxCell.nWidth : 0);
    }
}

long CImageSlider::ThumbCentre(long position) const
{
    const long start = Vertical() ? m_nTrackStartY : m_nTrackStartX;
    const long end = Vertical() ? m_nTrackEndY : m_nTrackEndX;
    // A range without width keeps the thumb at the start instead of dividing by zero.
    if (m_nMax == m_nMin)
        return start;
    // Multiplies before dividing to keep the fraction until the end. With a track from 10 to 110
    // and a range of 0..10, position 5 gives 100 * 5 / 10 + 10 = 60.
    return (end - start) * (position - m_nMin) / (m_nMax - m_nMin) + start;
}

// The inverse of ThumbCentre. Half a unit is added so that the division picks the nearest position
// instead of the one below. With a track from 10 to 110 and a range of 0..10, x = 57 gives offset
// 57 + 5 - 10 = 52 and position 5, while x = 54 gives 49 and position 4. Points beyond the ends
// give the minimum or maximum.
long CImageSlider::PositionFromPoint(CPoint pt) const
{
    const long start = Vertical() ? m_nTrackStartY : m_nTrackStartX;
    const long length = (Vertical() ? m_nTrackEndY : m_nTrackEndX) - start;
    const long range = m_nMax - m_nMin;
    const long unit = range != 0 ? length / range : 0;
    const long offset = (Vertical() ? pt.y : pt.x) + unit / 2 - start;
    if (offset < 0)
        return m_nMin;
    if (offset > length)
        return m_nMax;
    // Reached with offset 0 when the track has no length; returning here avoids dividing by zero
    // below.
    if (length == 0)
        return m_nMin;
    return m_nMin + range * offset / length;
}

void CImageSlider::GetBarPos(RECT* rc)
{
    const long left = ThumbCentre(m_nPos) - m_Thumb.nWidth / 2;
    rc->left = left;
    rc->right = left + m_Thumb.nWidth;
    rc->top = (m_Track.nHeight - m_Thumb.nHeight) / 2;
    rc->bottom = rc->top + m_Thumb.nHeight;
}

void CImageSlider::DrawBar(CDC* pDC, long position, BOOL enabled)
{
    if (!m_pSkin)
        return;
    long x, y;
    if (Vertical())
    {
        x = (m_Track.nWidth - m_Thumb.nWidth) / 2;
        y = ThumbCentre(position) - m_Thumb.nHeight / 2;
    }
    else
    {
        x = ThumbCentre(position) - m_Thumb.nWidth / 2;
        y = (m_Track.nHeight - m_Thumb.nHeight) / 2;
    }
    // The disabled thumb sits directly to the right of the enabled one in the skin.
    const long srcX = m_Thumb.nX + (enabled ? 0 : m_Thumb.nWidth);
    m_pSkin->Draw(x, y, srcX, m_Thumb.nY, m_Thumb.nWidth, m_Thumb.nHeight, pDC);
}

// Marks the strip across the track that held the thumb as dirty. Nothing is drawn here; the next
// OnPaint puts the track back.
void CImageSlider::RemoveBar(CDC*, long position)
{
    CRect rc;
    if (Vertical())
    {
        const long y = ThumbCentre(position) - m_Thumb.nHeight / 2;
        rc.SetRect(0, y, m_Track.nWidth, y + m_Thumb.nHeight);
    }
    else
    {
        const long x = ThumbCentre(position) - m_Thumb.nWidth / 2;
        rc.SetRect(x, 0, x + m_Thumb.nWidth, m_Track.nHeight);
    }
    InvalidateRect(&rc, FALSE);
}

// The common end of clicks, drags and buttons. An unchanged position returns early, so the parent
// gets a message just for real moves. The old thumb must be invalidated before m_nPos changes,
// since its place is computed from the old value.
void CImageSlider::MoveByUser(long position)
{
    if (position == m_nPos)
        return;
    CClientDC dc(this);
    RemoveBar(&dc, m_nPos);
    m_nPos = position;
    // Draws the new thumb at once, without waiting for the paint message. The enabled look is
    // right here because a disabled window receives no mouse input.
    DrawBar(&dc, m_nPos, TRUE);
    // Sent after m_nPos is stored, so a parent that calls GetCurPos while handling it reads the
    // new value.
    if (CWnd* parent = GetParent())
        ::SendMessage(parent->m_hWnd, WM_CTRL_IMAGESLIDER, 1, reinterpret_cast<LPARAM>(m_hWnd));
}

int CImageSlider::OnCreate(LPCREATESTRUCT cs)
{
    // Runs while CGenericWnd::Create is still under way, so everything read here was stored by
    // Create beforehand.
    const int result = int(Default());
    RangeCompute(cs->cx, cs->cy);
    if (m_nFlags & ISS_BUTTONS)
    {
        // ISS_NOREPEAT gives plain push buttons; otherwise they also get the repeat style. The
        // slider is passed as their parent, and their presses come back through OnEBTMsg.
        const long flags = (m_nFlags & ISS_NOREPEAT) ? EBS_PUSH : (EBS_PUSH | EBS_REPEAT);
        m_pBtnMax = new CExtButton;
        m_pBtnMax->CreateImageButton(WS_CHILD | WS_VISIBLE, flags, m_pSkin, &m_MaxCell, "Max",
                                     nullptr, 0, 0, nullptr, this, this);
        m_pBtnMin = new CExtButton;
        m_pBtnMin->CreateImageButton(WS_CHILD | WS_VISIBLE, flags, m_pSkin, &m_MinCell, "Min",
                                     nullptr, 0, 0, nullptr, this, this);
        m_pBtnMax->Resize();
        m_pBtnMin->Resize();
        if (Vertical())
            m_pBtnMax->SetWindowPos(nullptr, 0, cs->cy - m_MaxCell.nHeight, 0, 0,
                                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        else
            m_pBtnMax->SetWindowPos(nullptr, cs->cx - m_MaxCell.nWidth, 0, 0, 0,
                                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The min button sits at the origin for both directions, so OnSize has no need to move it.
        m_pBtnMin->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return result;
}

void CImageSlider::OnSize(UINT, int cx, int cy)
{
    // The size across the slider is taken from the track cell, not from the window, so the max
    // button is centred on the track even in a wider window.
    if (Vertical())
        cx = m_Track.nWidth;
    else
        cy = m_Track.nHeight;
    Default();
    if (m_pBtnMax && m_pBtnMax->m_hWnd)
    {
        if (Vertical())
            m_pBtnMax->SetWindowPos(nullptr, (cx - m_MaxCell.nWidth) / 2, cy - m_MaxCell.nHeight, 0,
                                    0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        else
            m_pBtnMax->SetWindowPos(nullptr, cx - m_MaxCell.nWidth, (cy - m_MaxCell.nHeight) / 2, 0,
                                    0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RangeCompute(cx, cy);
}

void CImageSlider::OnPaint()
{
    CPaintDC dc(this);
    if (!m_pSkin)
        return;
    // The start cap comes first, then track tiles up to the far edge, then the end cap over
    // whatever the last tile left there. In a window 90 wide with a 10 wide cap and 30 wide tiles,
    // the tiles start at 10, 40 and 70. The test for a positive tile size keeps the loop from
    // running forever.
    if (m_nFlags & ISS_CAPS)
    {
        CRect rc;
        GetClientRect(&rc);
        auto piece = [&](const tagBTNSKININFO& p, long x, long y)
        { m_pSkin->Draw(x, y, p.nX, p.nY, p.nWidth, p.nHeight, &dc); };
        if (Vertical())
        {
            long y = 0;
            if (m_pStartCap)
            {
                piece(*m_pStartCap, 0, 0);
                y = m_pStartCap->nHeight;
            }
            for (; m_Track.nHeight > 0 && y < rc.Height(); y += m_Track.nHeight)
                piece(m_Track, 0, y);
            if (m_pEndCap)
                piece(*m_pEndCap, 0, rc.Height() - m_pEndCap->nHeight);
        }
        else
        {
            long x = 0;
            if (m_pStartCap)
            {
                piece(*m_pStartCap, 0, 0);
                x = m_pStartCap->nWidth;
            }
            for (; m_Track.nWidth > 0 && x < rc.Width(); x += m_Track.nWidth)
                piece(m_Track, x, 0);
            if (m_pEndCap)
                piece(*m_pEndCap, rc.Width() - m_pEndCap->nWidth, 0);
        }
    }
    else
        m_pSkin->Draw(0, 0, m_Track.nX, m_Track.nY, m_Track.nWidth, m_Track.nHeight, &dc);
    DrawBar(&dc, m_nPos, IsWindowEnabled());
}

void CImageSlider::OnLButtonDown(UINT, CPoint pt)
{
    if (m_nFlags & ISS_PAGECLICK)
    {
        CRect bar;
        GetBarPos(&bar);
        long position = m_nPos;
        if (pt.x < bar.left)
            position -= m_nPage;
        else if (pt.x >= bar.right)
            position += m_nPage;
        if (position <= m_nMin)
            position = m_nMin;
        else if (position >= m_nMax)
            position = m_nMax;
        // A click on the thumb itself leaves the position unchanged, and MoveByUser then does
        // nothing. This mode takes no capture, so no drag follows.
        MoveByUser(position);
    }
    else
    {
        MoveByUser(PositionFromPoint(pt));
        // Starts the delay at the click, so the first drag step also has to wait for
        // m_dwDragDelay.
        if (m_dwDragDelay)
            m_dwLastDrag = GetTickCount();
        SetCapture();
    }
    Default();
}

void CImageSlider::OnMouseMove(UINT flags, CPoint pt)
{
    // Both the button and the capture are required, so a press that began in another window cannot
    // drag this thumb.
    if ((flags & MK_LBUTTON) && ::GetCapture() == m_hWnd)
    {
        const DWORD now = GetTickCount();
        // Limits how often a drag moves the thumb and messages the parent; a delay of 0 lets every
        // move through. The unsigned difference stays right when the tick count wraps: from
        // 0xFFFFFFF0 to 0x10 is 32 ms.
        if (m_dwDragDelay && now - m_dwLastDrag < m_dwDragDelay)
        {
            Default();
            return;
        }
        m_dwLastDrag = now;
        MoveByUser(PositionFromPoint(pt));
    }
    Default();
}

void CImageSlider::OnLButtonUp(UINT, CPoint)
{
    ::ReleaseCapture();
    Default();
}

// The buttons follow the slider's state, releasing the capture ends a running drag, and the
// repaint switches the thumb to its other cell.
void CImageSlider::OnEnable(BOOL enable)
{
    Default();
    if (m_pBtnMin)
        m_pBtnMin->EnableWindow(enable);
    if (m_pBtnMax)
        m_pBtnMax->EnableWindow(enable);
    ::ReleaseCapture();
    Invalidate(FALSE);
}

LRESULT CImageSlider::OnEBTMsg(WPARAM code, LPARAM hWnd)
{
    if (code == 2)
        OnBtnClick(reinterpret_cast<HWND>(hWnd));
    return 0;
}

// Tells the two buttons apart by window handle and moves one page, stopping at the end of the
// range. With position 8, page 3 and maximum 10, the max button gives 10 rather than 11.
void CImageSlider::OnBtnClick(HWND hButton)
{
    long position = m_nPos;
    if (m_pBtnMin && hButton == m_pBtnMin->m_hWnd)
        position = std::max(m_nMin, m_nPos - m_nPage);
    else if (m_pBtnMax && hButton == m_pBtnMax->m_hWnd)
        position = std::min(m_nMax, m_nPos + m_nPage);
    else
        return;
    MoveByUser(position);
}
