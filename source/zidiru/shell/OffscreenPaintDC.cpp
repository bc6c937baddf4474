#include "shell/OffscreenPaintDC.h"

COffscreenPaintDC::COffscreenPaintDC(CDC* pTargetDC, const RECT* pRect)
    : m_pTargetDC(pTargetDC), m_bOffscreen(!pTargetDC->IsPrinting())
{
    if (pRect)
        m_rcArea = *pRect;
    else
        pTargetDC->GetClipBox(&m_rcArea);
    if (m_bOffscreen)
    {
        // The window's contexts map logical to device units one to one; only the window
        // origin moves, so the bitmap's origin becomes the area's top-left corner.
        CreateCompatibleDC(pTargetDC);
        if (m_bmpBuffer.CreateCompatibleBitmap(pTargetDC, m_rcArea.Width(), m_rcArea.Height()))
            m_pOldBitmap = SelectObject(&m_bmpBuffer);
        SetWindowOrg(m_rcArea.left, m_rcArea.top);
    }
    else
    {
        m_bPrinting = pTargetDC->m_bPrinting;
        m_hDC = pTargetDC->m_hDC;
        m_hAttribDC = pTargetDC->m_hAttribDC;
    }
    FillSolidRect(m_rcArea, pTargetDC->GetBkColor());
}

COffscreenPaintDC::~COffscreenPaintDC()
{
    if (m_bOffscreen)
    {
        if (!m_rcArea.IsRectEmpty())
            m_pTargetDC->BitBlt(m_rcArea.left, m_rcArea.top, m_rcArea.Width(), m_rcArea.Height(),
                                this, m_rcArea.left, m_rcArea.top, SRCCOPY);
        if (m_pOldBitmap)
            SelectObject(m_pOldBitmap);
    }
    else
    {
        // The handles are the printer's: they must not be released twice.
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
    }
}
