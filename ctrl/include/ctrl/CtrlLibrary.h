// The entry point of the controls library, called by the loader for the process's attach and
// detach; TRUE unless the library cannot start.
#pragma once

#include "win/WinTypes.h"

#ifndef DLL_PROCESS_ATTACH
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#endif

extern "C" BOOL WINAPI CtrlDllMain(HINSTANCE hInstance, DWORD reason, LPVOID reserved);
