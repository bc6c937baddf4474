// CGProgressWnd: the small always-on-top window of CGProgress, a line of text over a bar in a
// sunken well, drawn in shades of three given colours. It lives on the progress thread, which
// changes its range, position and text; the user cannot close it.
#pragma once

#include "ctrl/GenericWnd.h"

// WM_COMMAND identifier that destroys the window (posted by CGProgress::Destroy).
constexpr UINT ID_GPROGRESS_DESTROY = 1366;

class CGProgressWnd : public CGenericWnd
{
public:
    CGProgressWnd();
    ~CGProgressWnd() override;

    // Replaces any previous window with one at `rect` (screen), text and bar of the given sizes,
    // range 0..99 at position 20.
    BOOL Initialize(const RECT& rect, int nTextTopMargin, int nTextWidth, int nTextHeight,
                    int nBarWidth, int nBarHeight, COLORREF clrBackground, COLORREF clrText,
                    COLORREF clrBar);
    // A position above the new maximum comes down to it.
    void SetRange(int nMax);
    // Pulled into the range; the same position again repaints nothing.
    void SetPos(int nPos);
    void SetText(const CString& strText);

    int GetRangeMax() const { return m_nMax; }
    int GetPos() const { return m_nPos; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    void OnClose();
    void OnDestroyCommand();
    DECLARE_MESSAGE_MAP()

private:
    int m_nTextTopMargin = 0;
    int m_nTextWidth = 0;
    int m_nTextHeight = 0;
    int m_nBarWidth = 0;
    int m_nBarHeight = 0;
    COLORREF m_clrBackground = 0;
    COLORREF m_clrLight = 0;
    COLORREF m_clrDark = 0;
    COLORREF m_clrText = 0;
    COLORREF m_clrTextShadow = 0;
    COLORREF m_clrBar = 0;
    COLORREF m_clrBarLight = 0;
    COLORREF m_clrBarDark = 0;
    CString m_strText;
    CFont m_font;
    int m_nMin = 0;
    int m_nMax = 99;
    int m_nPos = 20;
};
