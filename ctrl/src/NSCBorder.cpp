/*
 * Shows a child window whose whole client area is tiled with one cell of a borrowed skin.
 */
#include "ctrl/NSCBorder.h"

#include "ctrl/Image.h"

BEGIN_MESSAGE_MAP(NSCBorder, CGenericWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL NSCBorder::Create(CWnd* pPanel, CString name, CImage* pSkin, const tagBTNSKININFO& cell,
                       const RECT* pRect)
{
    // Skin and cell are stored before the window is created, so they are in place for its first
    // paint.
    m_pSkin = pSkin;
    m_cell = cell;
    RECT rc = pRect ? *pRect : RECT{0, 0, 0, 0};
    return CGenericWnd::Create(name, "NSCBORDER", WS_CHILD | WS_VISIBLE, 0, 0x7F7F7F, &rc, pPanel);
}

void NSCBorder::OnPaint()
{
    CPaintDC dc(this);
    // An empty cell would never advance: nothing is tiled then.
    if (!m_pSkin || m_cell.nWidth <= 0 || m_cell.nHeight <= 0)
        return;
    CRect rc;
    GetClientRect(&rc);
    // A 100 pixel wide window with 30 pixel cells gets tiles at 0, 30, 60 and 90; the window clips
    // the last one.
    for (int y = 0; y < rc.bottom; y += m_cell.nHeight)
        for (int x = 0; x < rc.right; x += m_cell.nWidth)
            m_pSkin->Draw(x, y, m_cell.nX, m_cell.nY, m_cell.nWidth, m_cell.nHeight, &dc);
}
