// What a play thread tells the console besides its pictures and the play position: the play
// buttons' checks, the search controls held and given back around a jump or a play, and the
// speed step that sound brings back to normal. The console owns it and gives it to each play
// thread it makes; the thread reports here at every step, and only a change posts the console a
// notice, which the console takes on its own thread. Neither side waits for the other.
#pragma once

#include "win/WinTypes.h"

#include <atomic>

class CPlayNotices
{
public:
    // The kinds of notice (the message's wParam). The play position posts its own kind
    // (CPlayPosition), with the same message.
    enum : WPARAM
    {
        NOTICE_BUTTONS = 2,  // a play button's check changed (TakeButtonCheck)
        NOTICE_CONTROLS = 3, // the search controls' state or a jump's begin or end (TakeSearch)
        NOTICE_KINDS = 4
    };
    // The kind of jump that is the play stopping (the idle step's).
    static constexpr int SEARCH_IDLE = 4;

    virtual ~CPlayNotices() = default;

    // User-interface thread: where the notices go (null: nowhere).
    void SetNoticeWindow(HWND hWnd, UINT nMessage);
    // User-interface thread, before a new play thread starts: it has told nothing yet, so its
    // first report of each state is a change, and nothing of the thread before is left to take.
    void Restart();

    // Play thread (any thread). Virtual: a test counts what a thread reports.
    // The Play (forward 1) or backward Play (0) button's check.
    virtual void SetPlayButtonState(int nForward, int nChecked);
    // A jump begins (bDone FALSE) or ends (nKind: 0 a time, 1 a step back, 2 the day's start, 3
    // its end, 4 idle): the search controls are held meanwhile.
    virtual void NotifyPlaySearch(BOOL bDone, int nKind);
    // The search controls are held while a site's recordings play (FALSE) and given back when
    // the play stops (TRUE).
    virtual void NotifySearchControls(BOOL bEnable);
    // Sound plays at normal speed only: the speed step goes back to 0. TRUE when it changed (the
    // speed display is to be repainted).
    virtual BOOL ResetPlaySpeed();

    // Any thread: the console's speed (frame-skip) step.
    int GetSpeedStep() const { return m_nSpeedStep; }
    void SetSpeedStep(int nStep) { m_nSpeedStep = nStep; }
    // Any thread: the search controls' state told last (-1 nothing since the thread began,
    // else whether they are enabled).
    int GetSearchControlsTold() const { return m_nSearchControlsReported; }

    // User-interface thread, on a notice. Each lets the next notice of its kind be posted first:
    // a report made meanwhile posts a new one.
    // Per direction (0 backward, 1 forward): the button's latest check, -1 when nothing new.
    void TakeButtonChecks(int anChecked[2]);
    struct Search
    {
        int nBegun; // the kind of the last jump begun since the last notice, -1 none
        int nDone;  // -1 nothing new, else whether the search controls are enabled
        int nKind;  // the kind of the last jump ended (or the idle kind)
    };
    Search TakeSearch();

private:
    void Post(WPARAM nKind);

    std::atomic<HWND> m_hNoticeWnd{nullptr};
    std::atomic<UINT> m_nNoticeMessage{0};
    // Each kind is posted once until the console has taken it, and carries no state of its
    // own: the console reads the latest below. A play thread reporting faster than the console
    // reads would otherwise fill the console's message queue, and a full queue drops the
    // sessions' messages too (a lost site would never be seen).
    std::atomic<bool> m_abPosted[NOTICE_KINDS]{};
    // Per direction: -1 when nothing new, else the button's check.
    std::atomic<int> m_anPlayButtonCheck[2]{-1, -1};
    // Per direction: the check the play thread reported last (-1 none since the thread began);
    // it reports at every picture it plays, and only a change is posted.
    std::atomic<int> m_anPlayButtonReported[2]{-1, -1};
    // -1 when nothing new, else whether the search controls are enabled.
    std::atomic<int> m_nPlaySearchDone{-1};
    // The search controls' state the play thread told last (-1 none since the thread began):
    // it tells it at every picture it plays, and only a change is posted.
    std::atomic<int> m_nSearchControlsReported{-1};
    // The kind of the last jump the play thread began (-1 none since the last notice) and of
    // the last one it ended: the search window follows both (its index list moves to the
    // first or last item with the day's start or end).
    std::atomic<int> m_nPlaySearchBegun{-1};
    std::atomic<int> m_nPlaySearchKind{-1};
    // Written by the play thread too (sound plays at normal speed only).
    std::atomic<int> m_nSpeedStep{0};
};
