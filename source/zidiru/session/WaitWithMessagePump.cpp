#include "session/WaitWithMessagePump.h"

#include "win/Win32.h"

void WaitWithMessagePump(DWORD dwMilliseconds)
{
    DWORD start = GetTickCount();
    do
    {
        // On the user-interface thread one round of its event loop paints, takes input and
        // dispatches the window queue; elsewhere one message of the queue.
        MSG msg;
        if (!win::RunEventLoopRound() && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        Sleep(1);
    } while (GetTickCount() - start <= dwMilliseconds);
}
