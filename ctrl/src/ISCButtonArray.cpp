/*
 * One window acts as a row of numbered toggle cells, whose flags live in m_abyState. Mouse input
 * passes through TrackHot, which finds the cell under the pointer; a click flips its selection and
 * tells the parent. SetMask and GetMask exchange the selection as bits, with bit 0 for the cell
 * labelled 01.
 */
#include "ctrl/ISCButtonArray.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(ISCButtonArray, CGenericWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_ENABLE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL ISCButtonArray::Create(CWnd* pParent, int x, int y, int nCellWidth, int nCellHeight, int nSrcX,
                            int nSrcY, int nCount, COLORREF normal, COLORREF selected, CFont* pFont,
                            CImage* pImage)
{
    m_nCellWidth = std::max(nCellWidth, 0);
    m_nCellHeight = std::max(nCellHeight, 0);
    m_nSrcX = nSrcX;
    m_nSrcY = nSrcY;
    // The state array and the 32-bit masks are walked up to MAX_CELLS, so the count must not go
    // beyond it.
    m_nCount = std::clamp(nCount, 0, MAX_CELLS);
    m_clrNormal = normal;
    m_clrSelected = selected;
    m_clrDisabled = DISABLED_COLOUR;
    m_pFont = pFont;
    m_pImage = pImage;
    m_nHot = -1;
    std::fill(std::begin(m_abyState), std::end(m_abyState), BYTE(CELL_PRESENT));
    RECT rc{x, y, x + m_nCount * m_nCellWidth, y + m_nCellHeight};
    return CGenericWnd::Create("ISCBUTTONARRAY", "ISCButtonArray", WS_CHILD | WS_VISIBLE, 0,
                               ::GetSysColor(COLOR_ACTIVEBORDER), &rc, pParent);
}

void ISCButtonArray::DrawCell(CDC* pDC, int i)
{
    const BYTE s = m_abyState[i];
    int column, shift = 0;
    COLORREF colour;
    // The tests run in order of precedence: disabled hides selected, and selected hides hot. The
    // column picks the picture in the source image: with m_nSrcX 100 and a cell width of 20, a hot
    // cell is taken from x = 160.
    if ((s & CELL_DISABLED) || !IsWindowEnabled())
    {
        column = 2;
        colour = m_clrDisabled;
    }
    else if (s & CELL_SELECTED)
    {
        column = 1;
        colour = m_clrSelected;
        // Text of a selected cell moves one pixel right and down, for a pressed look.
        shift = 1;
    }
    else if (s & CELL_HOT)
    {
        column = 3;
        colour = m_clrSelected;
    }
    else if (s & CELL_PRESENT)
    {
        column = 0;
        colour = m_clrNormal;
    }
    else
    {
        return;
    }
    if (m_pImage)
        m_pImage->Draw(i * m_nCellWidth, 0, m_nSrcX + column * m_nCellWidth, m_nSrcY, m_nCellWidth,
                       m_nCellHeight, pDC);
    CString text;
    text.Format("%02d", i + 1);
    CFont* pOld = m_pFont ? pDC->SelectObject(m_pFont) : nullptr;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(colour);
    const CSize size = pDC->GetTextExtent(text);
    pDC->TextOut(i * m_nCellWidth + (m_nCellWidth - size.cx) / 2 + shift,
                 (m_nCellHeight - size.cy) / 2 + shift, text);
    if (pOld)
        pDC->SelectObject(pOld);
}

void ISCButtonArray::RedrawCell(int nCell)
{
    CRect rc(nCell * m_nCellWidth, 0, (nCell + 1) * m_nCellWidth, m_nCellHeight);
    // Only this cell is invalidated, and UpdateWindow paints it at once. OnPaint still goes
    // through all cells, but drawing is clipped to the invalid area.
    InvalidateRect(&rc, FALSE);
    UpdateWindow();
}

