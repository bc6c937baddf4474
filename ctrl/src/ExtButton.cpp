/*
 * A button window handles input, timing and notification, and leaves drawing to a replaceable face
 * object. Mouse and key messages meet in HandleInput, whose handlers change state bits on the
 * face, redraw and then report through Notify. One of the public Create functions must supply the
 * face first; without it input goes to the base class and nothing is drawn. Destroy ends the
 * window, the face and the event callback together.
 */
#include "ctrl/ExtButton.h"

#include "ctrl/ColorButtonFace.h"
#include "ctrl/CtrlMessages.h"
#include "ctrl/ImageButtonFace.h"
#include "ctrl/TextButtonFace.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CExtButton, CGenericWnd)
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_PAINT()
ON_WM_ENABLE()
ON_WM_CREATE()
ON_WM_KILLFOCUS()
ON_WM_SETFOCUS()
ON_WM_SETCURSOR()
ON_WM_TIMER()
END_MESSAGE_MAP()

CExtButton::CExtButton() = default;

CExtButton::~CExtButton()
{
    Destroy();
}

// Takes ownership of face: it is kept even when the window cannot be created, and Destroy frees it
// later. Callers run Destroy beforehand so that an earlier face is not lost.
BOOL CExtButton::CreateWithFace(long style, long flags, CButtonFace* face, CString text,
                                HICON hCursor, CWnd* pParent, CWnd* pNotify, BOOL image)
{
    if (!(flags & (EBS_LEFT | EBS_RIGHT | EBS_CENTER)))
        flags |= EBS_CENTER;
    face->SetStyle(flags);
    // Set before the window is created, because OnCreate runs inside Create and its call to
    // OnEnable needs the face.
    m_pFace = face;
    m_pNotify = pNotify ? pNotify : pParent;
    m_hCursor = hCursor;
    const BOOL created = CGenericWnd::Create(text, "EXTBUTTON", DWORD(style) | WS_CHILD, 0,
                                             GetSysColor(COLOR_ACTIVEBORDER), nullptr, pParent);
    m_ToolTip.Create(this, image);
    return created;
}

BOOL CExtButton::CreateImageButton(long style, long flags, CImage* pSkin, tagBTNSKININFO* pCell,
                                   CString text, tagFONTSTRUCT* pFont, DWORD normalText,
                                   DWORD hoverText, HICON hCursor, CWnd* pParent, CWnd* pNotify)
{
    Destroy();
    if (!pParent)
        return FALSE;
    const tagBTNSKININFO cell = pCell ? *pCell : tagBTNSKININFO{};
    auto* face = new CImageButtonFace(this, pSkin, cell, (flags & EBS_IMAGETEXT) ? pFont : nullptr,
                                      normalText, hoverText);
    return CreateWithFace(style, flags, face, text, hCursor, pParent, pNotify, TRUE);
}

BOOL CExtButton::CreateColorButton(long style, long flags, DWORD face, DWORD text, DWORD activeText,
                                   CString caption, tagFONTSTRUCT* pFont, HICON hCursor,
                                   CWnd* pParent, CWnd* pNotify)
{
    Destroy();
    // Destroy has already run, so a refused call still leaves the button without its former window
    // and face.
    if (!pParent || !pFont)
        return FALSE;
    return CreateWithFace(style, flags, new CColorButtonFace(this, face, text, activeText, pFont),
                          caption, hCursor, pParent, pNotify, FALSE);
}

BOOL CExtButton::CreateTextButton(long style, long flags, DWORD face, DWORD text, DWORD activeText,
                                  CString caption, tagFONTSTRUCT* pFont, HICON hCursor,
                                  CWnd* pParent, CWnd* pNotify)
{
    Destroy();
    if (!pParent || !pFont)
        return FALSE;
    return CreateWithFace(style, flags, new CTextButtonFace(this, face, text, activeText, pFont),
                          caption, hCursor, pParent, pNotify, FALSE);
}

void CExtButton::Destroy()
{
    // The window goes first: its destruction can still deliver messages such as WM_KILLFOCUS,
    // whose handler uses the face.
    CGenericWnd::Destroy();
    if (m_pFace)
    {
        m_pFace->ReleaseResources();
        delete m_pFace;
        m_pFace = nullptr;
    }
    // The callback does not survive a new Create, so SetEventFunction must be called again after
    // it.
    m_pfnEvent = nullptr;
    m_nEventId = 0;
    m_pEventData = nullptr;
}

