/*
 * Paints a button with flat colours only, for faces without a picture. The constructor works out
 * the lighter, darker, focus and greyed shades once from the face and text colours. Each Draw
 * fills the background, picks text colour and frame from the state bits, then lays the label and
 * the focus mark on top.
 */
#include "ctrl/ColorButtonFace.h"

CColorButtonFace::CColorButtonFace(CWnd* pOwner, COLORREF face, COLORREF text, COLORREF activeText,
                                   const tagFONTSTRUCT* font)
    : CButtonFace(pOwner), m_crFace(face), m_crText(text), m_crActiveText(activeText),
      m_crLight(Light(face)), m_crDark(Dark(face)), m_crFocus(Inverse(face)),
      m_crDisabledText(Grey(text))
{
    MakeFont(font, DEFAULT_CHARSET);
}

void CColorButtonFace::Draw(CDC* pDC)
{
    CRect rc;
    m_pOwner->GetClientRect(&rc);
    pDC->FillSolidRect(&rc, m_crFace);
    pDC->SetBkColor(m_crFace);
    HGDIOBJ oldFont = m_pFont ? pDC->SelectObject(m_pFont->m_hObject) : nullptr;
    // A frame: top-left in the first colour, bottom-right in the second.
    auto frame = [&](COLORREF topLeft, COLORREF bottomRight)
    {
        CPen first(PS_SOLID, 1, topLeft), second(PS_SOLID, 1, bottomRight);
        HGDIOBJ old = pDC->SelectObject(first.m_hObject);
        pDC->MoveTo(rc.left, rc.bottom - 1);
        pDC->LineTo(rc.left, rc.top);
        pDC->LineTo(rc.right - 1, rc.top);
        // LineTo continues from the last end point and leaves out its own final pixel, so the last
        // line runs to left - 1 to cover the bottom-left corner.
        pDC->SelectObject(second.m_hObject);
        pDC->LineTo(rc.right - 1, rc.bottom - 1);
        pDC->LineTo(rc.left - 1, rc.bottom - 1);
        pDC->SelectObject(old);
    };
    int shift = 0;
    // The order ranks the states: disabled hides pressed, and pressed hides hover. Only pressed
    // moves the label, by one pixel each way.
    if (m_nState & EBST_DISABLED)
        pDC->SetTextColor(m_crDisabledText);
    else if (m_nState & EBST_PRESSED)
    {
        pDC->SetTextColor(m_crActiveText);
        frame(m_crDark, m_crLight);
        shift = 1;
    }
    else if (m_nState & EBST_HOVER)
    {
        pDC->SetTextColor(m_crActiveText);
        frame(m_crLight, m_crDark);
    }
    else
        pDC->SetTextColor(m_crText);
    DrawLabel(pDC, shift, shift);
    DrawFocus(pDC, m_crFocus);
    if (oldFont)
        pDC->SelectObject(oldFont);
}
