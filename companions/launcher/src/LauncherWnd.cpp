#include "launcher/LauncherWnd.h"

namespace
{
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Ms = 55;
constexpr int kClientWidth = 363;
constexpr int kClientHeight = 54;
constexpr UINT kLabelId = 1001;
} // namespace

BEGIN_MESSAGE_MAP(TForm1, CWnd)
ON_WM_TIMER()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

BOOL TForm1::FormCreate()
{
    CRect rect(0, 0, kClientWidth, kClientHeight);
    if (!CreateEx(0, AfxRegisterWndClass(0), kLauncherCaption,
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, rect.Width(),
                  rect.Height(), nullptr, 0))
        return FALSE;
    GetClientRect(&rect);
    Label1.Create("", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, rect, this, kLabelId);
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
    Label1.SetWindowText("Could not start norvale");
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowText(kLauncherFailedCaption);
}
