/*
 * Shows a logo in a popup window that a timer takes down again. ShowSplash loads the picture
 * before creating the window, because Create takes the window's size from it. When the timer fires
 * the window is destroyed, PostNcDestroy deletes the object, and the destructor clears c_pSplash
 * so that another splash can be shown.
 */
#include "shell/SplashWindow.h"

#include "shell/MainApp.h"

CSplashWindow* CSplashWindow::c_pSplash = nullptr;

BEGIN_MESSAGE_MAP(CSplashWindow, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

void CSplashWindow::ShowSplash(CWnd* pParent)
{
    if (c_pSplash)
        return;
    c_pSplash = new CSplashWindow;
    c_pSplash->m_pLogo = std::make_unique<CDibEx>();
    // The second picture is tried only when the first cannot be read.
    if (!c_pSplash->m_pLogo->ReadDib(g_strImageFolder + "\\QD5Logo.Bmp") &&
        !c_pSplash->m_pLogo->ReadDib(g_strImageFolder + "\\WTLogo.Bmp"))
    {
        delete c_pSplash;
        return;
    }
    // The copy outlives c_pSplash, which the destructor clears. After a failed Create it is only
    // compared until the object is known to exist.
    CSplashWindow* splash = c_pSplash;
    if (splash->Create(pParent))
    {
        // Painted at once: the console's own creation goes on for a while.
        splash->UpdateWindow();
        return;
    }
    // A window that failed half way may already have deleted its object (PostNcDestroy).
    if (c_pSplash == splash)
        delete splash;
}

CSplashWindow::~CSplashWindow()
{
    if (c_pSplash == this)
        c_pSplash = nullptr;
}

BOOL CSplashWindow::Create(CWnd* pParent)
{
    const CSize size = m_pLogo->GetDimensions();
    LPCTSTR lpszClass =
        AfxRegisterWndClass(0, AfxGetApp() ? AfxGetApp()->LoadStandardCursor(IDC_ARROW)
                                           : ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, lpszClass, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, size.cx, size.cy,
                    pParent ? pParent->GetSafeHwnd() : nullptr, nullptr);
}

int CSplashWindow::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CenterWindow();
    SetTimer(TIMER_SPLASH, SPLASH_DURATION_MS, nullptr);
    return 0;
}

void CSplashWindow::OnPaint()
{
    CPaintDC dc(this);
    m_pLogo->Draw(&dc, CPoint(0, 0), m_pLogo->GetDimensions(), SRCCOPY);
}

void CSplashWindow::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_SPLASH)
        return;
    // A window timer repeats until it is killed.
    KillTimer(TIMER_SPLASH);
    DestroyWindow();
    // The object is already deleted here, so nothing from this point on may touch a member.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
        app->m_pMainWnd->UpdateWindow();
}

void CSplashWindow::PostNcDestroy()
{
    delete this;
}
