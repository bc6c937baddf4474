// Waits for the CD writing tools the station started, each on a thread of its own, and posts
// WM_CD_TOOL_DONE to a window as one ends: wparam what the caller gave, lparam the tool's exit
// code. The tools run on when the watch ends: a disc being written is not cut off.
#pragma once

#include "win/WinTypes.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

constexpr UINT WM_CD_TOOL_DONE = 0x504;

class CCdToolWatch
{
public:
    explicit CCdToolWatch(HWND hNotify);
    // Stops waiting and joins the threads. UI thread.
    ~CCdToolWatch();
    CCdToolWatch(const CCdToolWatch&) = delete;
    CCdToolWatch& operator=(const CCdToolWatch&) = delete;

    // Takes the tool's process handle and waits for its end. UI thread.
    void Watch(HANDLE hProcess, WPARAM what);

private:
    struct Waiter
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> pEnded;
    };
    static void Wait(HANDLE hProcess, HANDLE hStop, HWND hNotify, WPARAM what,
                     std::shared_ptr<std::atomic<bool>> pEnded);
    void JoinEnded();

    HWND m_hNotify;
    HANDLE m_hStop;
    std::vector<Waiter> m_waiters;
};
