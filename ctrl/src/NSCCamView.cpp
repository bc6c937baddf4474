/*
 * Draws a column of camera rows and lets the user select cameras by clicking them. The enable mask
 * decides which cameras have a row, and rows are packed without gaps, so painting, hit testing and
 * redrawing all go from camera number to row through DisplayRow. m_dwSelected holds the selection,
 * while m_adwState holds how each row looks at the moment. A press changes only the look; a
 * release on the same camera toggles the selection and then tells the panel by message.
 */
#include "ctrl/NSCCamView.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"
#include "win/CodePage.h"

#include <algorithm>
#include <bit>

BEGIN_MESSAGE_MAP(NSCCamView, CGenericWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace
{
constexpr DWORD STATE_PRESSED = 1; // pressed or selected look
constexpr DWORD STATE_HOT = 2;     // under the mouse
} // namespace

NSCCamView::NSCCamView() = default;

NSCCamView::~NSCCamView()
{
    Destroy();
}

void NSCCamView::Destroy()
{
    // The window goes first, so that the font is not deleted while a paint could still select it.
    CGenericWnd::Destroy();
    m_font.DeleteObject();
}

BOOL NSCCamView::Create(int nCount, const tagFONTSTRUCT& font, COLORREF first, COLORREF second,
                        const tagBTNSKININFO& cell, const char (*pNames)[NAME_LENGTH],
                        CImage* pSkin, CWnd* pParent, CWnd* pPanel, const BYTE* pEnable)
{
    // Allows a second Create: the old window and font go before the members are overwritten. The
    // members are set before the new window exists, since its size and its painting come from
    // them.
    Destroy();
    m_nCount = std::clamp(nCount, 0, CAMERAS);
    m_nRowsDrawn = std::max(m_nCount, 8);
    m_cell = cell;
    m_clrFirst = first;
    m_clrSecond = second;
    // Moves a channel two thirds of the way to the middle grey 127: 255 becomes 127 + 128 / 3 =
    // 169 and 0 becomes 85.
    auto dim = [](int c) { return 127 + (c - 127) / 3; };
    m_clrDimmed = RGB(dim(GetRValue(first)), dim(GetGValue(first)), dim(GetBValue(first)));
    // Names fill their 14 bytes without a terminator when long: keep them bounded.
    for (int i = 0; i < CAMERAS; ++i)
        m_names[i] = pNames ? win::AnsiToUtf8({pNames[i], NAME_LENGTH}) : std::string();
    m_dwEnable = 0;
    // A null pEnable leaves the mask at 0, so no camera is enabled until EnableCameras is called.
    for (int i = 0; pEnable && i < CAMERAS; ++i)
        if (pEnable[i])
            m_dwEnable |= 1u << i;
    m_fontInfo = font;
    // The face name may fill its whole array; setting the last byte to 0 gives CreateFont a
    // terminated string.
    m_fontInfo.szFaceName[sizeof m_fontInfo.szFaceName - 1] = 0;
    m_pSkin = pSkin;
    m_pPanel = pPanel;
    m_nPressed = -1;
    std::fill(std::begin(m_adwState), std::end(m_adwState), 0);
    m_dwSelected = 0;
    m_font.CreateFont(m_fontInfo.nHeight, m_fontInfo.nWidth, 0, 0,
                      m_fontInfo.bBold ? FW_BOLD : FW_NORMAL, BYTE(m_fontInfo.bItalic != 0),
                      BYTE(m_fontInfo.bUnderline != 0), 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, DEFAULT_PITCH, m_fontInfo.szFaceName);
    CRect rc(0, 0, m_cell.nWidth, m_cell.nHeight * m_nRowsDrawn);
    return CGenericWnd::Create("NSCCamView", "NSCCAMVIEW", WS_CHILD | WS_VISIBLE, 0,
                               ::GetSysColor(COLOR_WINDOW), &rc, pParent);
}

DWORD NSCCamView::GetSelection() const
{
    return m_hWnd ? m_dwSelected : 0;
}

// Cameras that are not enabled are dropped from the mask. The panel gets no message, unlike after
// a click.
BOOL NSCCamView::SetSelection(DWORD dwMask)
{
    if (!m_hWnd)
        return FALSE;
    m_dwSelected = dwMask & m_dwEnable;
    for (int c = 0; c < CAMERAS; ++c)
    {
        if (m_dwSelected & (1u << c))
            m_adwState[c] |= STATE_PRESSED;
        else
            m_adwState[c] &= ~(STATE_PRESSED | STATE_HOT);
    }
    Invalidate(FALSE);
    return TRUE;
}

// Changes the mask without repainting. Switching one camera moves the rows of all enabled cameras
// after it, so the whole view has to be invalidated for the change to show.
int NSCCamView::EnableCameras(DWORD dwMask, BOOL bOn)
{
    if (bOn)
        m_dwEnable |= dwMask;
    else
        m_dwEnable &= ~dwMask;
    return 0;
}

// Counts the enabled cameras with lower numbers. With the mask binary 1011, camera 3 keeps the
// bits 011 and lands on row 2. nCamera must be from 0 to 31, or the shift is undefined.
int NSCCamView::DisplayRow(int nCamera) const
{
    return std::popcount(m_dwEnable & ((1u << nCamera) - 1));
}

// Only y is looked at, not x. Negative values are refused first because a y of -5 would otherwise
// divide to row 0.
int NSCCamView::HitCamera(CPoint point) const
{
    if (m_cell.nHeight <= 0 || point.y < 0)
        return -1;
    const int row = point.y / m_cell.nHeight;
    for (int c = 0; c < CAMERAS; ++c)
        if (IsShown(c) && DisplayRow(c) == row)
            return c;
    return -1;
}

void NSCCamView::DrawCamera(CDC* pDC, int a)
{
    if (a < 0 || a >= CAMERAS || !IsShown(a))
        return;
    const int d = DisplayRow(a);
    const int w = m_cell.nWidth, h = m_cell.nHeight;
    if (d >= m_nRowsDrawn)
        return; // beyond the rows the window has
    // Row 0 also lays the background for eight rows, so it has to be drawn before the others.
    // OnPaint goes up through the camera numbers, which gives that order.
    if (d == 0 && m_pSkin)
        for (int r = 0; r < 8; ++r)
            m_pSkin->Draw(0, r * h, m_cell.nX, m_cell.nY, w, h, pDC);
    int column;
    COLORREF colour;
    int shift = 0;
    const BOOL enabled = IsWindowEnabled();
    if (!enabled)
    {
        column = 2;
        colour = m_clrDimmed;
    }
    else if (m_adwState[a] & STATE_PRESSED)
    {
        column = 1;
        // A pressed row that is not selected yet shows the second colour; the first comes once the
        // release has selected it.
        colour = (m_dwSelected & (1u << a)) ? m_clrFirst : m_clrSecond;
        shift = 1;
    }
    else if (m_adwState[a] & STATE_HOT)
    {
        column = 3;
        colour = m_clrSecond;
    }
    else
    {
        column = 0;
        colour = m_clrFirst;
    }
    if (m_pSkin)
        m_pSkin->Draw(0, d * h, m_cell.nX + column * w, m_cell.nY, w, h, pDC);
    const CString text = GetRowText(a);
    CFont* pOld = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    CRect rc(shift, d * h + shift, w + shift, (d + 1) * h + shift);
    if (enabled)
    {
        // The shadow is drawn first so that the text covers it. A disabled window gets the dimmed
        // text alone.
        CRect shadow = rc;
        shadow.OffsetRect(1, 1);
        pDC->SetTextColor(m_clrDimmed);
        pDC->DrawText(text, &shadow, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    pDC->SetTextColor(colour);
    pDC->DrawText(text, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    pDC->SelectObject(pOld);
}

// Numbers on screen count from 1: index 0 with the name Door gives "Door (1)". From m_nCount on
// the text is empty.
CString NSCCamView::GetRowText(int nCamera) const
{
    CString text;
    if (nCamera >= 0 && nCamera < m_nCount)
        text.Format("%s (%d)", m_names[nCamera].c_str(), nCamera + 1);
    return text;
}

void NSCCamView::RedrawCamera(int nCamera)
{
    if (!IsShown(nCamera))
        return;
    const int d = DisplayRow(nCamera);
    CRect row(0, d * m_cell.nHeight, m_cell.nWidth, (d + 1) * m_cell.nHeight);
    InvalidateRect(&row, FALSE);
    UpdateWindow();
}

void NSCCamView::OnPaint()
{
    CPaintDC dc(this);
    for (int c = 0; c < m_nRowsDrawn && c < CAMERAS; ++c)
        DrawCamera(&dc, c);
}

void NSCCamView::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int hit = HitCamera(point);
    if (hit >= 0 && hit < m_nCount)
    {
        if (!(m_adwState[hit] & STATE_PRESSED))
        {
            m_adwState[hit] |= STATE_PRESSED;
            RedrawCamera(hit);
        }
        m_nPressed = hit;
        // Rows that only look pressed, without being selected, lose that look; selected cameras
        // keep theirs.
        for (int c = 0; c < CAMERAS; ++c)
            if (c != hit && (m_adwState[c] & STATE_PRESSED) && !(m_dwSelected & (1u << c)))
            {
                m_adwState[c] &= ~STATE_PRESSED;
                RedrawCamera(c);
            }
    }
    Default();
}

void NSCCamView::OnMouseMove(UINT nFlags, CPoint point)
{
    // With the capture the view still gets mouse moves after the pointer has left it, which is how
    // it learns when to drop the hover look.
    if (!CWnd::GetCapture())
        SetCapture();
    if (CWnd::GetCapture() == this)
    {
        CRect frame;
        (GetParent() ? GetParent() : this)->GetWindowRect(&frame);
        CPoint screen = point;
        ClientToScreen(&screen);
        if (!frame.PtInRect(screen))
        {
            ::ReleaseCapture();
            for (int c = 0; c < CAMERAS; ++c)
                if (m_adwState[c] & STATE_HOT)
                {
                    m_adwState[c] &= ~STATE_HOT;
                    RedrawCamera(c);
                }
            Default();
            return;
        }
    }
    const int hit = HitCamera(point);
    const int hot = hit >= 0 && hit < m_nCount ? hit : -1;
    for (int c = 0; c < CAMERAS; ++c)
    {
        const BOOL want = c == hot;
        if (want != ((m_adwState[c] & STATE_HOT) != 0))
        {
            m_adwState[c] ^= STATE_HOT;
            RedrawCamera(c);
        }
    }
    Default();
}

void NSCCamView::OnLButtonUp(UINT nFlags, CPoint point)
{
    const int hit = HitCamera(point);
    // A click counts only if press and release hit the same camera.
    if (hit >= 0 && hit == m_nPressed && (m_adwState[hit] & STATE_PRESSED))
    {
        const DWORD bit = 1u << hit;
        int code;
        if (m_dwSelected & bit)
        {
            m_dwSelected &= ~bit;
            m_adwState[hit] &= ~STATE_PRESSED;
            code = NCN_UNSELECTED;
        }
        else
        {
            m_dwSelected |= bit;
            code = NCN_SELECTED;
        }
        // Mask and row are up to date before the panel is told, so its handler gets the new mask
        // from GetSelection.
        RedrawCamera(hit);
        if (m_pPanel && m_pPanel->m_hWnd)
            m_pPanel->SendMessage(WM_CTRL_NICESEARCH, WPARAM(code), LPARAM(hit));
    }
    else if (m_nPressed >= 0 && !(m_dwSelected & (1u << m_nPressed)))
    {
        // Released elsewhere: the press is called off, and the row goes back to its unselected
        // look.
        m_adwState[m_nPressed] &= ~STATE_PRESSED;
        RedrawCamera(m_nPressed);
    }
    m_nPressed = -1;
    Default();
}
