// What the launcher does: finds the main program's window through the values the main program
// writes at start-up ("DVRCaption", "DVRPath" under HKEY_LOCAL_MACHINE "Software\ZIV5"), raises
// it, or starts the program and waits for its window. UI thread only.
#pragma once

#include "afx/String.h"
#include "win/WinTypes.h"

#include <cstddef>

// The key the main program writes its caption and path under.
inline constexpr const char* kMainProgramKey = "Software\\ZIV5";
// The most characters of either value that are used.
inline constexpr int kMaxValueChars = 127;
// The main window's title holds the first this many characters of the caption.
inline constexpr size_t kSearchChars = 64;
// The most characters of a window's title that are read.
inline constexpr size_t kMaxTitleChars = 127;
// How long the launcher waits for a started program's window, and how often it looks.
inline constexpr DWORD kStartWaitMs = 10000;
inline constexpr DWORD kStartRetryMs = 300;

// The two values; false when the key or either value is missing or empty.
bool ReadMainProgramValues(CString& caption, CString& path);

// What the main window's title is searched for: the first kSearchChars characters of the caption.
CString SearchTextOf(const CString& caption);

// Whether a window title is the main window's: it holds the search text (compared with case),
// such as the caption followed by the connected site.
bool IsMainWindowTitle(const CString& title, const CString& searchText);

// The first top-level window in z-order (of this program and the user's others together, the
// top first) that is visible, has no owner, is no tool window and whose title (read up to
// kMaxTitleChars characters) holds the search text. Null when there is none.
HWND FindWindowByCaption(const CString& searchText);

// Restores the window and brings it to the front; whether it became the foreground window.
bool RaiseToForeground(HWND hWnd);

struct LaunchTimes
{
    DWORD dwStartWaitMs = kStartWaitMs;
    DWORD dwRetryMs = kStartRetryMs;
};

// True when the main window was found (and raised), after starting the program when allowed.
bool LaunchMainProgram(bool bStartAllowed, const LaunchTimes& times = LaunchTimes());
