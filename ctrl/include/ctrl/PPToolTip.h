// CPPToolTip: a formatted tool-tip over the window layer's tips. A tool's text may carry a font
// tag (<font face = "..." size = "...">), which the tip renders; the look settings are kept for
// callers that read them back.
#pragma once

#include "afx/AfxWin.h"
#include "afx/ToolTipCtrl.h"

class CPPToolTip : public CToolTipCtrl
{
public:
    CPPToolTip();
    ~CPPToolTip() override;

    // Makes the tip for the owner (again, when it exists). A balloon tip points at its tool.
    BOOL Create(CWnd* pOwner, int bBalloon);
    void RelayEvent(MSG* pMsg) { CToolTipCtrl::RelayEvent(pMsg); }
    void AddTool(CWnd* pWnd, const char* text, const RECT* rect, DWORD flags);
    // Removes the tool of that window.
    void RemoveTool(CWnd* pWnd, const RECT* rect);
    void SetColorBk(COLORREF begin, COLORREF mid, COLORREF end);
    void SetEffectBk(DWORD effect, BYTE granularity);
    void SetSize(DWORD index, DWORD value);
    void SetDirection(DWORD direction);
    void SetTransparency(BYTE transparency);

    COLORREF GetColorBk(int i) const { return m_crBk[i]; }

private:
    COLORREF m_crBk[3] = {RGB(255, 255, 225), RGB(255, 255, 225), RGB(255, 255, 225)};
    DWORD m_dwEffect = 0;
    BYTE m_nGranularity = 0;
    DWORD m_dwSizes[6] = {4, 4, 5, 5, 5, 5}; // rounding, margins and spacing
    DWORD m_dwDirection = 0;
    BYTE m_nTransparency = 0;
};
