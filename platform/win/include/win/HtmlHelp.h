// HTML Help over the desktop's opener: the help file is handed to xdg-open, which shows it with
// whatever the user's desktop opens such files with. Only the file is handed on: a window name
// ("file.chm>main") or a topic ("file.chm::/page.htm") after it is left off.
#pragma once

#include "win/WinTypes.h"

#include <functional>
#include <string>

#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_TOC 0x0001

// Opens pszFile (a path of the program's code) for HH_DISPLAY_TOPIC and HH_DISPLAY_TOC; other
// commands do nothing. There is no help window of ours: the answer is always null, also when
// the opener cannot be started (a missing file is the opener's to report). Any thread.
HWND HtmlHelp(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData);

namespace win
{
// Tests: the file HtmlHelp would open (a Linux path) goes to the hook instead of the opener;
// an empty hook restores the opener.
void SetHtmlHelpHookForTest(std::function<void(const std::string& file)> hook);
} // namespace win
