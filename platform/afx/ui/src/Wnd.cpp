/*
 * Ties window handles to CWnd objects and carries window messages to their handlers. A global map
 * under a lock holds the object attached to a handle; other handles get temporary objects kept per
 * thread. CreateEx leaves the object in a thread-local slot, and AfxWndProc attaches it when
 * WM_NCCREATE arrives. After that AfxWndProc looks the object up by handle, and WindowProc tries
 * OnWndMsg before the default processing. Notifications from a child go to the child's own object
 * first, then to the parent's map. WM_NCDESTROY detaches the object and calls PostNcDestroy last.
 */
#include "afx/AfxWin.h"

#include "WindowInternal.h"

#include "afx/AfxQt.h"
#include "afx/CommCtrl.h"
#include "afx/Controls.h"
#include "win/Thread.h"

#include <cstdio>
#include <iterator>
#include <strings.h>
#include <mutex>
#include <unordered_map>

// ======================= CWnd =======================

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

struct CWndAccess
{
    // A temporary object does not own its window, so the destructor neither destroys that window
    // nor removes a map entry.
    static void setTemporary(CWnd* w) { w->m_bTemporary = true; }
    // The message now being handled; Default() passes it on with its original parameters.
    static MSG& last(CWnd* w) { return w->m_lastMsg; }
};

namespace
{

// Guards the map, not the objects in it. It is not recursive, so no window call may be made while
// holding it: a handler run by that call would look up a handle and lock it again.
std::mutex g_mapLock;
std::unordered_map<HWND, CWnd*>& Permanent()
{
    static auto* map = new std::unordered_map<HWND, CWnd*>; // used until the last window goes
    return *map;
}

// The object whose CreateEx is running on this thread: WM_NCCREATE attaches it.
thread_local CWnd* t_creating = nullptr;
// The object whose DestroyWindow runs on this thread; its destructor clears it, so DestroyWindow
// knows that a window which deletes itself when it ends (PostNcDestroy) is gone.
thread_local CWnd* t_destroying = nullptr;

void AddPermanent(HWND hwnd, CWnd* wnd)
{
    std::lock_guard<std::mutex> guard(g_mapLock);
    Permanent()[hwnd] = wnd;
}

void RemovePermanent(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(g_mapLock);
    Permanent().erase(hwnd);
}

// A window with no object of its own gets a temporary one of its control's class, so callers
// may use it as that class (GetDlgItem on a combo box gives a CComboBox) as they would on Win32.
template <typename T> CWnd* Make()
{
    return new T;
}

// Pairs a window class name with the function that makes its wrapper object.
struct ControlClass
{
    const char* name;
    CWnd* (*make)();
};

// The position in this table is also the tag that FromHandle remembers for a temporary object. A
// class not listed gets a plain CWnd.
constexpr ControlClass kControlClasses[] = {
    {"BUTTON", &Make<CButton>},
    {"EDIT", &Make<CEdit>},
    {"STATIC", &Make<CStatic>},
    {"COMBOBOX", &Make<CComboBox>},
    {WC_COMBOBOXEX, &Make<CComboBoxEx>},
    {"LISTBOX", &Make<CListBox>},
    {"SCROLLBAR", &Make<CScrollBar>},
    {WC_TABCONTROL, &Make<CTabCtrl>},
    {WC_LISTVIEW, &Make<CListCtrl>},
    {WC_TREEVIEW, &Make<CTreeCtrl>},
    {PROGRESS_CLASS, &Make<CProgressCtrl>},
    {TRACKBAR_CLASS, &Make<CSliderCtrl>},
    {UPDOWN_CLASS, &Make<CSpinButtonCtrl>},
    {DATETIMEPICK_CLASS, &Make<CDateTimeCtrl>},
    {MONTHCAL_CLASS, &Make<CMonthCalCtrl>},
    {ANIMATE_CLASS, &Make<CAnimateCtrl>},
};

// The index of the window's control class in kControlClasses, or -1 for any other window.
int ControlClassOf(HWND hwnd)
{
    // Starts empty, so if no name is written nothing in the table matches and the answer is -1.
    char name[64] = {};
    ::GetClassName(hwnd, name, sizeof name);
    for (size_t i = 0; i < std::size(kControlClasses); ++i)
        if (strcasecmp(name, kControlClasses[i].name) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (t_destroying == this)
        t_destroying = nullptr;
    // The derived parts are already gone here, so messages sent by DestroyWindow reach CWnd's own
    // virtual methods, not the overrides. A class that needs its handlers at the end must destroy
    // the window earlier.
    if (m_hWnd && !m_bTemporary)
    {
        // Only the thread that owns a window can destroy it; on another thread the object just
        // lets go of the handle.
        if (::IsWindow(m_hWnd) && GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId())
            ::DestroyWindow(m_hWnd);
        // The handle is already null if WM_NCDESTROY came through AfxWndProc, which detaches the
        // object.
        if (m_hWnd)
            RemovePermanent(Detach());
    }
}

// Never makes an object: null means none is attached. Message dispatch uses this lookup, so
// reflection reaches attached objects and not temporary ones.
CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_mapLock);
    auto it = Permanent().find(hwnd);
    return it == Permanent().end() ? nullptr : it->second;
}