int CExtButton::GetCheck() const
{
    return int(State() & EBST_CHECKED);
}

void CExtButton::SetCheck(int check)
{
    // Any nonzero check counts as set, and asking for the current state does nothing. The owner is
    // not notified of a change made here.
    if (!m_pFace || (check != 0) == ((State() & EBST_CHECKED) != 0))
        return;
    // ModifyState takes the bits to remove first, then the bits to add. A checked button is also
    // kept pressed.
    if (check)
        m_pFace->ModifyState(0, EBST_PRESSED | EBST_CHECKED);
    else
        m_pFace->ModifyState(EBST_PRESSED | EBST_CHECKED, 0);
    RedrawNow();
}

BOOL CExtButton::ChangeSkin(tagBTNSKININFO* pCell)
{
    // The IsImage test is what makes the cast below valid, since the face may be one of the other
    // kinds.
    if (!m_pFace || !m_pFace->IsImage() || !pCell)
        return FALSE;
    static_cast<CImageButtonFace*>(m_pFace)->SetCell(*pCell);
    RedrawNow();
    return TRUE;
}

BOOL CExtButton::Resize()
{
    if (!m_hWnd || !m_pFace)
        return FALSE;
    m_pFace->FitWindow();
    return TRUE;
}

void CExtButton::SetWindowText(const char* text)
{
    if (!m_hWnd)
        return;
    CWnd::SetWindowText(text);
    RedrawNow();
}

BOOL CExtButton::SetTextMargins(long margin)
{
    if (!m_pFace)
        return FALSE;
    m_pFace->SetTextMargin(margin);
    if (m_hWnd)
        RedrawNow();
    return TRUE;
}

long CExtButton::GetTextMargins() const
{
    return m_pFace ? m_pFace->GetTextMargin() : 0;
}

BOOL CExtButton::ModifyButtonStyle(long remove, long add)
{
    if (!m_pFace)
        return FALSE;
    // Bits are removed before others are added, so a bit given in both arguments ends up set.
    m_pFace->SetStyle((m_pFace->GetStyle() & ~remove) | add);
    if (m_hWnd)
        RedrawNow();
    return TRUE;
}

BOOL CExtButton::SetEventFunction(EXTBUTTON_EVENTFUNC fn, long id, void* data)
{
    // Notify uses the callback only when both fn and data are set, so a null data pointer is
    // refused here.
    if (!m_hWnd || !fn || !data)
        return FALSE;
    m_pfnEvent = fn;
    m_nEventId = id ? id : long(reinterpret_cast<intptr_t>(m_hWnd));
    m_pEventData = data;
    return TRUE;
}

BOOL CExtButton::SetToolTip(const CString& text)
{
    if (text.IsEmpty())
        return FALSE;
    m_ToolTip.Create(this, FALSE);
    // The earlier tool is removed before the new one is added, so a repeated call replaces the
    // text.
    m_ToolTip.RemoveTool(this, nullptr);
    m_ToolTip.SetColorBk(0xC8FFFF, 0xB6E7FF, 0x64CFFF);
    m_ToolTip.SetEffectBk(2, 0);
    const DWORD sizes[] = {4, 4, 5, 5, 5, 5};
    for (DWORD i = 0; i < 6; ++i)
        m_ToolTip.SetSize(i, sizes[i]);
    m_ToolTip.SetDirection(17);
    m_ToolTip.SetTransparency(15);
    CRect rc;
    GetClientRect(&rc);
    CString tag;
    tag.Format("<font face = \"%s\" size = \"13\">", "Tahoma");
    m_ToolTip.AddTool(this, tag + text + "</font>", &rc, 0);
    return TRUE;
}

