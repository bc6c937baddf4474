// What the launcher does: finds the main program's window through the values the main program
// writes at start-up ("DVRCaption", "DVRPath" under HKEY_LOCAL_MACHINE "Software\ZIV5"), raises
// it, or starts the program and waits for its window. UI thread only.
#pragma once

#include "afx/String.h"
#include "win/WinTypes.h"

// The key the main program writes its caption and path under.
inline constexpr const char* kMainProgramKey = "Software\\ZIV5";
// The most characters of either value that are used.
inline constexpr int kMaxValueChars = 127;
// How long the launcher waits for a started program's window, and how often it looks.
inline constexpr DWORD kStartWaitMs = 10000;
inline constexpr DWORD kStartRetryMs = 300;

// The two values; false when the key or either value is missing or empty.
bool ReadMainProgramValues(CString& caption, CString& path);

// Whether a window title is the main window's: the caption itself, or the caption followed by
// " - " and what the console adds (the connected site).
bool IsMainWindowTitle(const CString& title, const CString& caption);

// The main window: visible, top-level, titled as above. Null when there is none.
HWND FindWindowByCaption(const CString& caption);

// Restores the window and brings it to the front; whether it became the foreground window.
bool RaiseToForeground(HWND hWnd);

struct LaunchTimes
{
    DWORD dwStartWaitMs = kStartWaitMs;
    DWORD dwRetryMs = kStartRetryMs;
};

// True when the main window was found (and raised), after starting the program when allowed.
bool LaunchMainProgram(bool bStartAllowed, const LaunchTimes& times = LaunchTimes());
