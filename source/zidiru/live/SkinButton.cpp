/*
 * Runs a button from its own flags: mouse, timer and capture messages enter through WindowProc and
 * change the hover, pressed and lit flags, which DrawButton turns into a skin cell and a caption
 * colour. The flags are set before a command goes out, so the parent's handler already sees the
 * new state. The pointer is followed by capturing the mouse on entry, and losing it, by leaving or
 * to another window, ends in ReleasePress. The type given to SetButtonType steers the press,
 * release and leave handling.
 */
#include "live/SkinButton.h"

#include "ctrl/PPToolTip.h"
#include "image/DibEx.h"
#include "session/LanguageFile.h"

#include <cmath>
#include <cstring>

namespace
{
// Tooltip look.
constexpr COLORREF kTipColours[3] = {0xC8FFFF, 0xB6E7FF, 0x64CFFF};
constexpr DWORD kTipEffect = 2;
constexpr DWORD kTipSizes[6] = {4, 4, 5, 5, 6, 6};
constexpr DWORD kTipDirection = 18;
constexpr BYTE kTipTransparency = 15;
constexpr int kCaptionWeight = FW_BOLD;
// The Japanese language file asks for a face with room for its characters, a little taller.
constexpr int kJapaneseExtraHeight = 7;

struct NumberColours
{
    COLORREF normal, hover, pressed;
};

// The caption colours of a numbered site button by its four state flags, first match.
NumberColours NumberColoursOf(BYTE a, BYTE b, BYTE c, BYTE d)
{
    // The order decides when several flags are set: a, b and c together give c's colours. The
    // values hold blue, green, red from the high byte down, so 0x0037CD is red 205, green 55, blue
    // 0.
    if (d)
        return {0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    if (c)
        return {0x00CDCD, 0x00FFFF, 0x008B8B};
    if (a && !b)
        return {0x009600, 0x32CD32, 0x228B22};
    if (a && b)
        return {0x0037CD, 0x0045FF, 0x00258B};
    if (b)
        return {0x5D478B, 0x5D478B, 0x5D478B};
    return {0x666666, 0x666666, 0x666666};
}
} // namespace

CSkinButton::CSkinButton() = default;

CSkinButton::~CSkinButton()
{
    // The tip goes first, while the button window it was created on still exists. The window is
    // then destroyed here because in the base destructor virtual calls would no longer reach this
    // class.
    m_pToolTip.reset();
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

BOOL CSkinButton::RegisterWindowClass()
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // The first button registers the class and later ones find it. Registering the same name again
    // would fail, and Create would then return FALSE.
    if (::GetClassInfoEx(nullptr, WINDOW_CLASS, &wc))
        return TRUE;
    // Double clicks arrive as such; no background brush: nothing is ever erased.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CWnd::AfxWndProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WINDOW_CLASS;
    return ::RegisterClassEx(&wc) != 0;
}

BOOL CSkinButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID)
{
    if (!RegisterWindowClass())
        return FALSE;
    // CreateEx takes a size, not a right and bottom edge: left 10 and right 90 become width 80.
    // The id travels in the menu argument, as for any child window, and comes back from
    // GetDlgCtrlID in SendCommand.
    return CWnd::CreateEx(0, WINDOW_CLASS, lpszCaption, dwStyle | WS_CHILD, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top,
                          pParentWnd ? pParentWnd->m_hWnd : nullptr,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

BOOL CSkinButton::SetSkin(CDibEx* pSkin, int x, int y, int cx, int cy)
{
    // The picture is borrowed: it is never deleted here and must outlive the button's drawing. The
    // state cells lie side by side from (x, y), each cx wide.
    m_pSkin = pSkin;
    m_ptCell = CPoint(x, y);
    m_szCell = CSize(cx, cy);
    return 1;
}

void CSkinButton::SetButtonType(int nType, int nInterval)
{
    m_nType = nType;
    m_nInterval = nInterval;
    // Before the window exists only the type is stored. Afterwards WindowProc answers this message
    // by replacing the low byte of the window style.
    if (IsToggle(nType) && m_hWnd)
        SendMessage(BM_SETSTYLE, (GetStyle() & 0xFF) | BS_CHECKBOX, TRUE);
}

void CSkinButton::SetButtonTypeHold(int nType, int nInterval)
{
    SetButtonType(nType == TYPE_REPEAT ? TYPE_PRESS_RELEASE : nType, nInterval);
}

void CSkinButton::SetCheck(BYTE bCheck)
{
    if (!IsToggle(m_nType) && m_nType != TYPE_PRESS_RELEASE)
        return;
    // No command is sent, so a parent can restore a state without setting off its own click
    // handler.
    m_bPressed = bCheck ? TRUE : FALSE;
    if (!bCheck)
        m_bHover = FALSE;
    // Without this a hold toggle checked by code would show cell 2, not the lit cell 3 that it
    // reaches after its hold time.
    if (m_nType == TYPE_HOLD_TOGGLE)
        m_bLit = bCheck ? 1 : 0;
    Repaint();
}

void CSkinButton::SetBlink(BYTE bOn, int nPeriod)
{
    if (m_nType != TYPE_BLINK_TOGGLE || !m_hWnd)
        return;
    if (bOn)
    {
        // GetStateCell looks at the lit flag only while the button is pressed, so blinking an
        // unchecked button would redraw the same cell over and over.
        if (m_bPressed || (m_nDrawFlags & DRAW_NO_LATCH))
            SetTimer(TIMER_BLINK, UINT(nPeriod), nullptr);
    }
    else
    {
        m_bLit = 0;
        KillTimer(TIMER_BLINK);
    }
}

int CSkinButton::ReleasePress()
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return 0;
    // A latched hold toggle stays latched when the pointer leaves. It becomes lit at once, and its
    // timer is stopped so that it cannot flip the light back later.
    if (m_nType == TYPE_HOLD_TOGGLE && m_bPressed)
    {
        KillTimer(TIMER_HOLD);
        m_bLit = 1;
        Invalidate(FALSE);
    }
    else if (!IsToggle(m_nType) && m_nType != TYPE_PRESS_RELEASE)
    {
        // No command goes out here, so dragging the pointer off a plain push button before
        // releasing cancels the click.
        KillTimer(TIMER_REPEAT);
        m_bPressed = m_bHover = FALSE;
    }
    else if (m_nType == TYPE_PRESS_RELEASE && m_bPressed)
    {
        // The parent was told of the press and must also hear that it ended. The flag is cleared
        // first, so a capture change during the parent's handler finds no press and sends no
        // second command.
        m_bPressed = m_bHover = FALSE;
        SendCommand();
    }
    else if (!m_bPressed)
        m_bHover = FALSE;
    Repaint();
    return 1;
}

void CSkinButton::SetCaption(LPCSTR lpszText, int nHeight, int nWidth, int nStyle, LPCSTR lpszFace,
                             const RECT* pTextRect)
{
    m_strCaption = lpszText ? lpszText : "";
    m_nCaptionStyle = nStyle;
    m_rcText = pTextRect ? CRect(*pTextRect) : CRect(0, 0, 0, 0);
    // Later calls still change the text, style and rectangle, but their height, width and face
    // have no effect.
    if (m_font.GetSafeHandle())
        return; // the first font stays; callers repaint themselves
    CString face = lpszFace ? lpszFace : "";
    int height = nHeight;
    // For the Japanese file a "System" caption of height 12 becomes "MS Sans Serif" of height 19;
    // "Normal" changes the face but keeps 12, and "Arial" is left as it is.
    if (g_strLanguageFile == "Japanese.txt" && face != "Arial")
    {
        height = face == "Normal" ? nHeight : nHeight + kJapaneseExtraHeight;
        face = "MS Sans Serif";
    }
    m_font.CreateFont(height, nWidth, 0, 0, kCaptionWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                      face);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSkinButton::SetNumberCaption(int nNumber, int nHeight, int nWidth, BYTE a, BYTE b, BYTE c,
                                   BYTE d, int nStyle)
{
    const NumberColours colours = NumberColoursOf(a, b, c, d);
    m_crNormal = colours.normal;
    m_crHover = colours.hover;
    m_crPressed = colours.pressed;
    CString text;
    text.Format("%d", nNumber);
    SetCaption(text, nHeight, nWidth, nStyle, "System", nullptr);
    // Needed because SetCaption returns without invalidating once the font exists; a new number or
    // colour would otherwise wait for some later paint.
    if (m_hWnd)
        Invalidate(FALSE);
}

int CSkinButton::SetToolTipText(LPCSTR lpszText)
{
    m_strToolTip.Format("<font face = \"%s\" size = \"13\">", "Tahoma");
    m_strToolTip += lpszText ? lpszText : "";
    m_strToolTip += "</font>";
    m_bToolTip = TRUE;
    // Most tips are never shown: the window waits for the pointer, unless one is up already.
    if (m_pToolTip)
        MakeToolTip();
    return 1;
}

void CSkinButton::MakeToolTip()
{
    // Assigning the new object destroys the previous tip, so a changed text leaves no second tip
    // behind.
    m_pToolTip = std::make_unique<CPPToolTip>();
    m_pToolTip->Create(this, FALSE);
    m_pToolTip->SetColorBk(kTipColours[0], kTipColours[1], kTipColours[2]);
    m_pToolTip->SetEffectBk(kTipEffect, 0);
    for (DWORD i = 0; i < std::size(kTipSizes); ++i)
        m_pToolTip->SetSize(i, kTipSizes[i]);
    m_pToolTip->SetDirection(kTipDirection);
    m_pToolTip->SetTransparency(kTipTransparency);
    CRect client;
    // The tip's area is the client rectangle of this moment; a button resized later keeps the old
    // area until its tip is made again.
    GetClientRect(&client);
    m_pToolTip->AddTool(this, m_strToolTip, &client, 0);
}

CPPToolTip* CSkinButton::GetToolTip()
{
    if (!m_pToolTip && m_bToolTip && m_hWnd)
        MakeToolTip();
    return m_pToolTip.get();
}

int CSkinButton::GetStateCell() const
{
    // Hover wins over pressed, so the handlers that latch or press a button clear the hover flag,
    // or the pressed cell would stay hidden under the pointer.
    if (m_bHover)
        return 1;
    if (m_bPressed)
        return m_bLit ? 3 : 2;
    return 0;
}

void CSkinButton::DrawButton(CDC* pDC)
{
    if (!pDC || !m_hWnd || !IsWindowVisible())
        return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() == 0 || client.Height() == 0)
        return;
    // The cell number is also the horizontal step in the picture: with an origin of (10, 40) and
    // cells 30 wide, state 2 is copied from x = 10 + 2 * 30 = 70.
    const int cell = GetStateCell();
    const COLORREF colour = cell == 1 ? m_crHover : cell == 0 ? m_crNormal : m_crPressed;
    if (m_pSkin)
        m_pSkin->DrawArea(pDC, CPoint(0, 0), CPoint(m_ptCell.x + cell * m_szCell.cx, m_ptCell.y),
                          m_szCell, SRCCOPY);
    // The skin has no disabled cell: a disabled button is its cell shaded every other pixel,
    // so it cannot be taken for one that answers.
    if (!IsWindowEnabled() && !(m_nDrawFlags & DRAW_SAME_DISABLED))
        ShadeDisabled(pDC, client);
    if (m_strCaption.IsEmpty())
        return;
    // Selected before the text is measured, since GetTextExtent uses the font in the context.
    // Without a font of its own the button draws with whatever the context holds.
    CFont* old = m_font.GetSafeHandle() ? pDC->SelectObject(&m_font) : nullptr;
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(colour);
    const int w = client.Width(), h = client.Height();
    const int n = m_strCaption.GetLength();
    // Only the width and height of this rectangle enter the sums below, and only for style 100 and
    // the default style.
    const CRect r = m_rcText.IsRectNull() ? client : m_rcText;
    const CSize text = pDC->GetTextExtent(m_strCaption);
    int x = 0, y = 0;
    switch (m_nCaptionStyle)
    {
        // Several styles estimate the text width from the character count. Here 5 characters in an
        // 80 by 24 button give x = 40 - 17 = 23 and y = 12 - 8 = 4.
        case 0:
            x = w / 2 - int(std::trunc(n * 3.5));
            y = h / 2 - 8;
            break;
        case 1:
            x = w / 2 - 13;
            y = h / 2 - 7;
            break;
        case 2:
            x = w / 2 - (6 * n) / 2;
            y = h / 2 - 4;
            break;
        case 3:
            x = 6;
            y = h / 2 - 7;
            break;
        case 4:
            x = w / 2 - (8 * n) / 2;
            y = h / 2 - 8;
            break;
        case 5:
            x = w / 2;
            y = h / 2 - 4;
            break;
        case 28:
            x = w / 2 - 9;
            y = h / 2 - 7;
            break;
        case 43:
            x = w / 2 - int(std::trunc(n * 3.5)) + 7;
            y = h / 2 + 4;
            break;
        // Centres as if the area were 101 pixels wider, which moves the text right: width 199 and
        // text 60 give x = 150 - 30 = 120, where the default style gives 69.
        case 100:
            x = (r.Width() + 101) / 2 - text.cx / 2;
            y = r.Height() / 2 - text.cy / 2;
            break;
        default:
            x = r.Width() / 2 - text.cx / 2;
            y = r.Height() / 2 - text.cy / 2;
            break;
    }
    pDC->TextOut(x, y, m_strCaption);
    // The context may be the parent's, through PaintInto, and must not keep a font that this
    // button owns and will delete.
    if (old)
        pDC->SelectObject(old);
}

void CSkinButton::OnPointerGone()
{
    // Also without tracking: a click on a button the pointer reached without a move (it came
    // back from another window's capture) lights it all the same.
    m_bTracking = FALSE;
    ReleasePress();
}

void CSkinButton::ShadeDisabled(CDC* pDC, const CRect& client)
{
    // Even rows start at 0 and odd rows at 1, which makes a checkerboard and leaves half of the
    // picture visible.
    for (int y = 0; y < client.Height(); ++y)
        for (int x = y & 1; x < client.Width(); x += 2)
            pDC->SetPixel(x, y, kDisabledShade);
}

void CSkinButton::PaintInto(CDC* pDC, HWND hTarget)
{
    if (!pDC || !m_hWnd)
        return;
    // DrawButton draws from (0, 0), so the origin is moved instead. For a button at (100, 50) in
    // the target, an origin of (0, 0) becomes (-100, -50), and the drawing lands at (100, 50). The
    // old origin is put back for the next button.
    CPoint offset(0, 0);
    ::MapWindowPoints(m_hWnd, hTarget, &offset, 1);
    const CPoint old = pDC->GetWindowOrg();
    pDC->SetWindowOrg(old.x - offset.x, old.y - offset.y);
    DrawButton(pDC);
    pDC->SetWindowOrg(old);
}

void CSkinButton::Repaint()
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    // UpdateWindow paints before returning, so a press is visible even when the command sent next
    // keeps the parent busy.
    Invalidate(FALSE);
    UpdateWindow();
}