// Gives the attached object, else a temporary one of the calling thread. Callers should not keep a
// temporary: it can be pointed at another window or freed by a later call, and it goes when the
// thread ends.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd* w = FromHandlePermanent(hwnd))
        return w;
    // Kept per thread; a handle reused later by a window of the same class gets the same object
    // pointed at the new window, one of another class a new object.
    struct Slot
    {
        CWnd* wnd = nullptr;
        // A new slot also holds -1, the tag of a plain CWnd, so it is `wnd` that tells an empty
        // slot from a filled one.
        int controlClass = -1;
    };
    struct Temp
    {
        std::unordered_map<HWND, Slot> map;
        static void Free(CWnd* w)
        {
            // With the handle cleared first, the destructor has no window to act on.
            w->m_hWnd = nullptr;
            delete w;
        }
        ~Temp()
        {
            for (auto& [h, slot] : map)
                Free(slot.wnd);
        }
    };
    thread_local Temp temps;
    Slot& slot = temps.map[hwnd];
    const int controlClass = ControlClassOf(hwnd);
    // For example, a handle seen as an edit has tag 1. If it returns as a list box, tag 5, the
    // CEdit is freed and a CListBox takes the slot.
    if (slot.wnd && slot.controlClass != controlClass)
    {
        Temp::Free(slot.wnd);
        slot.wnd = nullptr;
    }
    if (!slot.wnd)
    {
        slot.wnd = controlClass >= 0 ? kControlClasses[controlClass].make() : new CWnd;
        slot.controlClass = controlClass;
        CWndAccess::setTemporary(slot.wnd);
    }
    // Set directly and not through Attach, which would put the temporary object in the permanent
    // map.
    slot.wnd->m_hWnd = hwnd;
    return slot.wnd;
}

// An object holds one handle at a time, so this refuses a null handle and an object that already
// has one.
BOOL CWnd::Attach(HWND hwnd)
{
    if (!hwnd || m_hWnd)
        return FALSE;
    m_hWnd = hwnd;
    AddPermanent(hwnd, this);
    return TRUE;
}

// Parts the object from its window without destroying the window; returns null when there was
// none.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h)
        RemovePermanent(h);
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    // Attached before the procedure is switched, so the first message to reach AfxWndProc already
    // finds the object.
    if (!Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc)));
    // A window already run by AfxWndProc keeps m_pfnSuper as it is. Storing AfxWndProc there would
    // make DefWindowProc lead back to itself without end.
    if (old != &CWnd::AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND h = pParent ? ::GetDlgItem(pParent->m_hWnd, int(nID)) : nullptr;
    return h && SubclassWindow(h);
}

