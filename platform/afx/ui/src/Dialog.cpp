/*
 * Builds dialogs from registered templates and runs them, modal or modeless. Registrars store
 * template addresses by id; Create and DoModal look them up, and CreateFromTemplate makes the
 * window, font and controls and sends WM_INITDIALOG. DoModal then disables the owner and either
 * takes the answer of an installed hook or blocks in a Qt event loop, which EndDialog stops after
 * recording the result. Keys arrive through IsDialogMessage or the dialog's own WM_KEYDOWN, and
 * both turn Enter and Escape into WM_COMMAND.
 */
#include "afx/AfxWin.h"

#include "afx/AfxQt.h"
#include "afx/PropertySheet.h"
#include "afx/WinApp.h"
#include "WindowInternal.h"

#include <QEventLoop>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace
{

std::mutex g_lock;
// Built on first use, so registrars that run during static initialisation can fill it whatever
// their order. Take g_lock before touching it.
std::map<UINT, const AFX_DLGTEMPLATE*>& Templates()
{
    static std::map<UINT, const AFX_DLGTEMPLATE*> map;
    return map;
}

std::function<INT_PTR(CWnd&)>& ModalHook()
{
    static std::function<INT_PTR(CWnd&)> hook;
    return hook;
}

// Holds the running loops, innermost last. They live on the stack frames of RunModalLoop, which
// removes each one before it goes.
std::vector<QEventLoop*>& ModalLoops()
{
    static std::vector<QEventLoop*> loops;
    return loops;
}

void RegisterDialogClass()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       WNDCLASSEX wc{};
                       wc.cbSize = sizeof wc;
                       wc.style = CS_DBLCLKS | CS_SAVEBITS;
                       wc.lpfnWndProc = &CWnd::AfxWndProc;
                       wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
                       // A system colour used as a class brush is passed as its index plus one, so
                       // that index 0 differs from a null brush.
                       wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
                       wc.lpszClassName = WC_DIALOG;
                       RegisterClassEx(&wc);
                   });
}

HWND FirstTabStop(HWND dialog)
{
    for (HWND h = ::GetWindow(dialog, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        DWORD s = DWORD(::GetWindowLong(h, GWL_STYLE));
        // Tests the control's own WS_VISIBLE bit rather than its actual visibility, because the
        // dialog is still hidden when CreateFromTemplate asks.
        if ((s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED))
            return h;
    }
    return nullptr;
}

// Moves the focus to the next (or previous) enabled tab stop after the focused control; forward
// past the last one it wraps to the first.
void MoveTabStop(HWND dialog, bool back)
{
    HWND focus = ::GetFocus();
    const UINT step = back ? GW_HWNDPREV : GW_HWNDNEXT;
    // With the focus outside the dialog there is no starting point: forward then goes to the first
    // tab stop, and backward leaves the focus alone.
    HWND next = focus && ::IsChild(dialog, focus) ? ::GetWindow(focus, step) : nullptr;
    for (; next; next = ::GetWindow(next, step))
        if ((::GetWindowLong(next, GWL_STYLE) & (WS_TABSTOP | WS_DISABLED)) == WS_TABSTOP)
            break;
    if (next)
        ::SetFocus(next);
    else if (!back)
        ::SetFocus(FirstTabStop(dialog));
}

bool IsDialogWindow(HWND hwnd)
{
    // A longer class name is cut to 15 characters, which still cannot equal WC_DIALOG.
    char name[16];
    return ::GetClassName(hwnd, name, sizeof name) && std::strcmp(name, WC_DIALOG) == 0;
}

// A property sheet takes the keys of its pages as a dialog would: Escape is its Cancel.
bool IsPropertySheet(HWND hwnd)
{
    return dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(hwnd)) != nullptr;
}

// A dialog made a child of another dialog (a page, a panel) leaves its keys to the outer one.
HWND OuterDialog(HWND dialog)
{
    // Climbs only while the parent is itself a dialog or a sheet. A page inside a sheet yields the
    // sheet; a child dialog in an ordinary window yields itself.
    while (::GetWindowLong(dialog, GWL_STYLE) & WS_CHILD)
    {
        HWND parent = ::GetParent(dialog);
        if (!parent || !(IsDialogWindow(parent) || IsPropertySheet(parent)))
            break;
        dialog = parent;
    }
    return dialog;
}

