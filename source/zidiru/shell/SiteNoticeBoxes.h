// The notices of the sites the operator is told in message boxes: the answer to a clock setting,
// a changed port, the older sites' texts. A site may send them at any rate and the sessions
// report them from their own threads; the console shows one box at a time, never one inside
// another, and none while a connect runs (its dialog would wait for the box). A notice that
// comes meanwhile waits for the box before it to close; one already waiting is not added again,
// and at most MAX_WAITING wait, so a flood costs neither memory nor the console's queue.
#pragma once

#include "afx/CriticalSection.h"
#include "afx/String.h"
#include "win/WinTypes.h"

#include <deque>
#include <functional>

class CSiteNoticeBoxes
{
public:
    // Different notices waiting at once are few (a handful of kinds and texts).
    static constexpr size_t MAX_WAITING = 16;

    enum Kind
    {
        CLOCK_SET_RESULT, // warning box
        PORT_CHANGED,     // box without owner, captioned with the model name
        SITE_TEXT,        // plain box
    };
    struct Notice
    {
        Kind kind = SITE_TEXT;
        CString text;
        bool operator==(const Notice& other) const
        {
            return kind == other.kind && text == other.text;
        }
    };
    using ShowFunction = std::function<void(const Notice&)>;

    CSiteNoticeBoxes() = default;
    CSiteNoticeBoxes(const CSiteNoticeBoxes&) = delete;
    CSiteNoticeBoxes& operator=(const CSiteNoticeBoxes&) = delete;

    // Any thread: keeps the notice; with a window, wakes it with nWakeUp (wParam and lParam 0)
    // unless a wake-up is on its way or the boxes are being shown. FALSE when it was dropped:
    // too many wait. A wake-up that cannot be posted is tried again with the next notice.
    BOOL Add(const Notice& notice, HWND hWakeUp = nullptr, UINT nWakeUp = 0);
    // User-interface thread: shows the waiting notices one after the other, each in its box,
    // until none waits. Does nothing inside one of its own boxes (the running call shows the
    // rest) or when bNow is FALSE (they wait for a later call).
    void ShowWaiting(BOOL bNow, const ShowFunction& show);
    // Any thread.
    BOOL HasWaiting() const;

private:
    mutable CCriticalSection m_csWaiting;
    std::deque<Notice> m_waiting;
    BOOL m_bWakeUpPosted = FALSE;
    BOOL m_bShowing = FALSE;
};
