// CPPToolTip: a formatted tool-tip. Tools are areas of windows with a text that may carry a font
// tag (<font face = "..." size = "...">); the tip shows the text of the tool under the resting
// mouse and hides when the mouse leaves it or a button is pressed.
#pragma once

#include "ctrl/GenericWnd.h"

#include <vector>

class CPPToolTip : public CGenericWnd
{
public:
    CPPToolTip();
    ~CPPToolTip() override;

    // Makes the tip's popup window for the owner (again, when it exists). A balloon tip points
    // at its tool.
    BOOL Create(CWnd* pOwner, int bBalloon);
    // Shows, moves or hides the tip for a message addressed to one of the tools' windows.
    void RelayEvent(MSG* pMsg);
    void AddTool(CWnd* pWnd, const char* text, const RECT* rect, DWORD flags);
    // Removes the tools of that window (all of them when the rectangle is null).
    void RemoveTool(CWnd* pWnd, const RECT* rect);
    void SetColorBk(COLORREF begin, COLORREF mid, COLORREF end);
    void SetEffectBk(DWORD effect, BYTE granularity);
    void SetSize(DWORD index, DWORD value);
    void SetDirection(DWORD direction);
    void SetTransparency(BYTE transparency);

    // The text of the tool that holds the point (client coordinates of the window), or null.
    const char* FindToolText(HWND hWnd, POINT pt) const;
    // The text shown now, empty while hidden.
    CString GetShownText() const { return m_strShown; }

    struct Tool
    {
        HWND hWnd;
        CString text;
        CRect rect; // empty: the window's whole client area
        DWORD flags;
    };

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void Show(const Tool& tool, POINT screen);
    void Hide();

    std::vector<Tool> m_tools;
    COLORREF m_crBk[3] = {RGB(255, 255, 225), RGB(255, 255, 225), RGB(255, 255, 225)};
    DWORD m_dwEffect = 0;
    BYTE m_nGranularity = 0;
    DWORD m_dwSizes[6] = {4, 4, 5, 5, 5, 5}; // rounding, margins and spacing
    DWORD m_dwDirection = 0;
    BYTE m_nTransparency = 0;
    int m_bBalloon = 0;
    CString m_strShown;
    CString m_strFace = "Tahoma";
    int m_nFontSize = 13;
};