// A complete callback takes precedence over the notification window. SendMessage waits, so the
// receiver has finished before the input handler goes on. Code 1 is a click; code 2 is a press,
// sent again for each repeat tick.
void CExtButton::Notify(long code)
{
    if (m_pfnEvent && m_pEventData)
        m_pfnEvent(m_nEventId, code, m_pEventData);
    else if (m_pNotify && m_pNotify->m_hWnd)
        ::SendMessage(m_pNotify->m_hWnd, WM_CTRL_EXTBUTTON, WPARAM(code),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

void CExtButton::OnClick()
{
    Notify(1);
}

void CExtButton::OnDown()
{
    Notify(2);
}

// Draws directly instead of waiting for WM_PAINT, so the new look is on screen before a following
// notification runs the owner's code.
void CExtButton::RedrawNow()
{
    if (!m_hWnd || !m_pFace)
        return;
    CClientDC dc(this);
    m_pFace->Draw(&dc);
}

BOOL CExtButton::PreTranslateMessage(MSG* pMsg)
{
    m_ToolTip.RelayEvent(pMsg);
    // The framework also offers messages meant for child windows, hence the handle test. Returning
    // TRUE stops dispatch, so WindowProc does not handle the same input a second time.
    if (pMsg->hwnd == m_hWnd && HandleInput(*pMsg))
        return TRUE;
    return CGenericWnd::PreTranslateMessage(pMsg);
}

// Input reaches a window either through the message loop's pre-translation or, as the window
// layer delivers mouse and keys, straight to the window procedure: both take the same path.
LRESULT CExtButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
        (message >= WM_KEYFIRST && message <= WM_KEYLAST))
    {
        MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
        m_ToolTip.RelayEvent(&msg);
        if (HandleInput(msg))
            return 0;
    }
    return CGenericWnd::WindowProc(message, wParam, lParam);
}

BOOL CExtButton::HandleInput(const MSG& msg)
{
    if (!m_pFace)
        return FALSE;
    switch (msg.message)
    {
        case WM_MOUSEMOVE:
            // The words are unsigned, so an x of -1 arrives as 65535. That still lies outside the
            // client rectangle, which is all MouseMove tests.
            MouseMove(CPoint(LOWORD(msg.lParam), HIWORD(msg.lParam)));
            return TRUE;
        case WM_LBUTTONDOWN:
            LButtonDown();
            return TRUE;
        case WM_LBUTTONUP:
            LButtonUp();
            return TRUE;
        case WM_KEYDOWN:
            KeyDown(UINT(msg.wParam));
            return TRUE;
        case WM_KEYUP:
            return KeyUp(UINT(msg.wParam));
        default:
            return FALSE;
    }
}