void ISCButtonArray::OnPaint()
{
    CPaintDC dc(this);
    for (int i = 0; i < m_nCount; ++i)
        DrawCell(&dc, i);
}

void ISCButtonArray::TrackHot(CPoint point)
{
    // Capture keeps mouse moves coming after the pointer leaves the window; without it the hot
    // mark would stay on the last cell.
    if (!CWnd::GetCapture())
        SetCapture();
    CRect client;
    GetClientRect(&client);
    // The width test also protects the division below.
    if (!client.PtInRect(point) || m_nCellWidth <= 0)
    {
        if (CWnd::GetCapture() == this)
            ::ReleaseCapture();
        for (int i = 0; i < m_nCount; ++i)
            if (m_abyState[i] & CELL_HOT)
            {
                m_abyState[i] &= ~CELL_HOT;
                RedrawCell(i);
            }
        m_nHot = -1;
        return;
    }
    // With a cell width of 20, x = 45 gives cell 2. The limit keeps a point past the last cell, in
    // a window wider than the row, inside the array.
    const int cell = std::min(point.x / m_nCellWidth, m_nCount - 1);
    if (cell == m_nHot)
        return;
    for (int i = 0; i < m_nCount; ++i)
    {
        const BOOL hot = i == cell;
        // Only cells whose hot flag must change are flipped and redrawn, normally the one left and
        // the one entered.
        if (hot != ((m_abyState[i] & CELL_HOT) != 0))
        {
            m_abyState[i] ^= CELL_HOT;
            RedrawCell(i);
        }
    }
    m_nHot = cell;
}

void ISCButtonArray::OnMouseMove(UINT nFlags, CPoint point)
{
    TrackHot(point);
    Default();
}

void ISCButtonArray::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Run first so that a click without a preceding mouse move still acts on the cell under the
    // pointer.
    TrackHot(point);
    if (m_nHot >= 0 && !(m_abyState[m_nHot] & CELL_DISABLED))
    {
        m_abyState[m_nHot] ^= CELL_SELECTED;
        RedrawCell(m_nHot);
        // Sent after the flag has changed, so the parent can read the new selection with GetMask
        // while handling it.
        if (CWnd* pParent = GetParent())
            pParent->SendMessage(WM_CTRL_ISCBUTTONARRAY, 1, reinterpret_cast<LPARAM>(m_hWnd));
    }
    Default();
}

void ISCButtonArray::OnEnable(BOOL bEnable)
{
    Default();
    Invalidate(FALSE);
}

// A nonzero bDisable disables the cell and zero enables it. The result is 1 for a valid index,
// even if nothing changed, and 0 otherwise.
int ISCButtonArray::EnableCell(int nCell, BOOL bDisable)
{
    if (nCell < 0 || nCell >= m_nCount)
        return 0;
    const BYTE before = m_abyState[nCell];
    if (bDisable)
        m_abyState[nCell] |= CELL_DISABLED;
    else
        m_abyState[nCell] &= ~CELL_DISABLED;
    if (before != m_abyState[nCell] && m_hWnd)
        RedrawCell(nCell);
    return 1;
}

int ISCButtonArray::SetMask(DWORD dwMask)
{
    // Cells past m_nCount take their bits too, and GetMask returns them. The parent is not
    // notified.
    for (int i = 0; i < MAX_CELLS; ++i)
    {
        if (dwMask & (1u << i))
            m_abyState[i] |= CELL_SELECTED;
        else
            m_abyState[i] &= ~CELL_SELECTED;
    }
    if (m_hWnd)
        Invalidate(FALSE);
    return 1;
}

DWORD ISCButtonArray::GetMask() const
{
    DWORD mask = 0;
    for (int i = 0; i < MAX_CELLS; ++i)
        if ((m_abyState[i] & CELL_SELECTED) && !(m_abyState[i] & CELL_DISABLED))
            mask |= 1u << i;
    return mask;
}
