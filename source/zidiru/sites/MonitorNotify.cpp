#include "sites/MonitorNotify.h"

#include "win/Message.h"
#include "win/Path.h"

#include <cstring>
#include <fstream>

namespace
{
const char kMonitorFile[] = "health.pid";
// The most of the file that names the window.
constexpr size_t kMaxTitle = 256;
// A monitor that hangs must not hang the station's window with it.
constexpr UINT kSendTimeoutMs = 2000;
} // namespace

BOOL NotifyMonitorWindow(UINT nMessage)
{
    std::ifstream in(win::NativePath(kMonitorFile), std::ios::binary);
    if (!in)
        return FALSE;
    char title[kMaxTitle + 1] = {};
    in.read(title, kMaxTitle);
    if (in.gcount() <= 0)
        return FALSE;
    const HWND hWnd = FindWindow(nullptr, title);
    if (!hWnd)
        return FALSE;
    DWORD_PTR result = 0;
    SendMessageTimeout(hWnd, nMessage, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
    return TRUE;
}
