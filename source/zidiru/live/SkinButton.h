// CSkinButton: the button of the program's own windows, drawn wholly from cells of a skin
// picture with an optional caption. It keeps its own hover, pressed and checked state and sends
// WM_COMMAND (control id, BN_CLICKED) to its parent itself, synchronously; seven types decide
// when a command goes and whether the button latches. A parent that double-buffers its painting
// draws the buttons into its own memory context with PaintInto. User-interface thread only,
// except GetCheck.
#pragma once

#include "afx/AfxWin.h"

#include <atomic>
#include <memory>

class CDibEx;
class CPPToolTip;

class CSkinButton : public CButton
{
public:
    // Button types.
    static constexpr int TYPE_PUSH = 1001;
    static constexpr int TYPE_REPEAT = 1002;
    static constexpr int TYPE_CLICK_TOGGLE = 1003;
    static constexpr int TYPE_BLINK_TOGGLE = 1004;
    static constexpr int TYPE_HOLD_TOGGLE = 1005;
    static constexpr int TYPE_PRESS_RELEASE = 1006;
    static constexpr int TYPE_PRESS_NOTIFY = 1007;
    // Timers of the button window.
    static constexpr UINT_PTR TIMER_REPEAT = 2001;
    static constexpr UINT_PTR TIMER_BLINK = 2003;
    static constexpr UINT_PTR TIMER_HOLD = 2004;
    static constexpr UINT_PTR TIMER_CLICK = 2005;
    // A held repeat button repeats this often after its first interval.
    static constexpr UINT REPEAT_PERIOD_MS = 100;
    // A toggle flips only when released within this time of its press.
    static constexpr UINT CLICK_WINDOW_MS = 1500;
    // Draw flags.
    static constexpr int DRAW_NO_HOVER = 1;      // never show the hover cell
    static constexpr int DRAW_NO_LATCH = 1 | 2;  // keep no state after release
    static constexpr int DRAW_SAME_DISABLED = 4; // an indicator: drawn alike when disabled
    // The window class the buttons are made of.
    static constexpr const char* WINDOW_CLASS = "NorvaleSkinButton";

    CSkinButton();
    ~CSkinButton() override;

    virtual BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID);
    // WM_ERASEBKGND answers this: the background is never erased.
    virtual BOOL EraseBackgroundQuery() { return FALSE; }

    BOOL SetSkin(CDibEx* pSkin, int x, int y, int cx, int cy);
    void SetButtonType(int nType, int nInterval);
    // As SetButtonType, but an auto-repeat type becomes press-and-release.
    void SetButtonTypeHold(int nType, int nInterval);
    int GetButtonType() const { return m_nType; }
    void SetDrawFlags(int nFlags) { m_nDrawFlags = nFlags; }
    // Types 1003 to 1006 only; BM_SETCHECK and BM_GETCHECK reach them too.
    void SetCheck(BYTE bCheck);
    // Any thread: the game pad's poll thread asks which cameras are checked.
    BOOL GetCheck() const { return m_bPressed ? TRUE : FALSE; }
    // Type 1004 only.
    void SetBlink(BYTE bOn, int nPeriod);
    // Ends a press as if the pointer had left the button; 0 without a window.
    int ReleasePress();
    void SetCaption(LPCSTR lpszText, int nHeight, int nWidth, int nStyle, LPCSTR lpszFace,
                    const RECT* pTextRect);
    // A number caption whose colours follow four state flags.
    void SetNumberCaption(int nNumber, int nHeight, int nWidth, BYTE a, BYTE b, BYTE c, BYTE d,
                          int nStyle);
    void SetTextColor(COLORREF colour) { m_crNormal = colour; }
    int SetToolTipText(LPCSTR lpszText);
    // Draws the button into a context of the target window, at the button's place there.
    void PaintInto(CDC* pDC, HWND hTarget);
    void DrawButton(CDC* pDC);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DrawItem(LPDRAWITEMSTRUCT) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // State, for the owner's painting and for tests.
    BOOL IsHover() const { return m_bHover; }
    BOOL IsLit() const { return m_bLit; }
    BOOL IsTracking() const { return m_bTracking; }
    BOOL IsClickArmed() const { return m_bClickArmed; }
    CPoint GetCellOrigin() const { return m_ptCell; }
    CSize GetCellSize() const { return m_szCell; }
    const CString& GetCaption() const { return m_strCaption; }
    COLORREF GetNormalTextColor() const { return m_crNormal; }
    COLORREF GetHoverTextColor() const { return m_crHover; }
    COLORREF GetPressedTextColor() const { return m_crPressed; }
    // The tip's window is made when the pointer first comes over the button or the tip is asked
    // for; null without a tip text.
    CPPToolTip* GetToolTip();
    // The cell drawn now: 0 normal, 1 hover, 2 pressed or checked, 3 the same while lit.
    int GetStateCell() const;

protected:
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnPaint();

private:
    static bool IsToggle(int nType)
    {
        return nType == TYPE_CLICK_TOGGLE || nType == TYPE_BLINK_TOGGLE ||
               nType == TYPE_HOLD_TOGGLE;
    }
    void Repaint();
    void SendCommand();
    // The pointer is no longer this button's (it left, or another window took the capture):
    // the hover ends as when it leaves.
    void OnPointerGone();
    // Shades every other pixel of a disabled button's drawing.
    static void ShadeDisabled(CDC* pDC, const CRect& client);
    // The shade: the console's dark panel colour.
    static constexpr COLORREF kDisabledShade = RGB(24, 26, 30);
    static BOOL RegisterWindowClass();
    void MakeToolTip();

    std::unique_ptr<CPPToolTip> m_pToolTip;
    CString m_strToolTip;    // the tip's text as the tip shows it; empty without a tip
    BOOL m_bToolTip = FALSE; // a tip text was given
    CPoint m_ptCell;
    CSize m_szCell;
    BYTE m_bLit = 0;
    CRect m_rcText;
    BOOL m_bHover = FALSE;
    std::atomic<BOOL> m_bPressed{FALSE};
    BOOL m_bTracking = FALSE;
    BOOL m_bClickArmed = FALSE;
    int m_nType = TYPE_PUSH;
    int m_nDrawFlags = 0;
    int m_nInterval = 0;
    CString m_strCaption;
    COLORREF m_crNormal = RGB(0, 150, 0);
    COLORREF m_crHover = RGB(50, 205, 50);
    COLORREF m_crPressed = RGB(34, 139, 34);
    int m_nCaptionStyle = 0;
    CFont m_font;
    CDibEx* m_pSkin = nullptr;
};
