// CWnd: a window object over a window handle, with its message map. Windows made by Create or
// CreateEx belong to the object (it destroys them); FromHandle gives a temporary object for a
// window made elsewhere.
#pragma once

#include "afx/CmdTarget.h"
#include "afx/DC.h"
#include "afx/String.h"

// Declared here without its definition because the scroll entries and handlers below need no more
// than a pointer to it. Converting a CWnd* to an incomplete type compiles with reinterpret_cast,
// while static_cast would need the full class.
class CScrollBar;

// ---- window message entries: the handler signatures the framework defines ----
#define ON_WM_CREATE()                                                                             \
    {WM_CREATE, 0, 0, 0, AFX_MSG_HANDLER(*r = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(l)))},
// For a handler that returns void the entry itself stores 0 as the message's result, after the
// call; a handler that returns a value has that value stored through r instead. The closing comma
// belongs to the macro, so entries follow one another in a map without separators.
#define ON_WM_DESTROY()                                                                            \
    {                                                                                              \
        WM_DESTROY, 0, 0, 0, AFX_MSG_HANDLER(self->OnDestroy(); *r = 0)                            \
    }                                                                                              \
    ,
#define ON_WM_NCDESTROY()                                                                          \
    {                                                                                              \
        WM_NCDESTROY, 0, 0, 0, AFX_MSG_HANDLER(self->OnNcDestroy(); *r = 0)                        \
    }                                                                                              \
    ,
// No device context is passed on: the handler gets its own, usually by constructing a CPaintDC on
// itself.
#define ON_WM_PAINT()                                                                              \
    {                                                                                              \
        WM_PAINT, 0, 0, 0, AFX_MSG_HANDLER(self->OnPaint(); *r = 0)                                \
    }                                                                                              \
    ,
// The context in w belongs to the sender, so the handler draws on it without releasing it. By the
// Win32 contract a nonzero result says that the background has been erased.
#define ON_WM_ERASEBKGND()                                                                         \
    {WM_ERASEBKGND, 0, 0, 0,                                                                       \
     AFX_MSG_HANDLER(*r = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w))))},
// Mapping this replaces the default action, which in Win32 destroys the window. A handler that
// asks the user first must therefore go on to CWnd::OnClose() or DestroyWindow() when the window
// is to close.
#define ON_WM_CLOSE()                                                                              \
    {                                                                                              \
        WM_CLOSE, 0, 0, 0, AFX_MSG_HANDLER(self->OnClose(); *r = 0)                                \
    }                                                                                              \
    ,
// w is one of the SIZE_ codes and l packs the new client size: l = 0x00C80140 arrives as width 320
// and height 200. Each half passes through SHORT, so sizes up to 32767 arrive as positive numbers.
#define ON_WM_SIZE()                                                                               \
    {                                                                                              \
        WM_SIZE, 0, 0, 0,                                                                          \
            AFX_MSG_HANDLER(self->OnSize(UINT(w), SHORT(LOWORD(l)), SHORT(HIWORD(l))); *r = 0)     \
    }                                                                                              \
    ,
// The SHORT casts keep the sign, which positions left of or above the origin need: a low word of
// 0xFF9C arrives as x = -100, where an unsigned word would give 65436.
#define ON_WM_MOVE()                                                                               \
    {                                                                                              \
        WM_MOVE, 0, 0, 0,                                                                          \
            AFX_MSG_HANDLER(self->OnMove(SHORT(LOWORD(l)), SHORT(HIWORD(l))); *r = 0)              \
    }                                                                                              \
    ,
// w is the timer's id. One handler receives every timer of the window that has no callback of its
// own, so it has to compare the id before acting.
#define ON_WM_TIMER()                                                                              \
    {                                                                                              \
        WM_TIMER, 0, 0, 0, AFX_MSG_HANDLER(self->OnTimer(UINT_PTR(w)); *r = 0)                     \
    }                                                                                              \
    ,
