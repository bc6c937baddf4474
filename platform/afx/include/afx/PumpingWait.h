// A wait on slow work that keeps the user-interface thread alive: the work runs on a thread of its
// own while the caller's thread goes on painting, taking input and dispatching its window messages.
#pragma once

#include "win/WinTypes.h"

#include <functional>
#include <memory>

// Runs `work` and returns once it has returned. On the user-interface thread the work runs on a
// thread of its own while the window system's events and the window queue are handled (windows
// repaint, timers tick, messages are answered; what should take no input meanwhile is the
// caller's to disable). Elsewhere the work simply runs on the calling thread. Any thread.
//
// The work must not touch windows: it runs while the caller's windows may change under it. What
// it hands back goes through the caller's own variables, read after the wait returns.
void AfxRunWhilePumping(const std::function<void()>& work);

// How many pumping waits the user-interface thread is inside now (0 when none): code that would
// pull a resource from under a waiting request asks first. User-interface thread.
int AfxPumpingWaitDepth();

// Holds back the user's input to a window and every control in it for its life: clicks, keys,
// the wheel and shortcuts meant for them are dropped, while painting, timers and window messages
// go on. Unlike disabling the window it changes nothing on the screen, so a short request costs
// no repaint of every control. Windows the held one opens (a message box) still take input.
// User-interface thread.
class CInputHold
{
public:
    explicit CInputHold(HWND hwnd);
    ~CInputHold();
    CInputHold(const CInputHold&) = delete;
    CInputHold& operator=(const CInputHold&) = delete;

private:
    struct Filter;
    std::unique_ptr<Filter> m_pFilter;
};
