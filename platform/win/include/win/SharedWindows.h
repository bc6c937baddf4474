// Top-level windows shared with the user's other programs (the station, its launcher and its
// health monitor find each other's windows by title and send them messages).
//
// A program that opts in with win::ShareTopLevelWindows() lists its titled top-level windows in
// the per-user runtime folder ("<pid>.windows", rewritten whenever one of them appears, changes
// its title or goes) and listens on "<pid>.sock" there. FindWindow looks through the lists of the
// programs that still answer; the handle it gives for another program's window carries that
// program's id, and PostMessage, SendMessage and IsWindow on it go through that program's socket.
// Only messages whose parameters are plain numbers travel: WM_NULL, WM_CLOSE, WM_SYSCOMMAND and
// every message from WM_USER up. A peer of another user is refused.
#pragma once

#include "win/WinTypes.h"

#include <cstdint>
#include <string>

namespace win
{

// $NORVALE_RUNTIME_DIR, else $XDG_RUNTIME_DIR/norvale, else /tmp/norvale-<uid>; created with
// mode 0700. Empty when it cannot be made or belongs to someone else.
std::string RuntimeFolder();

// Lists this program's titled top-level windows for the user's other programs and starts
// answering their messages. FALSE when the runtime folder or the socket cannot be made.
BOOL ShareTopLevelWindows();

// TRUE for a handle of another program's window (as FindWindow gives it).
bool IsForeignWindow(HWND hwnd);

// The title another program lists for its window; false for a window that is not listed (or
// is this program's own).
bool GetSharedWindowTitle(HWND hwnd, std::string& title);

// What another program lists of one of its top-level windows (it lists only windows without an
// owner): its title, whether it is visible and whether it is a tool window, and its place in the
// z-order (larger: nearer the top).
struct SharedWindowInfo
{
    std::string title;
    bool visible = true;
    bool toolWindow = false;
    uint64_t zOrder = 0;
};
// false for a window that is not listed (or is this program's own).
bool GetSharedWindowInfo(HWND hwnd, SharedWindowInfo& info);

// The z-order of the top-level windows of the user's programs together: a window comes to the
// top when it is created, shown, raised or made the foreground window, and goes below all others
// when it is sent to the bottom. EnumWindows lists the windows of every program in this order.
// Any thread.
void RaiseInZOrder(HWND hwnd);
void LowerInZOrder(HWND hwnd);

} // namespace win
