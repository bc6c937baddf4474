// The play position the console's date and time fields show, and the rule that keeps a played
// frame within the day they show. The console owns it and moves it as the operator steps the
// fields; the play thread it is given to moves it with each frame it shows, so neither calls
// the other for it: the play thread only posts the console a notice that the position moved.
#pragma once

#include "afx/CriticalSection.h"
#include "tools/QTime.h"
#include "win/WinTypes.h"

#include <atomic>

class CPlayPosition
{
public:
    // What a frame's time did to the position (MoveWithinDay).
    enum class Move
    {
        Unchanged, // the frame's time is the position already
        Moved,     // the position is the frame's time now
        OtherDay,  // the time lies on another local day: nothing changed
    };

    // Any thread.
    CQTime Get() const;
    void Set(const CQTime& time);
    // The day rule. nMode 0: a shown frame's time; 1 and 2: the day boundary (the fields pass
    // through 23:59 or 00:00 on the way to the time). Local days are the zone's.
    Move MoveWithinDay(const CQTime& time, int nMode, const TIME_ZONE_INFORMATION& zone);
    // The position's local hour (0..23, seconds kept) or minute (0..59, seconds cleared); pass
    // -1 for the one not changed. FALSE, nothing changed, for a value out of range or the
    // current one; else the new position in *pNow.
    BOOL SetField(int nHour, int nMinute, const TIME_ZONE_INFORMATION& zone, CQTime* pNow);

    // User-interface thread: where the notice that the position moved goes (null: nowhere).
    void SetNoticeWindow(HWND hWnd, UINT nMessage, WPARAM wParam);
    // Any thread: posts the notice unless one is waiting already; bToSearchWindow: the search
    // window's cursor is to follow the position too.
    void PostMoved(bool bToSearchWindow);
    // User-interface thread, on the notice: lets the next one be posted; TRUE when the search
    // window's cursor is to follow the position (asked since the last notice).
    BOOL TakeNotice();

private:
    BOOL SetFieldLocked(int nHour, int nMinute, const TIME_ZONE_INFORMATION& zone);

    // Leaf: nothing is taken while it is held.
    mutable CCriticalSection m_cs;
    CQTime m_time;
    std::atomic<HWND> m_hNoticeWnd{nullptr};
    std::atomic<UINT> m_nNoticeMessage{0};
    std::atomic<WPARAM> m_wNoticeParam{0};
    // One notice at a time: a play thread that moves faster than the console reads would fill
    // the console's message queue, and a full queue drops the sessions' messages too.
    std::atomic<bool> m_bNoticePosted{false};
    std::atomic<bool> m_bToSearchWindow{false};
};