// Mouse capture doubles as hover tracking. The first move takes the capture, so later moves arrive
// even from outside the window and show when the pointer has left. While another window holds the
// capture, moves are ignored.
void CExtButton::MouseMove(CPoint pt)
{
    if (Style() & EBS_NOHOVER)
        return;
    const HWND capture = ::GetCapture();
    if (!capture)
    {
        m_pFace->ModifyState(0, EBST_HOVER);
        Invalidate(FALSE);
        SetCapture();
        return;
    }
    if (capture != m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    if (rc.PtInRect(pt))
        return;
    ::ReleaseCapture();
    // A checked button keeps its pressed look when the pointer leaves. Otherwise the press is
    // dropped as well, so LButtonUp finds no EBST_PRESSED and sends no click.
    if (State() & EBST_CHECKED)
        m_pFace->ModifyState(EBST_HOVER, 0);
    else
    {
        m_pFace->ModifyState(EBST_HOVER | EBST_PRESSED, 0);
        if (Style() & EBS_REPEAT)
            KillTimer(kRepeatTimer);
    }
    Invalidate(FALSE);
}

void CExtButton::LButtonDown()
{
    m_pFace->ModifyState(0, EBST_PRESSED);
    const long style = Style();
    // Repeating needs both style bits. m_dwRepeat restarts from the full first delay, so
    // acceleration in an earlier press has no effect on this one.
    if ((style & EBS_PUSH) && (style & EBS_REPEAT))
    {
        m_dwRepeat = m_dwKeepDownDelay;
        SetTimer(kRepeatTimer, m_dwKeepDownDelay, nullptr);
    }
    RedrawNow();
    OnDown();
}

void CExtButton::LButtonUp()
{
    // A release counts only if the press is still in force; leaving the button or disabling it may
    // have cancelled it.
    if (!(State() & EBST_PRESSED))
        return;
    ::ReleaseCapture();
    if (Style() & EBS_TOGGLE)
    {
        // An unchecked toggle gains EBST_CHECKED and keeps the EBST_PRESSED set by LButtonDown, so
        // it stays down. The next click finds it checked and clears both.
        if (State() & EBST_CHECKED)
            m_pFace->ModifyState(EBST_HOVER | EBST_PRESSED | EBST_CHECKED, 0);
        else
            m_pFace->ModifyState(EBST_HOVER, EBST_CHECKED);
    }
    else
        m_pFace->ModifyState(EBST_HOVER | EBST_PRESSED, 0);
    if (Style() & EBS_REPEAT)
        KillTimer(kRepeatTimer);
    RedrawNow();
    OnClick();
}

// Enter clicks at once on key down. Space only presses here, and the click follows in KeyUp.
void CExtButton::KeyDown(UINT key)
{
    if (key == VK_RETURN)
    {
        OnClick();
        return;
    }
    if (key != VK_SPACE)
        return;
    ::ReleaseCapture();
    const bool pressed = (State() & EBST_PRESSED) != 0;
    if (Style() & EBS_PUSH)
    {
        // A held key sends further WM_KEYDOWN messages; the pressed bit filters them out.
        if (pressed)
            return;
        m_pFace->ModifyState(0, EBST_HOVER | EBST_PRESSED);
        RedrawNow();
    }
    else if (Style() & EBS_TOGGLE)
    {
        // For single taps of Space, the first key down presses the button and sets the latch, so
        // KeyUp leaves it pressed. The second key down clears the latch, and KeyUp then releases
        // the button. Both taps send a click.
        if (m_bKeyLatch)
        {
            if (pressed)
                m_bKeyLatch = FALSE;
            return;
        }
        if (pressed)
            return;
        m_pFace->ModifyState(0, EBST_HOVER | EBST_PRESSED);
        RedrawNow();
        m_bKeyLatch = TRUE;
    }
}

BOOL CExtButton::KeyUp(UINT key)
{
    if (key != VK_SPACE)
        return FALSE;
    ::ReleaseCapture();
    if (Style() & EBS_PUSH)
    {
        // No click is sent if the press was cancelled while the key was down, for instance by
        // OnKillFocus under a disabled parent.
        if (State() & EBST_PRESSED)
        {
            m_pFace->ModifyState(EBST_HOVER | EBST_PRESSED, 0);
            RedrawNow();
            OnClick();
        }
    }
    else if (Style() & EBS_TOGGLE)
    {
        if (!m_bKeyLatch)
        {
            m_pFace->ModifyState(EBST_HOVER | EBST_PRESSED, 0);
            RedrawNow();
        }
        OnClick();
    }
    return TRUE;
}

int CExtButton::OnCreate(LPCREATESTRUCT)
{
    const int result = int(Default());
    m_dwKeepDownDelay = kKeepDownDelay;
    // Brings the face in line with the window, so a button created disabled is drawn that way from
    // the start.
    OnEnable(IsWindowEnabled());
    return result;
}

void CExtButton::OnEnable(BOOL enable)
{
    Default();
    if (!m_pFace)
        return;
    if (enable)
        m_pFace->ModifyState(EBST_DISABLED, 0);
    else
    {
        ::ReleaseCapture();
        KillTimer(kRepeatTimer);
        // EBST_PRESSED is cleared only for push buttons. On a toggle it is part of the checked
        // look and must survive being disabled.
        const long clear = EBST_HOVER | EBST_FOCUSED | ((Style() & EBS_PUSH) ? EBST_PRESSED : 0);
        m_pFace->ModifyState(clear, EBST_DISABLED);
    }
    RedrawNow();
}

void CExtButton::OnSetFocus(CWnd*)
{
    Default();
    if (!m_pFace)
        return;
    m_pFace->ModifyState(0, EBST_FOCUSED);
    RedrawNow();
}

void CExtButton::OnKillFocus(CWnd*)
{
    Default();
    if (!m_pFace)
        return;
    long clear = EBST_FOCUSED;
    CWnd* parent = GetParent();
    // A disabled parent, as when a modal dialog opens, means the matching button or key release
    // may not arrive here, so hover and press are dropped too.
    if (parent && !parent->IsWindowEnabled())
        clear |= EBST_HOVER | EBST_PRESSED;
    m_pFace->ModifyState(clear, 0);
    RedrawNow();
}

BOOL CExtButton::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_hCursor)
    {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return BOOL(Default());
}

void CExtButton::OnTimer(UINT_PTR id)
{
    if (id != kRepeatTimer)
    {
        Default();
        return;
    }
    if (Style() & EBS_ACCELERATE)
    {
        // Each tick shortens the delay by a fifth, down to kMinRepeat: 500 would become 400, then
        // 320. SetTimer with the same id replaces the running timer.
        m_dwRepeat = std::max<DWORD>(kMinRepeat, m_dwRepeat * 8 / 10);
        SetTimer(kRepeatTimer, m_dwRepeat, nullptr);
    }
    OnDown();
}

void CExtButton::OnPaint()
{
    // Constructed even without a face, because it validates the update region; otherwise WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    if (m_pFace)
        m_pFace->Draw(&dc);
}
