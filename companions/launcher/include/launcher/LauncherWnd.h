// The launcher's one window ("XRT Launcher"): 55 ms after it is created it ends a launcher left
// from an earlier failed attempt, then raises or starts the main program. On success it closes,
// which ends the launcher; on failure it stays on top with its failure caption and text and a
// Close button (without a window manager the window has no frame to close it by). UI thread only.
// As the program's main window, its end ends the program.
#pragma once

#include "launcher/Launcher.h"

#include "afx/AfxWin.h"

inline constexpr const char* kLauncherCaption = "XRT Launcher";
inline constexpr const char* kLauncherFailedCaption = "XRT Launcher - Unsuccessful";

class TForm1 : public CWnd
{
public:
    // Creates the window and starts Timer1.
    BOOL FormCreate();

    LaunchTimes m_times;
    CStatic Label1;
    // Shown with the failure: closes the window, which ends the launcher.
    CButton CloseButton;

protected:
    void OnTimer(UINT_PTR nIDEvent);
    void OnCloseButton();
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    DECLARE_MESSAGE_MAP()

private:
    void Timer1Timer();
};
