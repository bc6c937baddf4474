/*
 * Paints a button from a strip of skin cells and, for buttons with the EBS_IMAGETEXT style and a
 * font, writes the label on top. The state bits in m_nState choose both the cell and the text
 * colour, with disabled winning over pressed and pressed over hover.
 */
#include "ctrl/ImageButtonFace.h"

#include "ctrl/Image.h"

CImageButtonFace::CImageButtonFace(CWnd* pOwner, CImage* pSkin, const tagBTNSKININFO& cell,
                                   const tagFONTSTRUCT* font, COLORREF normalText,
                                   COLORREF hoverText)
    : CButtonFace(pOwner), m_pSkin(pSkin), m_Cell(cell), m_crNormal(normalText),
      m_crHover(hoverText), m_crShadow(Grey(normalText)), m_crFocus(Inverse(normalText))
{
    if (font)
        MakeFont(font, DEFAULT_CHARSET);
}

void CImageButtonFace::Draw(CDC* pDC)
{
    if (m_pSkin)
    {
        // The state cells lie side by side: 0 normal, 1 pressed, 2 disabled, 3 hover. With nX 40
        // and nWidth 20, a hovered button is copied from x = 40 + 3 * 20 = 100.
        int cell = 0;
        if (m_nState & EBST_DISABLED)
            cell = 2;
        else if (m_nState & EBST_PRESSED)
            cell = 1;
        else if (m_nState & EBST_HOVER)
            cell = 3;
        m_pSkin->Draw(0, 0, m_Cell.nX + cell * m_Cell.nWidth, m_Cell.nY, m_Cell.nWidth,
                      m_Cell.nHeight, pDC);
    }
    if (!m_pFont || !(m_nStyle & EBS_IMAGETEXT))
        return;
    HGDIOBJ oldFont = pDC->SelectObject(m_pFont->m_hObject);
    pDC->SetBkMode(TRANSPARENT);
    const bool shadow = (m_nStyle & EBS_SHADOW) != 0;
    auto text = [&](COLORREF colour, int shift)
    {
        pDC->SetTextColor(colour);
        DrawLabel(pDC, shift, shift);
    };
    if (m_nState & EBST_DISABLED)
        text(m_crShadow, 0);
    else if (m_nState & EBST_PRESSED)
    {
        // The shadow goes first so that the label covers it. A pressed label moves by one pixel
        // along with its shadow, which makes it look pushed in.
        if (shadow)
        {
            text(m_crShadow, 2);
            text(m_crHover, 1);
        }
        else
            text(m_crHover, 0);
    }
    else
    {
        if (shadow)
            text(m_crShadow, 1);
        text((m_nState & EBST_HOVER) ? m_crHover : m_crNormal, 0);
    }
    pDC->SelectObject(oldFont);
}

void CImageButtonFace::FitWindow()
{
    m_pOwner->SetWindowPos(nullptr, 0, 0, m_Cell.nWidth, m_Cell.nHeight,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
