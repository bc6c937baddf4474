// CPrintInfo: what a print loop tells the drawing code about the job (pages and the drawing
// rectangle of the printer).
#pragma once

#include "afx/Geometry.h"

class CPrintInfo
{
public:
    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }

    CRect m_rectDraw;
    UINT m_nCurPage = 1;

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
};
