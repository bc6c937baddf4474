// What the window table tells the shared-window list, and how messages reach other programs.
#pragma once

#include "win/Message.h"
#include "win/SharedWindows.h"

#include <string>

namespace win
{

// A top-level window of this process has this class and title now (an empty title withdraws it).
void NoteSharedWindow(HWND hwnd, const std::string& className, const std::string& title);
void NoteSharedWindowGone(HWND hwnd);

HWND FindForeignWindow(LPCSTR lpClassName, LPCSTR lpWindowName);
// false when proc stopped the enumeration.
bool EnumForeignWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL PostForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE when the window's program cannot be reached or refuses the message.
bool SendForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
bool IsForeignWindowAlive(HWND hwnd);
DWORD ForeignProcessId(HWND hwnd);

} // namespace win
