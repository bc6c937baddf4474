// The point-of-sale server's requests to show a camera's recording: handed to the console's
// window (message 0x34D4) and waited for on the server thread.
#pragma once

#include "afx/Time.h"
#include "win/WinTypes.h"

// The request awaiting the console, with its answer.
struct CPosShowRequest
{
    int nCamera = 0;
    CTime time;
    // Names the request in its message: a message that outlived its request finds none.
    LPARAM nSerial = 0;
    BOOL bPending = FALSE;
    BOOL bResult = FALSE;
};

class CPosShowNotifier
{
public:
    static constexpr UINT WM_POS_SHOW_REQUEST = 0x34D4;

    // Server thread: posts the request to hOwner and waits for the console's answer, or for
    // hStop (the server is stopping; the answer is then 0). Process-wide one request at a time.
    static BOOL RequestShow(HWND hOwner, HANDLE hStop, int nCamera, const CTime& time);
    // User-interface thread, for message 0x34D4 (lParam): the request's camera and time; FALSE
    // when it has already been ended.
    static BOOL GetRequest(LPARAM lParam, int* pnCamera, CTime* pTime);
    // User-interface thread: answers the request (a stale one is ignored) and wakes the server.
    static void Complete(LPARAM lParam, BOOL bResult);
    // Any thread, once no server runs: frees the single instance.
    static void DestroyInstance();

    ~CPosShowNotifier();

private:
    CPosShowNotifier();

    CPosShowRequest m_request;
    HANDLE m_hCompleted = nullptr;
};