// Tab, Enter and Escape of a dialog.
void DialogKey(HWND dialog, WPARAM vk)
{
    if (vk == VK_TAB)
    {
        MoveTabStop(dialog, ::GetKeyState(VK_SHIFT) < 0);
        return;
    }
    // The command is sent even if the dialog has no Cancel button; lParam is then null.
    if (vk == VK_ESCAPE)
    {
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
        return;
    }
    // Enter: the push button that has the focus, else the default button.
    HWND focus = ::GetFocus();
    // The control's WM_GETDLGCODE answer tells whether it is a push button. An edit box, for one,
    // falls through to the default button.
    if (focus && ::IsChild(dialog, focus) &&
        (::SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    {
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(focus), BN_CLICKED),
                      reinterpret_cast<LPARAM>(focus));
        return;
    }
    const LRESULT def = ::SendMessage(dialog, DM_GETDEFID, 0, 0);
    // The low word holds an id only when the high word is DC_HASDEFID; otherwise IDOK stands in.
    const UINT id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    HWND ctrl = ::GetDlgItem(dialog, int(id));
    // A disabled default button swallows Enter, but an id without a control is still sent as a
    // command.
    if (!ctrl || ::IsWindowEnabled(ctrl))
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      reinterpret_cast<LPARAM>(ctrl));
}

} // namespace

AFX_DLGTEMPLATE_REGISTRAR::AFX_DLGTEMPLATE_REGISTRAR(const AFX_DLGTEMPLATE& tmpl)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Only the address is kept, so the template must outlive every lookup. A later registration
    // under the same id replaces the earlier one.
    Templates()[tmpl.nID] = &tmpl;
}

const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT nID)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Templates().find(nID);
    return it == Templates().end() ? nullptr : it->second;
}

void AfxSetModalHook(std::function<INT_PTR(CWnd&)> hook)
{
    ModalHook() = std::move(hook);
}

// Returns false and leaves result alone when no hook is set, which tells DoModal to run a real
// loop.
bool afxwin::RunModalHook(CWnd& window, INT_PTR& result)
{
    if (!ModalHook())
        return false;
    result = ModalHook()(window);
    return true;
}

void afxwin::RunModalLoop(void*& loopSlot, int& result)
{
    const CModalCursor cursor; // a dialog opened under a wait cursor takes the mouse as ever
    QEventLoop loop;
    // Published before exec so that EndDialog can reach the loop from inside it, and cleared
    // afterwards because the loop is a local.
    loopSlot = &loop;
    ModalLoops().push_back(&loop);
    result = loop.exec();
    ModalLoops().erase(std::find(ModalLoops().begin(), ModalLoops().end(), &loop));
    loopSlot = nullptr;
}

// Each exit call only asks its loop to stop; nested loops then return from the innermost outwards.
// A DoModal whose dialog was not ended takes IDCANCEL as its result.
void AfxEndModalLoops()
{
    for (QEventLoop* loop : ModalLoops())
        loop->exit(IDCANCEL);
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOKCommand)
ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
    // The window goes before the font, which its controls still use.
    if (m_hWnd)
        DestroyWindow();
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    const AFX_DLGTEMPLATE* tmpl = AfxFindDialogTemplate(nIDTemplate);
    return tmpl && CreateFromTemplate(*tmpl, pParentWnd ? pParentWnd : m_pParentWnd);
}

BOOL CDialog::CreateIndirect(const AFX_DLGTEMPLATE& tmpl, CWnd* pParentWnd)
{
    return CreateFromTemplate(tmpl, pParentWnd ? pParentWnd : m_pParentWnd);
}

