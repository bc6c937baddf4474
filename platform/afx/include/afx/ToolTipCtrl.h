// CToolTipCtrl: tips shown when the mouse rests over a tool (a window, or a rectangle of it).
#pragma once

#include "afx/Wnd.h"

#include <memory>

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_BALLOON 0x40
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

class CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // A tool is the whole window (null rectangle) or a rectangle of its client area.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    int GetToolCount() const;
    void Activate(BOOL bActivate);
    void SetDelayTime(UINT nDelay) { m_nDelay = nDelay; }
    void SetDelayTime(DWORD dwDuration, int iTime);
    int SetMaxTipWidth(int iWidth);
    // Mouse messages need not be relayed: the tools see the mouse themselves.
    void RelayEvent(LPMSG) {}
    // The text the tip shows at a point of a window's client area ("" when none), for tests.
    CString GetTipTextAt(CWnd* pWnd, CPoint point) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    UINT m_nDelay = 500;
};