void CSkinButton::SendCommand()
{
    // SendMessage returns only after the parent's handler has finished, so whatever that handler
    // changes on this button is in effect when the caller goes on.
    const HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

void CSkinButton::OnMouseMove(UINT nFlags, CPoint point)
{
    // Both tests are needed: when the capture has gone elsewhere, the next move counts as a new
    // entry and takes it again.
    if (m_bTracking && ::GetCapture() == m_hWnd)
    {
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(point))
            return;
        // The press ends before the capture is released. ReleaseCapture makes Windows send
        // WM_CAPTURECHANGED, which calls ReleasePress once more, and by then a press-and-release
        // button has nothing left to send.
        ReleasePress();
        m_bTracking = FALSE;
        ::ReleaseCapture();
        return;
    }
    // Entering: capture the mouse to notice when it leaves.
    SetCapture();
    m_bTracking = TRUE;
    if (!IsToggle(m_nType))
    {
        // Coming in with the left mouse button held shows the button pressed again. Toggles skip
        // this, because their pressed flag is the latched state and not the mouse's.
        m_bPressed = (nFlags & MK_LBUTTON) ? TRUE : FALSE;
        m_bHover = !m_bPressed;
    }
    else
        m_bHover = !m_bPressed;
    if (m_nDrawFlags & DRAW_NO_HOVER)
        m_bHover = FALSE;
    Repaint();
}

