// CImageButtonFace: each state is a cell of a skin picture, with optional text on top.
#pragma once

#include "ctrl/ButtonFace.h"

class CImage;

class CImageButtonFace : public CButtonFace
{
public:
    CImageButtonFace(CWnd* pOwner, CImage* pSkin, const tagBTNSKININFO& cell,
                     const tagFONTSTRUCT* font, COLORREF normalText, COLORREF hoverText);
    ~CImageButtonFace() override { ReleaseResources(); }
    BOOL IsImage() const override { return TRUE; }
    void Draw(CDC* pDC) override;
    void FitWindow() override;

    void SetCell(const tagBTNSKININFO& cell) { m_Cell = cell; }
    const tagBTNSKININFO& GetCell() const { return m_Cell; }

private:
    CImage* m_pSkin; // not owned
    tagBTNSKININFO m_Cell;
    COLORREF m_crNormal, m_crHover, m_crShadow, m_crFocus;
};