// Shared form of the mouse entries whose handlers take the MK_ flags and a point and return
// nothing. WM_MOUSEWHEEL and WM_MOUSELEAVE have entries of their own because their arguments or
// result differ.
#define AFX_ON_MOUSE(message, memberFxn)                                                           \
    {                                                                                              \
        message, 0, 0, 0, AFX_MSG_HANDLER(self->memberFxn(UINT(w), CPoint(l)); *r = 0)             \
    }                                                                                              \
    ,
#define ON_WM_MOUSEMOVE() AFX_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_ON_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_ON_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_ON_MOUSE(WM_MBUTTONUP, OnMButtonUp)
// The low word of w holds the MK_ flags and the high word the signed rotation: 0xFF88 arrives as
// -120, one notch towards the user. In Win32 the point is in screen coordinates here, unlike the
// other mouse messages, so convert it with ScreenToClient before comparing it with client
// positions.
#define ON_WM_MOUSEWHEEL()                                                                         \
    {WM_MOUSEWHEEL, 0, 0, 0,                                                                       \
     AFX_MSG_HANDLER(*r = self->OnMouseWheel(UINT(LOWORD(w)), SHORT(HIWORD(w)), CPoint(l)))},
#define ON_WM_MOUSELEAVE()                                                                         \
    {                                                                                              \
        WM_MOUSELEAVE, 0, 0, 0, AFX_MSG_HANDLER(self->OnMouseLeave(); *r = 0)                      \
    }                                                                                              \
    ,
// l is split into the repeat count (low word) and the key flags (high word). With l = 0x40000003
// the handler gets a count of 3 and flags 0x4000, the Win32 mark of a key that was already down,
// so auto-repeat can be told from a first press.
#define AFX_ON_KEY(message, memberFxn)                                                             \
    {                                                                                              \
        message, 0, 0, 0,                                                                          \
            AFX_MSG_HANDLER(self->memberFxn(UINT(w), UINT(LOWORD(l)), UINT(HIWORD(l))); *r = 0)    \
    }                                                                                              \
    ,
#define ON_WM_KEYDOWN() AFX_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_ON_KEY(WM_KEYUP, OnKeyUp)
// Here w is a character code, not a virtual key as in the key-down and key-up entries: the A key
// gives 0x41 to OnKeyDown, but 0x61 to OnChar when it types a small a.
#define ON_WM_CHAR() AFX_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_ON_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
// The argument is the window that loses the focus. It may be a temporary object from FromHandle,
// so a handler that needs the window later should keep its handle, not the pointer.
#define ON_WM_SETFOCUS()                                                                           \
    {                                                                                              \
        WM_SETFOCUS, 0, 0, 0,                                                                      \
            AFX_MSG_HANDLER(self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))); *r = 0) \
    }                                                                                              \
    ,
// The argument is the window that gains the focus, the opposite direction from ON_WM_SETFOCUS.
#define ON_WM_KILLFOCUS()                                                                          \
    {                                                                                              \
        WM_KILLFOCUS, 0, 0, 0,                                                                     \
            AFX_MSG_HANDLER(self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w)));        \
                            *r = 0)                                                                \
    }                                                                                              \
    ,
// l tells why the state changes; in Win32 it is 0 when the cause is a call of ShowWindow.
#define ON_WM_SHOWWINDOW()                                                                         \
    {                                                                                              \
        WM_SHOWWINDOW, 0, 0, 0, AFX_MSG_HANDLER(self->OnShowWindow(BOOL(w), UINT(l)); *r = 0)      \
    }                                                                                              \
    ,
#define ON_WM_ENABLE()                                                                             \
    {                                                                                              \
        WM_ENABLE, 0, 0, 0, AFX_MSG_HANDLER(self->OnEnable(BOOL(w)); *r = 0)                       \
    }                                                                                              \
    ,
// The position goes through SHORT before UINT so that its sign survives: 0xFFF6 becomes
// 0xFFFFFFF6, which a handler reads back as int -10. The message carries 16 bits of position, so a
// range beyond -32768 to 32767 has to be read from the scroll bar instead. l is the scroll bar
// control's handle; in Win32 it is null for the window's own bars.
#define AFX_ON_SCROLL(message, memberFxn)                                                          \
    {                                                                                              \
        message, 0, 0, 0,                                                                          \
            AFX_MSG_HANDLER(self->memberFxn(                                                       \
                UINT(LOWORD(w)), UINT(SHORT(HIWORD(w))),                                           \
                reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(l))));       \
                            *r = 0)                                                                \
    }                                                                                              \
    ,
