// CSearchDayLoader: asks the site for a day's minute marks and a month's recorded days on a
// thread of its own, so the search window never waits for the site. Each kind keeps only its
// latest request; an answer is kept until the window takes it and announced by a posted message
// (wParam = kind, lParam = the request's sequence number). The jobs use the play thread given
// with them: the window's owner ends that play thread (Exit) before it destroys the loader, so
// a job under way returns at once.
#pragma once

#include "afx/CriticalSection.h"
#include "tools/QTime.h"
#include "win/WinTypes.h"

#include <functional>
#include <thread>
#include <vector>

class CSearchDayLoader
{
public:
    enum Kind
    {
        KIND_DAY = 0,
        KIND_MONTH = 1,
        KINDS = 2
    };
    // One minute record of a camera: kind 0 normal, 1 pre-alarm, 2 sensor, 3 motion.
    struct Mark
    {
        int nKind;
        int nCamera;
        CQTime minute;
        int nValue;
    };
    struct Result
    {
        ULONG nSequence = 0;
        int nResult = 0;
        CQTime time;            // the day's start, or the month asked
        DWORD dwDays = 0;       // the month's recorded days (bit d - 1 for day d)
        BOOL bTimedOut = FALSE; // a failed day: the site gave no answer in time
        std::vector<Mark> marks;
    };
    // Runs on the loader's thread; fills the result and answers its code (0 success).
    using Job = std::function<int(Result&)>;
    // The most marks a day can hold: 1500 minutes (a day with a repeated hour) of 32 cameras.
    static constexpr size_t MAX_MARKS = 1500 * 32;

    // Any thread: the answers are posted to the window with the message.
    CSearchDayLoader(HWND hNotify, UINT nMessage);
    ~CSearchDayLoader();
    CSearchDayLoader(const CSearchDayLoader&) = delete;
    CSearchDayLoader& operator=(const CSearchDayLoader&) = delete;

    // Any thread: replaces the kind's waiting request.
    void Request(Kind kind, ULONG nSequence, const CQTime& time, Job job);
    // Any thread: the kind's latest answer, moved out; FALSE when none is waiting.
    BOOL Take(Kind kind, Result* pResult);
    // Ends the thread after the job under way (waiting requests are dropped).
    void Stop();

private:
    void Run();

    struct Slot
    {
        BOOL bPending = FALSE;
        Job job;
        Result request;
        BOOL bDone = FALSE;
        Result done;
    };
    HWND m_hNotify;
    UINT m_nMessage;
    CCriticalSection m_cs;
    Slot m_aSlot[KINDS];
    BOOL m_bStop = FALSE;
    HANDLE m_hWake;
    std::thread m_thread;
};
