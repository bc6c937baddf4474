#include "launcher/Launcher.h"

#include "afx/AfxWin.h"
#include "win/Path.h"
#include "win/Process.h"
#include "win/Registry.h"
#include "win/SharedWindows.h"
#include "win/Sync.h"
#include "win/TextField.h"
#include "win/Time.h"

#include <algorithm>
#include <string>

namespace
{
CString ReadValue(HKEY key, const char* name)
{
    // Asked for its size first: a value as long as the limit, or longer, is cut, not lost.
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return CString();
    std::string text(size, '\0');
    if (size && RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                                &size) != ERROR_SUCCESS)
        return CString();
    text.resize(std::min<size_t>(size, text.size()));
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    text.resize(win::FitUtf8(text, kMaxValueChars));
    return CString(text.c_str());
}

// The text before the last backslash or slash; empty when there is none.
CString FolderOf(const CString& path)
{
    const std::string& p = path.str();
    size_t at = p.find_last_of("\\/");
    return at == std::string::npos ? CString() : CString(p.substr(0, at).c_str());
}

// A window's title as the launcher reads it: at most kMaxTitleChars characters.
std::string TitleOf(HWND hWnd)
{
    std::string shared;
    if (win::GetSharedWindowTitle(hWnd, shared))
        return shared.substr(0, win::FitUtf8(shared, kMaxTitleChars));
    char title[kMaxTitleChars + 1] = {};
    ::GetWindowText(hWnd, title, int(sizeof title));
    return title;
}

// Whether the window may be the main window by its kind: a visible window without owner (or
// owned by the desktop) that is no tool window, this program's or another's alike.
bool IsCandidate(HWND hWnd)
{
    const HWND owner = GetWindow(hWnd, GW_OWNER);
    return IsWindowVisible(hWnd) && (!owner || owner == GetDesktopWindow()) &&
           !(GetWindowLong(hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

struct Search
{
    const CString* text;
    HWND found;
};

// The test of one window: lParam points to the search; FALSE (enumeration ends) once it matched.
BOOL CALLBACK MatchWindowProc(HWND hWnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search*>(lParam);
    if (!IsCandidate(hWnd) || !IsMainWindowTitle(TitleOf(hWnd).c_str(), *search->text))
        return TRUE;
    search->found = hWnd;
    return FALSE;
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

CString SearchTextOf(const CString& caption)
{
    const std::string& c = caption.str();
    return CString(c.substr(0, win::FitUtf8(c, kSearchChars)).c_str());
}

bool IsMainWindowTitle(const CString& title, const CString& searchText)
{
    return !searchText.IsEmpty() && title.str().find(searchText.str()) != std::string::npos;
}

HWND FindWindowByCaption(const CString& searchText)
{
    Search search{&searchText, nullptr};
    EnumWindows(MatchWindowProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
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
    const CString searchText = SearchTextOf(caption);
    HWND hWnd = FindWindowByCaption(searchText);
    if (!hWnd && bStartAllowed)
    {
        CString folder = FolderOf(path);
        STARTUPINFO si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        // No command line: the program gets its path whole as its name and no arguments, however
        // its folder is named (a line would be split again at its quotes and blanks).
        if (CreateProcess(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                          folder.IsEmpty() ? nullptr : static_cast<LPCSTR>(folder), &si, &pi))
        {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            DWORD start = GetTickCount();
            while (GetTickCount() - start < times.dwStartWaitMs)
            {
                hWnd = FindWindowByCaption(searchText);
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
