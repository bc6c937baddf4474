#include "session/WaitWithMessagePump.h"

#include "win/Win32.h"

void WaitWithMessagePump(DWORD dwMilliseconds)
{
    DWORD start = GetTickCount();
    do
    {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        Sleep(1);
    } while (GetTickCount() - start <= dwMilliseconds);
}
