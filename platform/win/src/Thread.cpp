#include "win/Thread.h"

#include <atomic>

namespace
{
std::atomic<DWORD> g_nextThreadId{4};
thread_local DWORD t_threadId = 0;
} // namespace

DWORD GetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(4);
    return t_threadId;
}
