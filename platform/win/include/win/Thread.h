// Threads. Thread ids are numbered by this process and never reused while it runs; every thread
// has one, including threads not started by CreateThread. A thread handle is signalled when the
// thread has ended. A thread started here has its message queue from the start, so messages
// posted to it at once are never lost.
#pragma once

#include "win/WinTypes.h"
#include "win/WinError.h"
#include "win/Handle.h"

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

#define CREATE_SUSPENDED 0x00000004
#define STILL_ACTIVE 259L

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// The stack size is left to the system (its default is larger than Win32's).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId);

// A pseudo handle meaning the calling thread, accepted by the priority functions.
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();
DWORD GetThreadId(HANDLE hThread);
// STILL_ACTIVE while the thread runs, then what its function returned.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);

// Suspension serves only the start of a thread created with CREATE_SUSPENDED: SuspendThread on a
// thread that is already running fails with ERROR_NOT_SUPPORTED. Both return the previous count.
DWORD ResumeThread(HANDLE hThread);
DWORD SuspendThread(HANDLE hThread);

// Priorities are kept and given back but do not change scheduling.
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);
