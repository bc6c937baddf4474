// CGenericWnd: the window base of the library's controls. It registers its window class on
// demand (the first window of a class name fixes the class's background), creates the window in
// one call, owns an optional font, and destroys the window on WM_CLOSE.
#pragma once

#include "afx/AfxWin.h"

class CGenericWnd : public CWnd
{
public:
    CGenericWnd();
    ~CGenericWnd() override;

    virtual BOOL Create(CString windowName, CString className, DWORD style, DWORD exStyle,
                        COLORREF background, RECT* position, CWnd* parent);
    // Replaces the font: normal weight, FF_SWISS, the given face and height.
    void SetFont(CString faceName, long height);
    // Destroys the window when there is one; the object stays and may be created again.
    void Destroy();

    HFONT GetFontHandle() const { return m_hFont; }
    HBRUSH GetBackgroundBrush() const { return m_hBackground; }

protected:
    void OnClose();
    DECLARE_MESSAGE_MAP()

    HFONT m_hFont = nullptr;        // owned; derived windows draw with it
    HBRUSH m_hBackground = nullptr; // the class's brush, not owned
};