#define ON_WM_HSCROLL() AFX_ON_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_ON_SCROLL(WM_VSCROLL, OnVScroll)
// The scroll events of a scroll bar control, reflected back to it from its parent.
#define AFX_ON_SCROLL_REFLECT(message, memberFxn)                                                  \
    {                                                                                              \
        WM_REFLECT_BASE + message, 0, 0, 0,                                                        \
            AFX_MSG_HANDLER(self->memberFxn(UINT(LOWORD(w)), UINT(SHORT(HIWORD(w)))); *r = 0)      \
    }                                                                                              \
    ,
// The handler is a member of the scroll bar's own class and so gets no scroll bar pointer. Adding
// WM_REFLECT_BASE to the message keeps the reflected event apart from a WM_HSCROLL that the window
// receives as a parent.
#define ON_WM_HSCROLL_REFLECT() AFX_ON_SCROLL_REFLECT(WM_HSCROLL, HScroll)
#define ON_WM_VSCROLL_REFLECT() AFX_ON_SCROLL_REFLECT(WM_VSCROLL, VScroll)
// One entry, listed under WM_CTLCOLOR, serves the whole family of control colour messages; msg is
// the message actually received, and its distance from WM_CTLCOLORMSGBOX becomes the control type.
// With the Win32 numbers WM_CTLCOLOREDIT (0x0133) minus 0x0132 gives 1, and WM_CTLCOLORSTATIC
// (0x0138) gives 6. The brush handle returned by the handler travels back as the message's result.
#define ON_WM_CTLCOLOR()                                                                           \
    {WM_CTLCOLOR, 0, 0, 0,                                                                         \
     AFX_MSG_HANDLER(*r = reinterpret_cast<LRESULT>(self->OnCtlColor(                              \
                         CDC::FromHandle(reinterpret_cast<HDC>(w)),                                \
                         CWnd::FromHandle(reinterpret_cast<HWND>(l)), msg - WM_CTLCOLORMSGBOX)))},
// The low word of l is the hit-test code (HTCLIENT is 1) and the high word the mouse message that
// led here. The handler's result matters: nonzero says that the cursor has been set, and ends the
// processing in Win32.
#define ON_WM_SETCURSOR()                                                                          \
    {WM_SETCURSOR, 0, 0, 0,                                                                        \
     AFX_MSG_HANDLER(*r = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(w)),           \
                                            UINT(LOWORD(l)), UINT(HIWORD(l))))},
// l, not w, carries the window that receives the capture. A drag in progress has to be given up
// here, since the mouse messages it waits for now go elsewhere.
#define ON_WM_CAPTURECHANGED()                                                                     \
    {                                                                                              \
        WM_CAPTURECHANGED, 0, 0, 0,                                                                \
            AFX_MSG_HANDLER(self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(l)));   \
                            *r = 0)                                                                \
    }                                                                                              \
    ,
// The returned bits say which keys the control wants for itself. IsDialogMessage asks for them
// before it treats Tab, Enter or Escape as dialog keys.
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, 0, AFX_MSG_HANDLER(*r = self->OnGetDlgCode())},
// In Win32 the point is in screen coordinates, and is (-1, -1) when the menu was asked for from
// the keyboard, so the handler has to choose a position itself in that case.
#define ON_WM_CONTEXTMENU()                                                                        \
    {                                                                                              \
        WM_CONTEXTMENU, 0, 0, 0,                                                                   \
            AFX_MSG_HANDLER(                                                                       \
                self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(w)), CPoint(l));       \
                *r = 0)                                                                            \
    }                                                                                              \
    ,
