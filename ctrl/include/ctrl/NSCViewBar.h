// NSCViewBar: the time cursor of the time-line view, a thin child window in the cursor colour.
#pragma once

#include "ctrl/GenericWnd.h"

class NSCView;

class NSCViewBar : public CGenericWnd
{
public:
    BOOL Create(COLORREF colour, NSCView* pView);

protected:
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    NSCView* m_pView = nullptr;
    COLORREF m_clrDark = 0;
    COLORREF m_clrLight = 0;
};