void CSkinButton::OnLButtonDown(UINT, CPoint)
{
    if (m_nType == TYPE_REPEAT)
        SetTimer(TIMER_REPEAT, UINT(m_nInterval), nullptr);
    else if (m_nType == TYPE_HOLD_TOGGLE)
        SetTimer(TIMER_HOLD, UINT(m_nInterval), nullptr);
    // Toggles keep their look while the mouse is down; their state flips on release.
    if (!IsToggle(m_nType))
    {
        m_bPressed = TRUE;
        m_bHover = FALSE;
    }
    if (m_nType == TYPE_CLICK_TOGGLE || m_nType == TYPE_BLINK_TOGGLE)
    {
        m_bClickArmed = TRUE;
        SetTimer(TIMER_CLICK, CLICK_WINDOW_MS, nullptr);
    }
    Repaint();
    if (m_nType == TYPE_PRESS_RELEASE || m_nType == TYPE_PRESS_NOTIFY)
        SendCommand();
}

void CSkinButton::OnLButtonUp(UINT, CPoint)
{
    if (m_nType == TYPE_CLICK_TOGGLE || m_nType == TYPE_BLINK_TOGGLE)
    {
        // A release later than 1500 ms, or the second release of a double click, finds the button
        // disarmed and leaves the state alone. The command at the end is sent all the same, so the
        // parent should read the state rather than count commands.
        if (m_bClickArmed)
        {
            m_bHover = FALSE;
            m_bPressed = !m_bPressed;
            KillTimer(TIMER_CLICK);
        }
        m_bClickArmed = FALSE;
    }
    else if (m_nType == TYPE_HOLD_TOGGLE)
    {
        m_bHover = FALSE;
        m_bPressed = !m_bPressed;
    }
    else
    {
        m_bPressed = FALSE;
        m_bHover = TRUE;
    }
    if (m_nType == TYPE_REPEAT)
        KillTimer(TIMER_REPEAT);
    if (m_nDrawFlags & DRAW_NO_LATCH)
        m_bHover = m_bPressed = FALSE;
    Repaint();
    // Sent for every type. A short click on a repeat button therefore gives exactly one command,
    // while types 1006 and 1007, which also send on the press, give two.
    SendCommand();
}

