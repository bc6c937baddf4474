// CExtButton: the library's owner-drawn push and check button, as a colour, text or image face.
// It tracks hover, press, focus and check itself, repeats while held, understands Enter and
// Space, shows a formatted tool-tip, and reports 0x13A3 (1 click, 2 down) to its notify window,
// or calls an event function instead.
#pragma once

#include "ctrl/ButtonFace.h"
#include "ctrl/GenericWnd.h"
#include "ctrl/PPToolTip.h"

class CImage;

typedef void (*EXTBUTTON_EVENTFUNC)(long id, long code, void* data);

class CExtButton : public CGenericWnd
{
public:
    static constexpr UINT_PTR kRepeatTimer = 1;
    static constexpr DWORD kKeepDownDelay = 700; // before the first repeat
    static constexpr DWORD kMinRepeat = 50;      // the fastest accelerated repeat

    CExtButton();
    ~CExtButton() override;

    BOOL CreateImageButton(long style, long flags, CImage* pSkin, tagBTNSKININFO* pCell,
                           CString text, tagFONTSTRUCT* pFont, DWORD normalText, DWORD hoverText,
                           HICON hCursor, CWnd* pParent, CWnd* pNotify);
    BOOL CreateColorButton(long style, long flags, DWORD face, DWORD text, DWORD activeText,
                           CString caption, tagFONTSTRUCT* pFont, HICON hCursor, CWnd* pParent,
                           CWnd* pNotify);
    BOOL CreateTextButton(long style, long flags, DWORD face, DWORD text, DWORD activeText,
                          CString caption, tagFONTSTRUCT* pFont, HICON hCursor, CWnd* pParent,
                          CWnd* pNotify);
    void Destroy();

    int GetCheck() const;
    void SetCheck(int check);
    BOOL ChangeSkin(tagBTNSKININFO* pCell);
    BOOL Resize();
    void SetWindowText(const char* text);
    BOOL SetTextMargins(long margin);
    long GetTextMargins() const;
    BOOL ModifyButtonStyle(long remove, long add);
    BOOL SetEventFunction(EXTBUTTON_EVENTFUNC fn, long id, void* data);
    void SetKeepDownDelay(DWORD ms) { m_dwKeepDownDelay = ms; }
    DWORD GetKeepDownDelay() const { return m_dwKeepDownDelay; }
    // The period of the running repeat timer (it shortens when the repeat accelerates).
    DWORD GetRepeatInterval() const { return m_dwRepeat; }
    BOOL SetToolTip(const CString& text);
    CPPToolTip& GetToolTip() { return m_ToolTip; }
    // The face's state bits (EBST_...), 0 without a face.
    long GetButtonState() const { return m_pFace ? m_pFace->GetState() : 0; }

    void OnClick();
    void OnDown();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnEnable(BOOL enable);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnTimer(UINT_PTR id);
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateWithFace(long style, long flags, CButtonFace* face, CString text, HICON hCursor,
                        CWnd* pParent, CWnd* pNotify, BOOL image);
    // Mouse and keyboard input for this window; TRUE when it was handled (and is consumed).
    BOOL HandleInput(const MSG& msg);
    void MouseMove(CPoint pt);
    void LButtonDown();
    void LButtonUp();
    void KeyDown(UINT key);
    BOOL KeyUp(UINT key);
    void RedrawNow();
    void Notify(long code);
    long Style() const { return m_pFace ? m_pFace->GetStyle() : 0; }
    long State() const { return m_pFace ? m_pFace->GetState() : 0; }

    CPPToolTip m_ToolTip;
    CButtonFace* m_pFace = nullptr; // owned
    CWnd* m_pNotify = nullptr;
    BOOL m_bKeyLatch = FALSE; // Space held on a toggle button
    HICON m_hCursor = nullptr;
    DWORD m_dwKeepDownDelay = kKeepDownDelay;
    DWORD m_dwRepeat = kKeepDownDelay;
    EXTBUTTON_EVENTFUNC m_pfnEvent = nullptr;
    long m_nEventId = 0;
    void* m_pEventData = nullptr;
};