BOOL CDialog::CreateFromTemplate(const AFX_DLGTEMPLATE& tmpl, CWnd* pParentWnd)
{
    AfxEnsureApplication();
    RegisterDialogClass();
    afxwin::RegisterStandardClasses();
    m_bEnded = false;
    const DWORD style = tmpl.dwStyle;
    HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // Created without WS_VISIBLE so that controls, centring and WM_INITDIALOG are finished before
    // anything shows.
    if (!CWnd::CreateEx(tmpl.dwExStyle, WC_DIALOG, tmpl.lpszCaption, style & ~WS_VISIBLE, 0, 0,
                        tmpl.cx, tmpl.cy, parent, nullptr))
        return FALSE;
    const int points = tmpl.nPointSize ? tmpl.nPointSize : 8;
    // A font may remain from an earlier creation with the same object.
    if (m_hFont)
        ::DeleteObject(m_hFont);
    // Converts points to pixels at 96 dpi, rounding to nearest: 8 points give (768 + 36) / 72 =
    // 11, passed as -11 for character height.
    m_hFont =
        ::CreateFontA(-((points * 96 + 36) / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0,
                      0, 0, FF_SWISS, tmpl.lpszFace ? tmpl.lpszFace : "MS Sans Serif");
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    for (const AFX_DLGITEM& item : tmpl.items)
    {
        HWND h = ::CreateWindowEx(
            item.dwExStyle, item.lpszClass, item.lpszText, item.dwStyle | WS_CHILD | WS_VISIBLE,
            item.x, item.y, item.cx, item.cy, m_hWnd,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.nID)), nullptr, nullptr);
        if (h)
            ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    }
    if ((style & DS_CENTER) || !(style & WS_CHILD))
        CenterWindow(pParentWnd);
    // Nonzero means the handler left the focus to the dialog; zero means it has placed the focus
    // itself.
    if (::SendMessage(m_hWnd, WM_INITDIALOG, 0, 0))
        if (HWND first = FirstTabStop(m_hWnd))
            ::SetFocus(first);
    // The WM_INITDIALOG handler may already have ended the dialog or destroyed its window.
    if ((style & WS_VISIBLE) && m_hWnd && !m_bEnded)
        ShowWindow(SW_SHOW);
    return m_hWnd != nullptr;
}

INT_PTR CDialog::DoModal()
{
    const AFX_DLGTEMPLATE* tmpl = AfxFindDialogTemplate(m_nIDTemplate);
    if (!tmpl)
        return -1;
    // A copy, since the registered template is shared. Dropping WS_CHILD lets a template made for
    // a child run as a popup, and dropping WS_VISIBLE leaves the showing to the code below.
    AFX_DLGTEMPLATE hidden = *tmpl;
    hidden.dwStyle &= ~(WS_VISIBLE | WS_CHILD);
    hidden.dwStyle |= WS_POPUP;
    // Set before creation because OnInitDialog may already call EndDialog, which depends on it.
    m_bModal = true;
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : nullptr;
    if (!CreateFromTemplate(hidden, owner))
    {
        m_bModal = false;
        return -1;
    }
    // Only an owner that was enabled is disabled and later enabled again, so a nested dialog
    // cannot wake a window that an outer one has blocked.
    const bool disableOwner = owner && owner->m_hWnd && owner->IsWindowEnabled();
    if (disableOwner)
        owner->EnableWindow(FALSE);
    if (!m_bEnded)
        ShowWindow(SW_SHOW);
    INT_PTR hooked = 0;
    // The hook may call EndDialog itself; the second test then keeps that result instead of the
    // hook's return value.
    if (!m_bEnded && afxwin::RunModalHook(*this, hooked) && !m_bEnded)
        EndDialog(int(hooked));
    if (!m_bEnded)
    {
        int code = 0;
        afxwin::RunModalLoop(m_pLoop, code);
        if (!m_bEnded)
            m_nResult = code; // ended from outside (the program is quitting)
    }
    // The owner is enabled before the dialog is destroyed, so that activation can return to it
    // rather than to another window.
    if (disableOwner && owner->m_hWnd)
        owner->EnableWindow(TRUE);
    if (m_hWnd)
        DestroyWindow();
    m_bModal = false;
    return m_nResult;
}

