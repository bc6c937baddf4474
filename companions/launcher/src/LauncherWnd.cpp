#include "launcher/LauncherWnd.h"

namespace
{
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Ms = 55;
constexpr int kClientWidth = 363;
constexpr int kClientHeight = 54;
constexpr UINT kLabelId = 1001;
constexpr UINT kCloseButtonId = 1002;
// The Close button at the right of the failure text.
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 26;
constexpr int kButtonMargin = 8;
} // namespace

BEGIN_MESSAGE_MAP(TForm1, CWnd)
ON_WM_TIMER()
ON_WM_ACTIVATE()
ON_BN_CLICKED(kCloseButtonId, OnCloseButton)
END_MESSAGE_MAP()

BOOL TForm1::FormCreate()
{
    CRect rect(0, 0, kClientWidth, kClientHeight);
    // The face colour behind the text and the button, as a dialog has.
    if (!CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_BTNFACE)),
                  kLauncherCaption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                  rect.Width(), rect.Height(), nullptr, 0))
        return FALSE;
    GetClientRect(&rect);
    Label1.Create("", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, rect, this, kLabelId);
    const CRect button(rect.right - kButtonMargin - kButtonWidth,
                       (rect.Height() - kButtonHeight) / 2, rect.right - kButtonMargin,
                       (rect.Height() + kButtonHeight) / 2);
    CloseButton.Create("Close", WS_CHILD | BS_PUSHBUTTON, button, this, kCloseButtonId);
    CenterWindow();
    SetTimer(kTimer1, kTimer1Ms, nullptr);
    return TRUE;
}

void TForm1::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    // Out of the main program's way, without taking the focus back.
    ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void TForm1::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimer1)
        Timer1Timer();
}

void TForm1::Timer1Timer()
{
    KillTimer(kTimer1);
    // A launcher of an earlier, failed attempt goes: closing its window ends it.
    HWND earlier = FindWindow(nullptr, kLauncherFailedCaption);
    if (earlier && earlier != m_hWnd)
        ::PostMessage(earlier, WM_CLOSE, 0, 0);
    if (LaunchMainProgram(true, m_times))
    {
        PostMessage(WM_CLOSE);
        return;
    }
    Label1.SetWindowText("Could not start Norvale2.exe");
    // The text keeps the room left of the button.
    CRect text;
    GetClientRect(&text);
    text.right -= kButtonWidth + 2 * kButtonMargin;
    Label1.MoveWindow(&text);
    CloseButton.ShowWindow(SW_SHOW);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowText(kLauncherFailedCaption);
}

void TForm1::OnCloseButton()
{
    PostMessage(WM_CLOSE);
}
