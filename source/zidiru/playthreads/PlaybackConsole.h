// What a play thread asks of the console, which implements it: the picture to show when the
// thread has no picture sink, the wait for a job of the play thread, and, when the thread is
// made, the options of the remote-search store. The play threads reach the console only through
// this. The day rule, the play delay and later changes of the store's option are the play
// thread's own (CPlayThreadControl, CPlayPosition), set by the console; the play buttons, the
// search controls and the speed step are told through the console's CPlayNotices, which posts
// the console a notice.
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
    // The thread's maker, as it makes it: the remote-search store's drive letter and whether
    // it is kept ("Remote search data save").
    virtual char GetSaveDrive() = 0;
    virtual BOOL GetSaveRemoteSearch() = 0;
    // Any thread but the play thread: waits for the manual-reset event while the play thread
    // runs a long request (the console pumps its messages with its controls disabled).
    virtual void WaitForPlayThread(HANDLE hDone) = 0;
};
