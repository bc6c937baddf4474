/*
 * Paints a text button in flat colours: the face fills the client area, then the label is drawn in
 * a colour chosen by state, then the focus mark in the inverse of the face.
 */
#include "ctrl/TextButtonFace.h"

CTextButtonFace::CTextButtonFace(CWnd* pOwner, COLORREF face, COLORREF text, COLORREF activeText,
                                 const tagFONTSTRUCT* font)
    : CButtonFace(pOwner), m_crFace(face), m_crText(text), m_crActiveText(activeText),
      m_crFocus(Inverse(face)), m_crDisabledText(Grey(text))
{
    // Text is UTF-8 whatever the language, so no code page asks for another character set.
    MakeFont(font, DEFAULT_CHARSET);
}

void CTextButtonFace::Draw(CDC* pDC)
{
    CRect rc;
    m_pOwner->GetClientRect(&rc);
    pDC->FillSolidRect(&rc, m_crFace);
    pDC->SetBkColor(m_crFace);
    const bool shadow = (m_nStyle & EBS_SHADOW) != 0;
    if (shadow)
        pDC->SetBkMode(TRANSPARENT);
    HGDIOBJ oldFont = m_pFont ? pDC->SelectObject(m_pFont->m_hObject) : nullptr;
    int shift = 0;
    // Disabled wins over pressed, and pressed over hover. A pressed label moves one pixel down and
    // right and has no shadow.
    if (m_nState & EBST_DISABLED)
        pDC->SetTextColor(m_crDisabledText);
    else if (m_nState & EBST_PRESSED)
    {
        pDC->SetTextColor(m_crActiveText);
        shift = 1;
    }
    else
    {
        if (shadow)
        {
            // The shadow must come first, so that the label drawn at offset 0 covers it.
            pDC->SetTextColor(m_crDisabledText);
            DrawLabel(pDC, 1, 1);
        }
        pDC->SetTextColor((m_nState & EBST_HOVER) ? m_crActiveText : m_crText);
    }
    DrawLabel(pDC, shift, shift);
    DrawFocus(pDC, m_crFocus);
    if (oldFont)
        pDC->SelectObject(oldFont);
}
