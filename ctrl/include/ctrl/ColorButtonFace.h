// CColorButtonFace: a flat face with a 3D frame on hover and press.
#pragma once

#include "ctrl/ButtonFace.h"

class CColorButtonFace : public CButtonFace
{
public:
    CColorButtonFace(CWnd* pOwner, COLORREF face, COLORREF text, COLORREF activeText,
                     const tagFONTSTRUCT* font);
    ~CColorButtonFace() override { ReleaseResources(); }
    void Draw(CDC* pDC) override;
    void FitWindow() override { FitText(); }

private:
    COLORREF m_crFace, m_crText, m_crActiveText, m_crLight, m_crDark, m_crFocus, m_crDisabledText;
};