void CSkinButton::OnLButtonDblClk(UINT, CPoint)
{
    // The second press of a double click arrives here instead of in OnLButtonDown, so it starts no
    // repeat timer and arms no toggle.
    if (!IsToggle(m_nType) && m_nType != TYPE_PRESS_RELEASE)
    {
        m_bPressed = TRUE;
        m_bHover = FALSE;
    }
    Repaint();
}

void CSkinButton::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent)
    {
        case TIMER_REPEAT:
            // Setting the same timer again replaces its first interval: with 500 the commands come
            // at about 500, 600 and 700 ms. It is done before the command, so a handler that ends
            // the press stops the timer for good.
            SetTimer(TIMER_REPEAT, REPEAT_PERIOD_MS, nullptr);
            SendCommand();
            break;
        case TIMER_BLINK:
            m_bLit = !m_bLit;
            Repaint();
            break;
        // Runs once, counted from the press, whether or not the release came first. With an
        // interval of 1000, a click released at 200 ms latches into cell 2 and changes to cell 3
        // at 1000 ms.
        case TIMER_HOLD:
            KillTimer(TIMER_HOLD);
            m_bLit = !m_bLit;
            Repaint();
            break;
        case TIMER_CLICK:
            KillTimer(TIMER_CLICK);
            m_bClickArmed = FALSE;
            break;
        default:
            break;
    }
}

