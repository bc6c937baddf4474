// CSplashWindow: the product logo, shown for two seconds while the console comes up. It cannot be
// dismissed earlier; it destroys and deletes itself when its timer fires. UI thread only.
#pragma once

#include "afx/AfxWin.h"
#include "image/DibEx.h"

#include <memory>

class CSplashWindow : public CWnd
{
public:
    // The timer that ends the splash, and how long the logo stays.
    static constexpr UINT_PTR TIMER_SPLASH = 9001;
    static constexpr UINT SPLASH_DURATION_MS = 2000;

    // Shows the logo over the parent unless a splash already shows; without a readable logo
    // picture nothing is shown.
    static void ShowSplash(CWnd* pParent);
    // The splash that shows now, null when none.
    static CSplashWindow* GetShowing() { return c_pSplash; }

    ~CSplashWindow() override;

protected:
    CSplashWindow() = default;
    BOOL Create(CWnd* pParent);
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CDibEx> m_pLogo;
    static CSplashWindow* c_pSplash;
};
