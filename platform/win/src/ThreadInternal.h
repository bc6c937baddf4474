// Links between the thread and message parts of this layer.
#pragma once

#include "win/WinTypes.h"

namespace win
{

// A fresh thread id, and making it the calling thread's id (done first thing by a new thread).
DWORD NewThreadId();
void AdoptThreadId(DWORD threadId);

// Gives a thread its message queue before it starts, so PostThreadMessage to it succeeds at once.
void CreateQueueFor(DWORD threadId);
// Drops a queue made for a thread that could not be started.
void RemoveQueue(DWORD threadId);
// Ends the calling thread's messages: its windows are destroyed (with WM_DESTROY when
// `destroyWindows`), senders waiting on it get 0, and later posts to it fail.
void EndThreadMessages(bool destroyWindows);

} // namespace win
