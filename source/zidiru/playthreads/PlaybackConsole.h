// What a play thread asks of the console, which implements it: the picture to show when the
// thread has no picture sink, the play buttons, the search controls around a jump, and, when
// the thread is made, the options of the remote-search store. The play threads reach the
// console only through this. The day rule, the play delay and later changes of the store's
// option are the play thread's own (CPlayThreadControl, CPlayPosition), set by the console.
#pragma once

#include "tools/QTime.h"
#include "win/WinTypes.h"

class CDecodedPicture;

class CPlaybackConsole
{
public:
    virtual ~CPlaybackConsole() = default;

    // Play thread: a decoded picture of a camera taken at the time, in the decoder's planes
    // (the play thread's frame being shown carries it too). It is the decoder's until the call
    // returns: a reader that keeps it takes a reference. FALSE when the console reads packed
    // YUY2: the same picture then comes to ShowPlayFrame.
    virtual BOOL ShowPlayPlanes(const CDecodedPicture& /*picture*/, int /*nCamera*/,
                                const CQTime& /*time*/)
    {
        return FALSE;
    }
    // Play thread: a decoded picture (packed YUY2) of a camera taken at the time.
    virtual BOOL ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight, int nCamera,
                               const CQTime& time) = 0;
    // Play thread: the Play (forward 1) or backward Play (0) button's checked state.
    virtual void SetPlayButtonState(int nForward, int nChecked) = 0;
    // Play thread: the search controls are disabled while a jump runs (bDone FALSE) and enabled
    // again at its end (nKind: 0 a time, 1 a step back, 2 the day's start, 3 its end, 4 idle).
    virtual void NotifyPlaySearch(BOOL bDone, int nKind) = 0;
    // Play thread: the search controls (the search window's time line, day and camera choice,
    // the console's camera buttons) are disabled while a site's recordings play (FALSE) and
    // enabled again when the play stops (TRUE). The console applies the last state told on its
    // own thread; the play buttons and Stop stay usable throughout.
    virtual void NotifySearchControls(BOOL bEnable) = 0;
    // Play thread: sound plays at normal speed only; the console's speed step goes back to 0
    // and its speed display shows it.
    virtual void ResetPlaySpeed() {}
    // The thread's maker, as it makes it: the remote-search store's drive letter and whether
    // it is kept ("Remote search data save").
    virtual char GetSaveDrive() = 0;
    virtual BOOL GetSaveRemoteSearch() = 0;
    // Any thread but the play thread: waits for the manual-reset event while the play thread
    // runs a long request (the console pumps its messages with its controls disabled).
    virtual void WaitForPlayThread(HANDLE hDone) = 0;
};