// Hides the window without destroying it. DoModal destroys a modal one after its loop; a modeless
// one stays until its user destroys it. During initialisation or a hook m_pLoop is null, and
// m_bEnded alone stops DoModal from starting a loop.
void CDialog::EndDialog(int nResult)
{
    m_nResult = nResult;
    m_bEnded = true;
    if (m_bModal)
    {
        if (m_hWnd)
            ShowWindow(SW_HIDE);
        if (m_pLoop)
            static_cast<QEventLoop*>(m_pLoop)->exit(nResult);
    }
    else if (m_hWnd)
        ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // If a field is refused the dialog stays open, with the focus set by Fail.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::NextDlgCtrl() const
{
    MoveTabStop(m_hWnd, false);
}

void CDialog::PrevDlgCtrl() const
{
    MoveTabStop(m_hWnd, true);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    return PreTranslateInput(pMsg);
}

// TRUE means the message has been dealt with, including its dispatch, so the caller must not
// dispatch it again.
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg)
{
    if (!hDlg || !lpMsg || !lpMsg->hwnd || (lpMsg->hwnd != hDlg && !::IsChild(hDlg, lpMsg->hwnd)))
        return FALSE;
    const WPARAM vk = lpMsg->wParam;
    if (lpMsg->message == WM_KEYDOWN && (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE))
    {
        const LRESULT code =
            ::SendMessage(lpMsg->hwnd, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(lpMsg));
        // The focused control may claim the key: DLGC_WANTMESSAGE keeps any of the three,
        // DLGC_WANTTAB just Tab. A claimed key is dispatched normally.
        if (!(code & DLGC_WANTMESSAGE) && !(vk == VK_TAB && (code & DLGC_WANTTAB)))
        {
            DialogKey(OuterDialog(hDlg), vk);
            return TRUE;
        }
    }
    ::TranslateMessage(lpMsg);
    ::DispatchMessage(lpMsg);
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl)
        ::SetFocus(pWndCtrl->m_hWnd);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
        case WM_INITDIALOG:
            *pResult = OnInitDialog();
            return TRUE;
        case WM_CLOSE:
            // A handler in the message map comes first; otherwise closing becomes Cancel, so it
            // takes the same path as the button.
            if (CWnd::OnWndMsg(message, wParam, lParam, pResult))
                return TRUE;
            ::SendMessage(m_hWnd, WM_COMMAND, IDCANCEL, 0);
            *pResult = 0;
            return TRUE;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE)
            {
                const UINT id = wParam == VK_RETURN ? m_nDefID : IDCANCEL;
                HWND ctrl = ::GetDlgItem(m_hWnd, int(id));
                if (id == IDCANCEL || !ctrl || ::IsWindowEnabled(ctrl))
                    ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                  reinterpret_cast<LPARAM>(ctrl));
                *pResult = 0;
                return TRUE;
            }
            if (wParam == VK_TAB)
            {
                if (::GetKeyState(VK_SHIFT) < 0)
                    PrevDlgCtrl();
                else
                    NextDlgCtrl();
                *pResult = 0;
                return TRUE;
            }
            break;
        case DM_GETDEFID:
            *pResult = MAKELONG(m_nDefID, DC_HASDEFID);
            return TRUE;
        case DM_SETDEFID:
            m_nDefID = UINT(wParam);
            *pResult = TRUE;
            return TRUE;
        default:
            break;
    }
    if (CWnd::OnWndMsg(message, wParam, lParam, pResult))
        return TRUE;
    // A command the dialog leaves (not a control's notice, not a system command) has its last
    // chance with the application, as the framework's Help command does.
    constexpr UINT kFirstSystemCommand = 0xF000;
    // BN_CLICKED is also 0, so a zero high word alone would let button clicks through; the null
    // lParam rules out those that name their control.
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && LOWORD(wParam) < kFirstSystemCommand &&
        lParam == 0)
        if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(LOWORD(wParam), 0, nullptr, nullptr))
        {
            *pResult = 0;
            return TRUE;
        }
    return FALSE;
}
