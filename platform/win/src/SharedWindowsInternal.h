// What the window table tells the shared-window list, and how messages reach other programs.
#pragma once

#include "win/Message.h"
#include "win/SharedWindows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win
{

// What this program lists of one of its top-level windows.
struct SharedEntry
{
    std::string className;
    std::string title; // empty: not listed
    bool visible = false;
    bool toolWindow = false;
    uint64_t zOrder = 0;
};

// A top-level window of this process is like this now (an empty title withdraws it).
void NoteSharedWindow(HWND hwnd, const SharedEntry& entry);
void NoteSharedWindowGone(HWND hwnd);

HWND FindForeignWindow(LPCSTR lpClassName, LPCSTR lpWindowName);
// The windows the user's other programs list, with their places in the z-order.
struct ListedWindow
{
    HWND hwnd;
    uint64_t zOrder;
};
std::vector<ListedWindow> ListForeignWindows();
BOOL PostForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE when the window's program cannot be reached or refuses the message.
bool SendForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
bool IsForeignWindowAlive(HWND hwnd);
DWORD ForeignProcessId(HWND hwnd);

} // namespace win
