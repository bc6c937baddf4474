// Another program for the shared-window tests: one shown top-level window titled argv[1], shared
// with the user's other programs, made after the windows the further arguments ask for
// ("hidden:TITLE" one never shown, "tool:TITLE" a shown tool window). It prints "ready" once the
// windows can be found, answers message WM_USER + 1 with twice its wParam, brings its window to
// the top on WM_USER + 2 and ends on message 0x6BC with the wParam as exit code (on 0x6BD the
// same through quick_exit, as the console ends).
#include "win/Message.h"
#include "win/SharedWindows.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr UINT kDouble = WM_USER + 1;
constexpr UINT kRaise = WM_USER + 2;
constexpr DWORD kVisible = 0x10000000L;    // WS_VISIBLE
constexpr DWORD kToolWindow = 0x00000080L; // WS_EX_TOOLWINDOW
constexpr UINT kEnd = 0x6BC;
constexpr UINT kQuickEnd = 0x6BD;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == kDouble)
        return LRESULT(w * 2);
    if (msg == kRaise)
    {
        win::RaiseInZOrder(hwnd);
        return 0;
    }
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
    if (argc < 2)
        return 2;
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "PeerWindow";
    RegisterClass(&wc);
    if (!win::ShareTopLevelWindows())
        return 3;
    const auto make = [](DWORD exStyle, const char* title, DWORD style)
    {
        return CreateWindowEx(exStyle, "PeerWindow", title, style, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr) != nullptr;
    };
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool made = arg.rfind("hidden:", 0) == 0 ? make(0, argv[i] + 7, 0)
                          : arg.rfind("tool:", 0) == 0 ? make(kToolWindow, argv[i] + 5, kVisible)
                                                       : false;
        if (!made)
            return 3;
    }
    if (!make(0, argv[1], kVisible))
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
    return int(msg.wParam);
}
