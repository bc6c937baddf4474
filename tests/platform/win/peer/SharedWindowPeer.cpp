// Another program for the shared-window tests: one top-level window titled argv[1], shared with
// the user's other programs. It prints "ready" once the window can be found, answers message
// WM_USER + 1 with twice its wParam and ends on message 0x6BC with the wParam as exit code (on
// 0x6BD the same through quick_exit, as the console ends).
#include "win/Message.h"
#include "win/SharedWindows.h"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr UINT kDouble = WM_USER + 1;
constexpr UINT kEnd = 0x6BC;
constexpr UINT kQuickEnd = 0x6BD;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == kDouble)
        return LRESULT(w * 2);
    if (msg == kEnd)
    {
        PostQuitMessage(int(w));
        return 0;
    }
    if (msg == kQuickEnd)
        std::quick_exit(int(w));
    return DefWindowProc(hwnd, msg, w, l);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "PeerWindow";
    RegisterClass(&wc);
    if (!win::ShareTopLevelWindows() || !CreateWindowEx(0, "PeerWindow", argv[1], 0, 0, 0, 10, 10,
                                                        nullptr, nullptr, nullptr, nullptr))
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
    return int(msg.wParam);
}
