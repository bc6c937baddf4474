#include "launcher/Launcher.h"

#include "afx/AfxWin.h"
#include "win/Path.h"
#include "win/Process.h"
#include "win/Registry.h"
#include "win/Sync.h"
#include "win/Time.h"

#include <fstream>
#include <string>

namespace
{
CString ReadValue(HKEY key, const char* name)
{
    char buffer[kMaxValueChars + 1] = {};
    DWORD type = 0, size = sizeof buffer - 1;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return CString();
    buffer[std::min<DWORD>(size, kMaxValueChars)] = '\0';
    return CString(buffer);
}

// The text before the last backslash or slash; empty when there is none.
CString FolderOf(const CString& path)
{
    const std::string& p = path.str();
    size_t at = p.find_last_of("\\/");
    return at == std::string::npos ? CString() : CString(p.substr(0, at).c_str());
}
// The console's title as the station keeps it: text up to the first 0 byte, at most this long.
constexpr size_t kMaxTitleFile = 1024;

CString ReadConsoleTitle()
{
    std::ifstream in(win::NativePath(win::StationRoot() + "\\data\\PID.dat"), std::ios::binary);
    std::string text(kMaxTitleFile, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return CString(text.substr(0, text.find('\0')).c_str());
}
} // namespace

bool ReadMainProgramValues(CString& caption, CString& path)
{
    caption.Empty();
    path.Empty();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kMainProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    caption = ReadValue(key, "DVRCaption");
    path = ReadValue(key, "DVRPath");
    RegCloseKey(key);
    return !caption.IsEmpty() && !path.IsEmpty();
}

bool IsMainWindowTitle(const CString& title, const CString& caption)
{
    const std::string& t = title.str();
    const std::string& c = caption.str();
    if (c.empty())
        return false;
    return t == c || (t.size() > c.size() + 3 && t.compare(0, c.size(), c) == 0 &&
                      t.compare(c.size(), 3, " - ") == 0);
}

HWND FindWindowByCaption(const CString& caption)
{
    HWND hWnd = FindWindow(nullptr, caption);
    if (!hWnd)
    {
        // With a site connected the console's title goes on after the caption; the console
        // keeps its whole title in ".\data\PID.dat" of the station, for its second instance.
        CString title = ReadConsoleTitle();
        if (IsMainWindowTitle(title, caption))
            hWnd = FindWindow(nullptr, title);
    }
    return hWnd && IsWindow(hWnd) ? hWnd : nullptr;
}

bool RaiseToForeground(HWND hWnd)
{
    // A window of this program is restored directly; one of another program is asked to
    // restore itself (WM_SYSCOMMAND travels to other programs, window calls do not).
    ShowWindow(hWnd, SW_RESTORE);
    SendMessage(hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    return SetForegroundWindow(hWnd) != FALSE;
}

bool LaunchMainProgram(bool bStartAllowed, const LaunchTimes& times)
{
    CString caption, path;
    if (!ReadMainProgramValues(caption, path))
        return false;
    HWND hWnd = FindWindowByCaption(caption);
    if (!hWnd && bStartAllowed)
    {
        CString folder = FolderOf(path);
        STARTUPINFO si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        std::string commandLine = "\"" + path.str() + "\"";
        if (CreateProcess(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.IsEmpty() ? nullptr : static_cast<LPCSTR>(folder), &si, &pi))
        {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            DWORD start = GetTickCount();
            while (GetTickCount() - start < times.dwStartWaitMs)
            {
                hWnd = FindWindowByCaption(caption);
                if (hWnd)
                    break;
                Sleep(times.dwRetryMs);
            }
        }
    }
    if (hWnd)
        RaiseToForeground(hWnd);
    return hWnd != nullptr;
}
