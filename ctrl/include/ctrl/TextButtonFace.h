// CTextButtonFace: a flat face with optionally shadowed text.
#pragma once

#include "ctrl/ButtonFace.h"

// Holds the five colours of a text button's face; FitWindow sizes the owner window to its label,
// and the destructor frees the base's font.
class CTextButtonFace : public CButtonFace
{
public:
    CTextButtonFace(CWnd* pOwner, COLORREF face, COLORREF text, COLORREF activeText,
                    const tagFONTSTRUCT* font);
    ~CTextButtonFace() override { ReleaseResources(); }
    void Draw(CDC* pDC) override;
    void FitWindow() override { FitText(); }

private:
    COLORREF m_crFace, m_crText, m_crActiveText, m_crFocus, m_crDisabledText;
};
