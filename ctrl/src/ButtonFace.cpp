/*
 * Supplies what button faces share: colour variants, a font made from a record, the label, the
 * focus frame and a window size that fits the text. Text, size and client area are read from the
 * owner window at each call, so m_pOwner must be valid whenever a face draws or fits.
 */
#include "ctrl/ButtonFace.h"

#include <cstring>
#include <string>

namespace
{
template <typename F> COLORREF PerChannel(COLORREF c, F f)
{
    return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}
} // namespace

// Halves the distance to white: 0 becomes 128 and 255 stays 255.
COLORREF CButtonFace::Light(COLORREF c)
{
    return PerChannel(c, [](int x) { return 128 + x / 2; });
}

// Halves the channel, rounding up: 255 becomes 128.
COLORREF CButtonFace::Dark(COLORREF c)
{
    return PerChannel(c, [](int x) { return x - x / 2; });
}

COLORREF CButtonFace::Inverse(COLORREF c)
{
    return PerChannel(c, [](int x) { return 255 - x; });
}

// Pulls each channel to a third of its distance from 127: 255 becomes 169 and 0 becomes 85.
COLORREF CButtonFace::Grey(COLORREF c)
{
    return PerChannel(c, [](int x) { return 127 + (x - 127) / 3; });
}

void CButtonFace::ReleaseResources()
{
    delete m_pFont;
    m_pFont = nullptr;
}

// The old font goes first, so a null record leaves the face without a font and FitText measures
// with the context's default one.
BOOL CButtonFace::MakeFont(const tagFONTSTRUCT* font, BYTE charset)
{
    ReleaseResources();
    if (!font)
        return FALSE;
    // The face field need not be terminated: read no further than its slot.
    const std::string face(font->szFaceName, strnlen(font->szFaceName, sizeof font->szFaceName));
    m_pFont = new CFont;
    return m_pFont->CreateFont(int(font->nHeight), int(font->nWidth), 0, 0,
                               font->bBold ? FW_BOLD : FW_NORMAL, font->bItalic ? 1 : 0,
                               font->bUnderline ? 1 : 0, 0, charset, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, 0, face.c_str());
}

// Font and text colour are the caller's to select. Without EBS_CENTER or EBS_LEFT the text is
// right-aligned, and the margin applies to the side it touches.
void CButtonFace::DrawLabel(CDC* pDC, int dx, int dy)
{
    CRect rc;
    m_pOwner->GetClientRect(&rc);
    rc.OffsetRect(dx, dy);
    UINT format = DT_SINGLELINE | DT_VCENTER;
    if (m_nStyle & EBS_CENTER)
        format |= DT_CENTER;
    else if (m_nStyle & EBS_LEFT)
        rc.left += m_nMargin;
    else
    {
        format |= DT_RIGHT;
        rc.right -= m_nMargin;
    }
    CString text;
    m_pOwner->GetWindowText(text);
    pDC->DrawText(text, &rc, format);
}

void CButtonFace::DrawFocus(CDC* pDC, COLORREF colour)
{
    if (!(m_nState & EBST_FOCUSED) || !(m_nStyle & EBS_FOCUSRECT))
        return;
    CRect rc;
    m_pOwner->GetClientRect(&rc);
    CPen pen(PS_DOT, 1, colour);
    HGDIOBJ old = pDC->SelectObject(pen.m_hObject);
    pDC->MoveTo(rc.left + 1, rc.top + 1);
    pDC->LineTo(rc.right - 2, rc.top + 1);
    pDC->LineTo(rc.right - 2, rc.bottom - 2);
    pDC->LineTo(rc.left + 1, rc.bottom - 2);
    // LineTo leaves out its end point, so each line starts where the last one stopped and this one
    // closes the frame.
    pDC->LineTo(rc.left + 1, rc.top + 1);
    pDC->SelectObject(old);
}

void CButtonFace::FitText()
{
    CString text;
    m_pOwner->GetWindowText(text);
    CClientDC dc(m_pOwner);
    HGDIOBJ old = m_pFont ? dc.SelectObject(m_pFont->m_hObject) : nullptr;
    const CSize size = dc.GetTextExtent(text);
    if (old)
        dc.SelectObject(old);
    m_pOwner->SetWindowPos(nullptr, 0, 0, size.cx + 4, size.cy + 4,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
