// The console's small commands: help, the two panel buttons without effect here, and the
// modem link's file-transfer progress.
#include "shell/MainDlg.h"

#include "session/LanguageFile.h"
#include "shell/OemProfile.h"

#include "win/File.h"
#include "win/HtmlHelp.h"

#include <algorithm>

namespace
{
// The current directory is read as the console always read it.
constexpr DWORD kDirectoryBuffer = 256;
// The transfer progress counts in KB.
constexpr int kKilobyteShift = 10;

// The current directory, or empty when it does not fit the buffer.
CString CurrentDirectory()
{
    char szDirectory[kDirectoryBuffer] = {};
    const DWORD dwLength = ::GetCurrentDirectory(kDirectoryBuffer, szDirectory);
    return dwLength && dwLength < kDirectoryBuffer ? CString(szDirectory) : CString();
}
} // namespace

void CMainDlg::OnHelp()
{
    const CString directory = CurrentDirectory();
    const CString file = directory + "\\Manual\\help.chm";
    // A station without its help file opens nothing (the desktop's opener would only complain of
    // a missing file).
    if (directory.IsEmpty() || ::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES)
        return;
    ::HtmlHelp(m_hWnd, file, HH_DISPLAY_TOC, 0);
}

void CMainDlg::ShowHelp(LPCTSTR lpszTopic)
{
    const CString directory = CurrentDirectory();
    if (directory.IsEmpty())
        return;
    if (g_strLanguageFile == "Korean.txt")
        ::HtmlHelp(m_hWnd, directory + "\\VezeduvEraduvKor.chm>main", HH_DISPLAY_TOC, 0);
    else if (g_strLanguageFile == "English(US).txt")
        ::HtmlHelp(m_hWnd, directory + "\\Manual\\help.chm" + (lpszTopic ? lpszTopic : ""),
                   HH_DISPLAY_TOC, 0);
    // Other languages have no help file.
}

void CMainDlg::OnPanelDown()
{
    // Only the other console layout has this panel.
    if (!IsAltLayout())
        return;
}

void CMainDlg::OnPanelUp()
{
    if (!IsAltLayout())
        return;
}

void CMainDlg::UpdateTransferProgress(long lTotal, long lDone)
{
    if (!m_hWnd)
        return;
    HWND bar = ::GetDlgItem(m_hWnd, IDC_TRANSFER_PROGRESS);
    if (!bar)
        return;
    const long lTotalKb = lTotal >> kKilobyteShift;
    // From the link's thread: the bar takes the values in its own.
    if (lTotal != 0 && lDone == 0)
        ::PostMessage(bar, PBM_SETRANGE32, 0, LPARAM(std::max(lTotalKb, 1L)));
    else if (lTotal != 0)
        ::PostMessage(bar, PBM_SETPOS, WPARAM(lTotalKb > 0 ? lDone >> kKilobyteShift : 1), 0);
    else if (lDone == 0)
        ::PostMessage(bar, PBM_SETPOS, 0, 0);
}