HWND CWnd::UnsubclassWindow()
{
    // The old procedure goes back while m_hWnd is still set, as Detach clears it. A window that
    // had no other procedure stays with AfxWndProc and is then served by DefaultProc.
    if (m_pfnSuper)
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// Always adds WS_CHILD; a pop-up or top-level window has to be made with CreateEx.
BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns the rectangle into a position and size: left 10 and right 110 give x 10 and width 100.
    // The identifier travels in the menu parameter, which for a child window holds its ID.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam)
{
    // The object is left untouched here, without PostNcDestroy, because it still has its window.
    if (m_hWnd)
        return FALSE;
    AfxEnsureApplication();
    afxwin::RegisterStandardClasses();
    // Filled in member order, where height comes before width and y before x. PreCreateWindow may
    // change the values, and the window is made from what it leaves.
    CREATESTRUCT cs{lpParam, nullptr, nIDorHMenu,    hWndParent,     nHeight,       nWidth,
                    y,       x,       LONG(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
    // A refusal still runs PostNcDestroy, so an object that deletes itself there is gone when the
    // caller sees FALSE.
    if (!PreCreateWindow(cs))
    {
        PostNcDestroy();
        return FALSE;
    }
    // Checked after PreCreateWindow so that an override can name the class; otherwise a general
    // class with an arrow cursor and double clicks is used.
    if (!cs.lpszClass || !*cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    // Saved because creations can nest. Putting it back also empties the slot when creation failed
    // before WM_NCCREATE; otherwise a later window on this thread would be attached to this
    // object.
    CWnd* outer = t_creating;
    t_creating = this;
    HWND h =
        ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y,
                         cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    t_creating = outer;
    if (!h)
    {
        if (m_hWnd)
            Detach();
        PostNcDestroy();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    CWnd* const outer = t_destroying;
    t_destroying = this;
    BOOL ok = ::DestroyWindow(h);
    // Compares the pointer only and reads nothing of the object. A nested DestroyWindow puts the
    // slot back before it returns, so ending a child from a handler does not look like this
    // object's deletion.
    const bool deleted = t_destroying != this;
    t_destroying = outer;
    if (deleted)
        return ok; // deleted by its own PostNcDestroy: nothing of it may be touched
    // A window of another class procedure may not have said WM_NCDESTROY through us.
    if (ok && m_hWnd == h && !::IsWindow(h))
        Detach();
    return ok;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

// Runs with m_hWnd set, but early: before SubclassWindow switches the procedure, or during
// WM_NCCREATE before the widget is attached.
void CWnd::PreSubclassWindow() {}

// After WM_NCDESTROY this runs with the object already detached, so an override may delete the
// object. It also runs when creation fails.
void CWnd::PostNcDestroy() {}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// Offers the message to its own window first, then to each parent. Windows without an attached
// object are passed over, and hWndStop still gets its turn before the walk ends.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h))
    {
        if (CWnd* w = FromHandlePermanent(h); w && w->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateInput(LPMSG lpMsg)
{
    // Only key and mouse messages go to the dialog handling; both ranges include their end values.
    if ((lpMsg->message < WM_KEYFIRST || lpMsg->message > WM_KEYLAST) &&
        (lpMsg->message < WM_MOUSEFIRST || lpMsg->message > WM_MOUSELAST))
        return FALSE;
    return IsDialogMessage(lpMsg);
}

BOOL CWnd::IsDialogMessage(LPMSG lpMsg)
{
    return ::IsDialogMessage(m_hWnd, lpMsg);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// TRUE means handled, with the answer in *pResult when the caller gave one; FALSE sends the
// message to the default processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    if (message == WM_COMMAND)
    {
        // Commands and notifications never reach the map loop below, because they are matched by
        // code and identifier as well.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY)
    {
        // OnNotify reads the header without a check, so a null one is stopped here.
        if (!lParam || !OnNotify(wParam, lParam, &r))
            return FALSE;
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    UINT key = message;
    if (message == WM_DRAWITEM && lParam)
    {
        // An owner-drawn control may draw itself (reflection).
        HWND item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
        // CWnd's own OnChildNotify returns FALSE for drawing, measuring and colour messages, so a
        // control takes them only through its own version. Otherwise the search goes on in this
        // window's map.
        if (CWnd* child = FromHandlePermanent(item);
            child && child != this && child->OnChildNotify(message, wParam, lParam, &r))
        {
            if (pResult)
                *pResult = r;
            return TRUE;
        }
    }
    // Menu items have no control window to ask, so they go straight to the map.
    if (message == WM_MEASUREITEM && lParam &&
        reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlType != ODT_MENU)
    {
        // The message carries no window: the control is found by its identifier.
        HWND item = ::GetDlgItem(m_hWnd, int(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID));
        if (CWnd* child = item ? FromHandlePermanent(item) : nullptr;
            child && child != this && child->OnChildNotify(message, wParam, lParam, &r))
        {
            if (pResult)
                *pResult = r;
            return TRUE;
        }
    }
    // A null lParam means the window's own scroll bar, which has no control to reflect to.
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam)
    {
        // A scroll bar control may handle its own scrolling (reflection) before the parent.
        if (CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
            child && child != this && child->OnChildNotify(message, wParam, lParam, &r))
        {
            if (pResult)
                *pResult = r;
            return TRUE;
        }
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    {
        // The child may answer its own colours first (reflection), then the parent's map.
        if (CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
            child && child != this && child->OnChildNotify(message, wParam, lParam, &r))
        {
            if (pResult)
                *pResult = r;
            return TRUE;
        }
        // Only the lookup uses this shared key. For WM_CTLCOLOREDIT the entry for WM_CTLCOLOR is
        // found, but its handler still receives WM_CTLCOLOREDIT and can tell the kinds apart.
        key = WM_CTLCOLOR;
    }
    // Goes from the most derived class to its bases, so a derived entry comes first. An entry with
    // message 0 ends each table.
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    {
        for (const AFX_MSGMAP_ENTRY* e = map->pfnGetEntries(); e->nMessage; ++e)
        {
            if (e->nMessage != key)
                continue;
            // A handler that returns false leaves the message to later entries and base classes.
            if (e->pfn(this, message, wParam, lParam, &r))
            {
                if (pResult)
                    *pResult = r;
                return TRUE;
            }
        }
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window falls back to the procedure it had before.
    if (m_pfnSuper)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return afxwin::DefaultProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // For example, wParam 0x000103E9 is identifier 1001 with notification code 1. A menu command
    // carries no control handle and skips the reflection.
    const UINT id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    HWND ctrl = reinterpret_cast<HWND>(lParam);
    if (ctrl)
    {
        CWnd* child = FromHandlePermanent(ctrl);
        if (child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    return DispatchMapped(WM_COMMAND, UINT(code), id, wParam, lParam, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->hwndFrom)
    {
        CWnd* child = FromHandlePermanent(hdr->hwndFrom);
        if (child && child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
            return TRUE;
    }
    return DispatchMapped(WM_NOTIFY, hdr->code, UINT(hdr->idFrom), wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Adding WM_REFLECT_BASE keeps a control's entries for its own notifications apart from entries
// for those its children send. FALSE lets the parent handle the message.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
        case WM_COMMAND:
            return DispatchMapped(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, wParam, lParam,
                                  pResult);
        case WM_NOTIFY:
            return DispatchMapped(WM_REFLECT_BASE + WM_NOTIFY,
                                  reinterpret_cast<NMHDR*>(lParam)->code, 0, wParam, lParam,
                                  pResult);
        case WM_HSCROLL:
        case WM_VSCROLL:
            return DispatchMapped(WM_REFLECT_BASE + message, 0, 0, wParam, lParam, pResult);
        default:
            return FALSE;
    }
}

// Meaningful only inside a handler, as AfxWndProc sets m_lastMsg for the length of each message.
LRESULT CWnd::Default()
{
    const MSG& m = m_lastMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        ::SendMessage(h, message, wParam, lParam);
        // FromHandle supplies a temporary object for a child without its own, so the walk can go
        // below it too.
        if (bDeep)
            FromHandle(h)->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetStyle();
    // A bit in both masks ends up set, since adding comes last: style 5, remove 1, add 2 gives 6.
    // FALSE means the style was already as asked.
    DWORD next = (style & ~dwRemove) | dwAdd;
    if (next == style)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_STYLE, LONG(next));
    // Controls that keep their look in a widget (an edit's alignment) follow the new style.
    ::SendMessage(m_hWnd, WM_STYLECHANGED, WPARAM(GWL_STYLE), 0);
    // The fixed flags keep size, position and stacking, so only the effect asked for in nFlags
    // remains, such as a frame change.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

// Works like ModifyStyle but does not itself send WM_STYLECHANGED.
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetExStyle();
    DWORD next = (style & ~dwRemove) | dwAdd;
    if (next == style)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, LONG(next));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::GetWindowText(CString& rString) const
{
    int n = GetWindowTextLength();
    // One byte more than the text, for the terminator: "abc" needs four. The copy below stops at
    // the terminator, so a shorter answer leaves no padding in the string.
    std::string buf(size_t(n) + 1, '\0');
    GetWindowText(buf.data(), n + 1);
    rString = buf.c_str();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    // Emptied before the check, so a missing control gives an empty string and 0.
    rString = "";
    if (!h)
        return 0;
    FromHandle(h)->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr),
                  bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // The special values are markers cast to pointers, not objects, so they must be compared
    // before m_hWnd is read. Null means the top of the order.
    HWND after = pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_TOPMOST)     ? HWND_TOPMOST
                 : pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_NOTOPMOST) ? HWND_NOTOPMOST
                 : pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_BOTTOM)    ? HWND_BOTTOM
                 : pWndInsertAfter ? pWndInsertAfter->m_hWnd
                                   : HWND_TOP;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

// Treats the rectangle as two points, left/top and right/bottom, and converts each in place.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    CRect me, area;
    GetWindowRect(&me);
    HWND owner = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    // A child is placed in its parent's client coordinates, so the client rectangle is used; other
    // windows are placed on the screen.
    if (owner && (GetStyle() & WS_CHILD))
        ::GetClientRect(owner, &area);
    else if (owner)
        ::GetWindowRect(owner, &area);
    else
        area = CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    // An area from 100 to 500 and a window 200 wide give 100 + (400 - 200) / 2 = 200. A window
    // wider than the area starts left of it, as nothing limits the result.
    int x = area.left + (area.Width() - me.Width()) / 2;
    int y = area.top + (area.Height() - me.Height()) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd;
    // Stops at the first window without WS_CHILD, even if that one has an owner. The object
    // returned may be a temporary one.
    while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) && ::GetParent(h))
        h = ::GetParent(h);
    return FromHandle(h);
}

int CWnd::ReleaseDC(CDC* pDC)
{
    if (!pDC)
        return 0;
    return ::ReleaseDC(m_hWnd, pDC->m_hDC);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}

LRESULT CALLBACK CWnd::AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (message == WM_NCCREATE)
    {
        if (!wnd && t_creating && !t_creating->m_hWnd)
        {
            wnd = t_creating;
            // Cleared before any handler runs, so a window made from within one is not taken for
            // this object's.
            t_creating = nullptr;
            wnd->Attach(hwnd);
            wnd->PreSubclassWindow();
        }
        // Done for windows without an object too, and before WindowProc sees WM_NCCREATE.
        afxwin::AttachWidget(hwnd, reinterpret_cast<LPCREATESTRUCT>(lParam));
    }
    // Its lParam points to a function to run, so it bypasses the object's handlers and leaves
    // m_lastMsg alone.
    if (message == afxwin::WM_AFX_INVOKE)
    {
        LRESULT r = 0;
        afxwin::DefaultUi(hwnd, message, wParam, lParam, &r);
        return r;
    }
    LRESULT result = 0;
    if (wnd)
    {
        // Messages nest: a handler may send another to the same window, and its own message must
        // be back in place for Default() afterwards.
        MSG saved = CWndAccess::last(wnd);
        CWndAccess::last(wnd) = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
        result = wnd->WindowProc(message, wParam, lParam);
        // The handler may have deleted or detached the object, so the map is asked before the
        // object is touched.
        if (FromHandlePermanent(hwnd) == wnd)
            CWndAccess::last(wnd) = saved;
    }
    else
        result = afxwin::DefaultProc(hwnd, message, wParam, lParam);

    // An answer of -1 refuses the window, so it is not shown. Showing it after the handler lets
    // children made in WM_CREATE be there first.
    if (message == WM_CREATE && result != -1)
        afxwin::ShowAfterCreate(hwnd);
    if (message == WM_NCDESTROY)
    {
        // Dropped only after WindowProc, so handlers of WM_NCDESTROY still have the widget.
        afxwin::DetachWidget(hwnd);
        // The end of a thread's main window ends the thread's message loop.
        if (CWinThread* thread = AfxGetThread(); thread && wnd && thread->m_pMainWnd == wnd)
        {
            thread->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        if (wnd && wnd->m_hWnd == hwnd)
        {
            // The object is made free for another window before PostNcDestroy, which may delete
            // it; nothing may use `wnd` after that call.
            wnd->Detach();
            wnd->m_pfnSuper = nullptr;
            wnd->PostNcDestroy();
        }
    }
    return result;
}

// The returned name sits in a buffer of the calling thread and is overwritten by that thread's
// next call, so it must be used or copied before then.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // One name per combination, as the framework has always done.
    thread_local char name[96];
    // Equal arguments give equal names: style 8 with null handles is always "Afx:8:0:0:0". The
    // longest name takes 63 characters, which fits the buffer.
    std::snprintf(name, sizeof name, "Afx:%x:%lx:%lx:%lx", nClassStyle,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hCursor)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hbrBackground)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hIcon)));
    WNDCLASSEX wc{};
    // A combination registered before is reused, so repeated calls do not register it again.
    if (!GetClassInfoEx(nullptr, name, &wc))
    {
        wc.cbSize = sizeof wc;
        wc.style = nClassStyle;
        wc.lpfnWndProc = &CWnd::AfxWndProc;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = name;
        RegisterClassEx(&wc);
    }
    return name;
}