// The result is TRUE, not 0, because this message reports with it that it was processed. w is the
// control's id, and the structure's CtlType tells a menu from a control.
#define ON_WM_DRAWITEM()                                                                           \
    {                                                                                              \
        WM_DRAWITEM, 0, 0, 0,                                                                      \
            AFX_MSG_HANDLER(self->OnDrawItem(int(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l));       \
                            *r = TRUE)                                                             \
    }                                                                                              \
    ,
// The handler answers through the structure, by filling itemWidth and itemHeight; the result just
// says that the message was processed.
#define ON_WM_MEASUREITEM()                                                                        \
    {                                                                                              \
        WM_MEASUREITEM, 0, 0, 0,                                                                   \
            AFX_MSG_HANDLER(self->OnMeasureItem(int(w), reinterpret_cast<LPMEASUREITEMSTRUCT>(l)); \
                            *r = TRUE)                                                             \
    }                                                                                              \
    ,
// The command is passed on unmasked. Win32 uses its low four bits internally, so compare (nID &
// 0xFFF0) with the SC_ codes: 0xF012 masks to 0xF010, SC_MOVE, while a direct comparison would
// miss it.
#define ON_WM_SYSCOMMAND()                                                                         \
    {                                                                                              \
        WM_SYSCOMMAND, 0, 0, 0, AFX_MSG_HANDLER(self->OnSysCommand(UINT(w), l); *r = 0)            \
    }                                                                                              \
    ,
// w holds two values: the WA_ state in the low word and a nonzero high word when the window is
// minimized. l is the other window of the change, the one being deactivated or activated.
#define ON_WM_ACTIVATE()                                                                           \
    {                                                                                              \
        WM_ACTIVATE, 0, 0, 0,                                                                      \
            AFX_MSG_HANDLER(self->OnActivate(                                                      \
                UINT(LOWORD(w)), CWnd::FromHandle(reinterpret_cast<HWND>(l)), BOOL(HIWORD(w)));    \
                            *r = 0)                                                                \
    }                                                                                              \
    ,
// The limits are changed in place through the pointer, which is valid while the message is
// handled; fields left alone keep the sender's defaults.
#define ON_WM_GETMINMAXINFO()                                                                      \
    {                                                                                              \
        WM_GETMINMAXINFO, 0, 0, 0,                                                                 \
            AFX_MSG_HANDLER(self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(l)); *r = 0)       \
    }                                                                                              \
    ,
// The point is in screen coordinates, and the result is one of the HT codes. Returning HTCAPTION
// for a client point, for example, lets Win32 drag the window by it.
#define ON_WM_NCHITTEST()                                                                          \
    {WM_NCHITTEST, 0, 0, 0, AFX_MSG_HANDLER(*r = self->OnNcHitTest(CPoint(l)))},

// Notification codes of the standard controls, for the entries below.
#define BN_CLICKED 0
// Codes are unique within one kind of control but not between kinds: 5 is BN_DOUBLECLICKED,
// CBN_EDITCHANGE and LBN_KILLFOCUS. A code therefore means something only together with the id of
// the control that sent it.
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5
// The same value as BN_CLICKED, so the control id is what separates a click on a static text from
// a click on a button.
#define STN_CLICKED 0
#define STN_DBLCLK 1
// The notification entries fix the code and leave the id and the member to the map, so a map names
// the event instead of a number. The id must be that of a control whose kind defines the code.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// A message reaches the object through AfxWndProc and the virtual WindowProc; OnWndMsg looks for a
// handler in the map, and a handler may continue with the normal processing through Default(). The
// inline members hand m_hWnd to the global function of the same name without testing it, and write
// :: because the member would otherwise hide that function.
class CWnd : public CCmdTarget
{
    DECLARE_DYNCREATE(CWnd)
public:
    // Makes the object without a window: m_hWnd stays null until Create, CreateEx, Attach or a
    // subclassing call supplies one.
    CWnd();
    // By the time this body runs the derived part is already destroyed, so messages sent from here
    // reach CWnd's own overrides. A derived class that must see its last messages has to destroy
    // the window in its own destructor.
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    // Lets an object be passed where a handle is expected. It needs an actual object: a null CWnd
    // pointer cannot be converted this way.
    operator HWND() const { return m_hWnd; }
    // Reads the member directly, so the object pointer itself must not be null; the result is null
    // for an object without a window.
    HWND GetSafeHwnd() const { return m_hWnd; }
    // Compares windows, not objects: a temporary object equals the attached object of the same
    // window, and two objects without a window are equal as well.
    BOOL operator==(const CWnd& o) const { return m_hWnd == o.m_hWnd; }