void CSkinButton::OnPaint()
{
    // Constructed even if DrawButton then draws nothing, because it marks the area as painted;
    // otherwise Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    DrawButton(&dc);
}

BOOL CSkinButton::PreTranslateMessage(MSG* pMsg)
{
    // The tip is made before the relay below, so it also receives the move that caused it to be
    // made.
    if (pMsg->message == WM_MOUSEMOVE)
        GetToolTip();
    if (m_pToolTip)
        m_pToolTip->RelayEvent(pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

LRESULT CSkinButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // With the mouse captured, positions left of or above the button are negative. Read as
    // unsigned, -1 would become 65535.
    const CPoint signedPoint(SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam)));
    switch (message)
    {
        case WM_MOUSEMOVE:
        {
            // The framework's handling first, then the button's.
            const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
            OnMouseMove(UINT(wParam), signedPoint);
            return r;
        }
        case WM_LBUTTONDOWN:
            OnLButtonDown(UINT(wParam), signedPoint);
            return CWnd::WindowProc(message, wParam, lParam);
        case WM_LBUTTONUP:
            // Never reaches the framework: the button sends its command itself.
            OnLButtonUp(UINT(wParam), signedPoint);
            return 0;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(UINT(wParam), signedPoint);
            return CWnd::WindowProc(message, wParam, lParam);
        case WM_TIMER:
            OnTimer(UINT_PTR(wParam));
            return CWnd::WindowProc(message, wParam, lParam);
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return EraseBackgroundQuery();
        case WM_CAPTURECHANGED:
            // Another window took the pointer (a second button entered, a dialog opened): this
            // one sees no more moves, so its hover ends now rather than staying lit.
            if (HWND(lParam) != m_hWnd)
                OnPointerGone();
            return CButton::WindowProc(message, wParam, lParam);
        case WM_MOUSELEAVE:
        {
            // Posted: the pointer may be back over the button by now.
            CPoint cursor;
            ::GetCursorPos(&cursor);
            ScreenToClient(&cursor);
            CRect client;
            GetClientRect(&client);
            if (!client.PtInRect(cursor))
            {
                // As in OnMouseMove, the press ends before the capture is given up.
                OnPointerGone();
                if (::GetCapture() == m_hWnd)
                    ::ReleaseCapture();
            }
            return CButton::WindowProc(message, wParam, lParam);
        }
        case WM_ENABLE:
        {
            // Enabled and disabled look apart: the new state is drawn at once.
            const LRESULT r = CButton::WindowProc(message, wParam, lParam);
            Invalidate(FALSE);
            return r;
        }
        case BM_GETCHECK:
        case BM_SETCHECK:
            // A latching button answers for its own state, so CheckDlgButton and
            // IsDlgButtonChecked work on it as on the plain toggle it stands for.
            if (!IsToggle(m_nType) && m_nType != TYPE_PRESS_RELEASE)
                return CButton::WindowProc(message, wParam, lParam);
            if (message == BM_SETCHECK)
            {
                // Anything but BST_CHECKED, the indeterminate value included, unchecks the button.
                SetCheck(wParam == BST_CHECKED ? 1 : 0);
                return 0;
            }
            return GetCheck() ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETSTYLE:
            // The button part of the style is its low byte.
            ModifyStyle(0xFF, DWORD(wParam) & 0xFF);
            if (lParam)
                Invalidate(FALSE);
            return 0;
        default:
            return CButton::WindowProc(message, wParam, lParam);
    }
}
