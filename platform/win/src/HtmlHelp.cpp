#include "win/HtmlHelp.h"

#include "win/Path.h"
#include "win/Process.h"

#include <mutex>

namespace
{
// The desktop's own opener, found in $PATH.
constexpr const char kOpener[] = "xdg-open";

std::mutex g_hookLock;
std::function<void(const std::string&)> g_hook;
} // namespace

HWND HtmlHelp(HWND, LPCSTR pszFile, UINT uCommand, DWORD_PTR)
{
    if (!pszFile || (uCommand != HH_DISPLAY_TOPIC && uCommand != HH_DISPLAY_TOC))
        return nullptr;
    std::string file = pszFile;
    file = file.substr(0, file.find('>'));
    file = file.substr(0, file.find("::"));
    std::string native = win::NativePath(file);
    if (native.empty())
        return nullptr;
    // A relative path cannot pass for one of the opener's options.
    if (native[0] != '/')
        native = "./" + native;
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = g_hook;
    }
    if (hook)
    {
        hook(native);
        return nullptr;
    }
    // The path is one argument of its own: nothing in it reaches a shell.
    win::StartDetached({kOpener, native});
    return nullptr;
}

void win::SetHtmlHelpHookForTest(std::function<void(const std::string& file)> hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_hook = std::move(hook);
}