    // The object attached to a window, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // The attached object, or a temporary one kept for the calling thread.
    static CWnd* FromHandle(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Makes an existing window (typically a dialog's control) route through this object.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    // The form that takes raw handles. nIDorHMenu has two uses, as in Win32: a menu for a
    // top-level window, and the control id converted to HMENU for a child.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                          DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                          HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    // Not virtual, and overloaded with the virtual form above. A derived class that overrides that
    // one hides this one, unless it brings it back with a using-declaration.
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    // cs is passed by non-const reference so that an override can change the class, styles or size
    // before the window is made.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    // In MFC this is the last call a window object gets, and so the place where an object made
    // with new may delete itself; nothing may use the object after that.
    virtual void PostNcDestroy();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Offers the message to PreTranslateMessage of its window and of each parent (owner) up to
    // hWndStop; TRUE when one of them took it.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    // A dialog's handling of keys and mouse messages for itself and its controls (Tab, Enter,
    // Escape); FALSE for other messages.
    BOOL PreTranslateInput(LPMSG lpMsg);
    // TRUE when the message is for this dialog or one of its controls; it is then handled here:
    // Tab, Enter and Escape as dialog keys unless the control asks for them, everything else
    // translated and dispatched.
    BOOL IsDialogMessage(LPMSG lpMsg);

    // Message handling: WindowProc gives the message to the map, else to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The return value says whether the message was handled, and the message's own result goes
    // through pResult. They are separate because 0 is a valid result of a handled message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Takes no arguments because it works on the message kept in m_lastMsg. Changing a handler's
    // parameters before calling it therefore has no effect; use DefWindowProc to pass on different
    // values.
    LRESULT Default();
    virtual void DoDataExchange(class CDataExchange* pDX);
    // TRUE moves the controls' contents into the variables and validates them; FALSE goes the
    // other way and fills the controls from the variables. DoDataExchange describes both
    // directions.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        // Waits for the window's answer, so wParam and lParam may point to locals of the caller.
        return ::SendMessage(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        // Returns before the message is handled, so anything that lParam points to must live until
        // then; a pointer to a local of the caller would be dangling by that time.
        return ::PostMessage(m_hWnd, message, wParam, lParam);
    }
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL bDeep = TRUE);

    // ---- state ----
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    // The result is the former state, not success: in Win32 it is nonzero when the window was
    // disabled before.
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    // Returns the window that had the focus before, which may be a temporary object.
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    // GetWindowLong returns a signed value; as a DWORD the style can be tested with masks such as
    // WS_POPUP (0x80000000) without a negative number in between.
    DWORD GetStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Returns the previous id. Notification entries and GetDlgItem find the control by its id, so
    // they must use the new one from here on.
    int SetDlgCtrlID(int nID) { return ::SetWindowLong(m_hWnd, GWL_ID, nID); }

    // ---- text and font ----
    void SetWindowText(LPCTSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
    // The window's big (title bar, task switcher) or small icon; returns the one it had.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon)
    {
        // WM_SETICON selects the icon by wParam, 1 for the big one and 0 for the small one, and
        // its result is the handle that was replaced. The caller still has to dispose of that
        // handle if it owns it.
        return reinterpret_cast<HICON>(
            SendMessage(WM_SETICON, bBigIcon ? 1 : 0, reinterpret_cast<LPARAM>(hIcon)));
    }
    HICON GetIcon(BOOL bBigIcon) const
    {
        return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bBigIcon ? 1 : 0, 0));
    }
    int GetWindowText(LPTSTR lpszString, int nMaxCount) const
    {
        // nMaxCount counts the terminating zero: a buffer of 10 receives at most 9 characters, and
        // longer text is cut.
        return ::GetWindowTextA(m_hWnd, lpszString, nMaxCount);
    }
    void GetWindowText(CString& rString) const;
    // The length leaves out the terminating zero, so a buffer for the whole text needs one more
    // character.
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    // In Win32 the window uses the font without owning it, so pFont must outlive its use by the
    // window; a local CFont would be gone while the control still draws with it.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    // ---- geometry ----
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
    {
        // The rectangle holds edges, while the other overload takes a size: {10, 20, 110, 70}
        // becomes position 10, 20 with width 100 and height 50. lpRect must not be null.
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, bRepaint);
    }
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void ScreenToClient(LPRECT lpRect) const;
    // A null pwndTo stands for the screen, so the points then come out in screen coordinates.
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
    {
        ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
    }
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
    {
        // A RECT is four LONGs in the order left, top, right, bottom, which is the layout of two
        // POINTs; a count of 2 thus converts both corners in one call.
        MapWindowPoints(pwndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
    }
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    // In Win32 a successful call gives the region to the window, so the caller must not use or
    // delete hRgn afterwards; a CRgn has to be detached from it first.
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }

    // ---- family ----
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* pWndNewParent)
    {
        // A null parent makes the window a top-level one. The result is the former parent.
        return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
    }
    // No separate owner is stored: the answer is the parent's.
    CWnd* GetOwner() const { return GetParent(); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    // The null test comes first, so a null pWnd gives FALSE instead of being dereferenced.
    BOOL IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
    void SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
    int GetDlgItemText(int nID, CString& rString) const;
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
    {
        return int(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
    }
    // bSigned decides how the bits are written: -1 arrives in nValue as 0xFFFFFFFF and shows as -1
    // with TRUE, but as 4294967295 with FALSE.
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE)
    {
        ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
    }
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const
    {
        // 0 is the result both for the text 0 and for text that is no number. Pass lpTrans to tell
        // them apart; it is set to FALSE when the conversion fails.
        return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
    }
    void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
    // Checks nIDCheckButton and clears the other buttons from nIDFirstButton to nIDLastButton.
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
    {
        // Both ends are included, and ids without a control are skipped, so the range may have
        // gaps. With 101, 104 and 103, button 103 is checked and 101, 102 and 104 are cleared. An
        // nIDCheckButton outside the range leaves all the buttons in it cleared.
        for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
            if (::GetDlgItem(m_hWnd, id))
                CheckDlgButton(id, UINT(id == nIDCheckButton)); // checked 1, unchecked 0
    }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
    }

    // ---- painting ----
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE)
    {
        ::InvalidateRect(m_hWnd, lpRect, bErase);
    }
    // A null region is passed on as null, which in Win32 invalidates the whole client area.
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE)
    {
        ::InvalidateRgn(m_hWnd, pRgn ? HRGN(*pRgn) : nullptr, bErase);
    }
    void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
    // Paints the invalid area now instead of waiting for the message loop; in Win32 nothing
    // happens when no part is invalid.
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    // With the default arguments the whole client area is erased and repainted before the call
    // returns. Leave out RDW_UPDATENOW to let several changes share one later repaint.
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? HRGN(*prgnUpdate) : nullptr,
                              flags);
    }
    // Each context taken here has to be given back with ReleaseDC; CClientDC does both and also
    // covers early returns.
    CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
    CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
    int ReleaseDC(CDC* pDC);
    CDC* BeginPaint(LPPAINTSTRUCT lpPaint)
    {
        // Must be paired with EndPaint on the same structure. CPaintDC does this by its lifetime.
        return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
    }
    void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }

    // ---- timers ----
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse,
                      void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD) = nullptr)
    {
        // Without lpfnTimer the timer arrives as WM_TIMER and reaches OnTimer. nElapse is in
        // milliseconds, and a result of 0 means that no timer was started.
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // The framework's window procedure, for classes registered by name.
    static LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Default handlers, for derived classes that map the messages.
    int OnCreate(LPCREATESTRUCT) { return int(Default()); }
    // These handlers are not virtual. A derived class declares one of the same name and signature,
    // and its map entry calls that one; calling the CWnd version from it continues with the
    // default processing. The parameters are unnamed because Default() uses the stored message.
    void OnDestroy() { Default(); }
    void OnNcDestroy() { Default(); }
    void OnPaint() { Default(); }
    BOOL OnEraseBkgnd(CDC*) { return BOOL(Default()); }
    void OnClose() { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnMove(int, int) { Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    void OnRButtonDblClk(UINT, CPoint) { Default(); }
    void OnMButtonDown(UINT, CPoint) { Default(); }
    void OnMButtonUp(UINT, CPoint) { Default(); }
    BOOL OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
    void OnMouseLeave() { Default(); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnKeyUp(UINT, UINT, UINT) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    void OnEnable(BOOL) { Default(); }
    void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
    void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
    // The default processing returns the brush as an LRESULT. An override that just wants other
    // text colours calls this first, sets them on the context and returns this brush.
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
    BOOL OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
    void OnCaptureChanged(CWnd*) { Default(); }
    UINT OnGetDlgCode() { return UINT(Default()); }
    void OnContextMenu(CWnd*, CPoint) { Default(); }
    void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    void OnActivate(UINT, CWnd*, BOOL) { Default(); }
    void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
    LRESULT OnNcHitTest(CPoint) { return Default(); }

    WNDPROC m_pfnSuper = nullptr; // the procedure of a subclassed window
    DECLARE_MESSAGE_MAP()

private:
    bool m_bTemporary = false; // made by FromHandle: does not own the window
    // There is a single slot, while handling can nest: a handler may send its own window another
    // message. Its later call of Default() relies on the outer message being back in place by
    // then.
    MSG m_lastMsg{};           // the message being handled, for Default()
    friend struct CWndAccess;
};

// Registers a window class of the framework's procedure (or returns the existing one's name).
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                            HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

// The context of a WM_PAINT: BeginPaint on construction, EndPaint on destruction.
class CPaintDC : public CDC
{
public:
    // pWnd is dereferenced without a test and must not be null, unlike in CClientDC: painting
    // needs an actual window.
    explicit CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd)
    {
        // One context serves both for drawing and for attribute queries. Members are initialized
        // before this body runs, so m_ps is already zeroed when BeginPaint fills it.
        m_hDC = m_hAttribDC = ::BeginPaint(m_hWnd, &m_ps);
    }
    ~CPaintDC() override
    {
        ::EndPaint(m_hWnd, &m_ps);
        // The base destructor runs after this body. With both handles cleared it finds no context
        // that it could take for its own, since EndPaint has just ended this one.
        m_hDC = m_hAttribDC = nullptr;
    }
    // Public so that a paint handler can read rcPaint and limit its drawing to the area that needs
    // it.
    PAINTSTRUCT m_ps{};

protected:
    // The handle is kept rather than the CWnd pointer, so the destructor does not depend on the
    // window object still existing.
    HWND m_hWnd;
};

// A context on a window's client area (CWindowDC: the whole window), released when destroyed.
class CClientDC : public CDC
{
public:
    // A null pWnd is allowed and asks for a context with a null window, which in Win32 covers the
    // whole screen.
    explicit CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
    {
        m_hDC = m_hAttribDC = ::GetDC(m_hWnd);
    }
    ~CClientDC() override
    {
        ::ReleaseDC(m_hWnd, m_hDC);
        // Cleared after the release, which still needs m_hDC, and before the base destructor,
        // which would otherwise see a context already given back.
        m_hDC = m_hAttribDC = nullptr;
    }

protected:
    HWND m_hWnd;
};

// Works like CClientDC except for the origin: in Win32, point 0, 0 is the corner of the whole
// window, frame and caption included, so client coordinates do not fit here.
class CWindowDC : public CDC
{
public:
    explicit CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
    {
        m_hDC = m_hAttribDC = ::GetWindowDC(m_hWnd);
    }
    ~CWindowDC() override
    {
        ::ReleaseDC(m_hWnd, m_hDC);
        // The order matters as in CClientDC: release first, then clear the handles for the base
        // destructor.
        m_hDC = m_hAttribDC = nullptr;
    }

protected:
    HWND m_hWnd;
};
