// The behind-search thread: a click on a played picture that has to wait for the play thread to
// pause is handed here, so that the user-interface thread never waits for the pause itself. The
// thread calls the click's owner back with it; one click is handled at a time.
#pragma once

#include "tools/QThread.h"
#include "win/WinTypes.h"

#include <mutex>

class CThreadBehindSearch : public CQThread
{
public:
    // Called on the behind-search thread with the owner given with the click.
    using ClickCallback = void (*)(void* pOwner, UINT nFlags, POINT point);

    CThreadBehindSearch();
    // Ends the thread and waits for a click being handled: the owner deletes this object before
    // anything its callbacks use goes.
    ~CThreadBehindSearch() override;

    // Owner's thread: starts the thread; TRUE when it runs.
    BOOL CreateThread();
    // Any thread.
    BOOL IsCreated() const { return m_bCreated; }
    // Any thread: hands the click over; TRUE when taken over (the callback runs on this thread
    // soon), FALSE when the thread does not run or is still busy with a click, so that the caller
    // handles the click itself.
    BOOL behindClick(ClickCallback callback, void* pOwner, UINT nFlags, POINT point);

    DWORD Run() override;
    // Any thread: the thread ends after the click it handles now, if any.
    void Exit() override;

private:
    std::mutex m_lock; // the click
    ClickCallback m_pCallback = nullptr;
    void* m_pOwner = nullptr;
    UINT m_nFlags = 0;
    POINT m_point{};
    bool m_bBusy = false; // a click taken over and not yet handled to its end
    BOOL m_bCreated = FALSE;
    HANDLE m_hWake; // auto-reset: a click or the end
};
