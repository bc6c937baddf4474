#include "backup/CdWriteTool.h"

#include "qdb/QUtil.h"
#include "win/Path.h"
#include "win/Process.h"
#include "win/Registry.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace
{
constexpr char kSettingsKey[] = "SOFTWARE\\DAZ4\\SETTINGS";
constexpr char kWriterValue[] = "CdWriter";
constexpr char kDefaultWriter[] = "/dev/sr0";
constexpr char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
// The kind of time backup (the backup dialog's second kind).
constexpr int kTimeBackup = 1;

std::string Writer()
{
    const CString value = CQUtil::GetRegValueString(HKEY_LOCAL_MACHINE, kSettingsKey, kWriterValue);
    return value.IsEmpty() ? kDefaultWriter : std::string(value);
}

// The program's file: in the folder its application path names, else found on $PATH. Empty
// when it is not installed.
std::string FindTool(const char* pszName)
{
    const CString folder = CQUtil::GetRegValueString(
        HKEY_LOCAL_MACHINE, (std::string(kAppPaths) + pszName).c_str(), "Path");
    if (!folder.IsEmpty())
    {
        const std::string file = win::NativePath(std::string(folder) + "\\" + pszName);
        return access(file.c_str(), X_OK) == 0 ? file : std::string();
    }
    const char* pszPath = std::getenv("PATH");
    std::stringstream dirs(pszPath ? pszPath : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
    {
        const std::string file = (dir.empty() ? "." : dir) + "/" + pszName;
        if (access(file.c_str(), X_OK) == 0)
            return file;
    }
    return {};
}

// One argument of a command line as the run-time splits it again: quoted, with the quotes and
// the backslashes before them escaped.
std::string Quote(const std::string& arg)
{
    std::string out = "\"";
    size_t nSlashes = 0;
    for (char c : arg)
    {
        if (c == '\\')
        {
            ++nSlashes;
            continue;
        }
        out.append(c == '"' ? nSlashes * 2 + 1 : nSlashes, '\\');
        nSlashes = 0;
        out += c;
    }
    out.append(nSlashes * 2, '\\');
    return out + "\"";
}

HANDLE Start(const std::vector<std::string>& args)
{
    if (args.empty())
        return nullptr;
    std::string line;
    for (const std::string& arg : args)
        line += (line.empty() ? "" : " ") + Quote(arg);
    STARTUPINFO si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcess(args[0].c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                       nullptr, nullptr, &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}
} // namespace

std::vector<std::string> CdFormatCommand(char cDrive)
{
    const std::string tool = FindTool("xorriso");
    if (tool.empty())
        return {};
    if (!cDrive)
        return {tool, "-outdev", Writer(), "-blank", "as_needed"};
    const std::string folder = win::DriveRoot(cDrive);
    if (folder.empty())
        return {};
    // The disc's files are kept: the gathered folder is added to them in a new session.
    return {tool, "-dev", Writer(), "-map", folder, "/", "-commit"};
}

std::vector<std::string> CdEjectCommand()
{
    const std::string tool = FindTool("eject");
    if (tool.empty())
        return {};
    return {tool, Writer()};
}

HANDLE RunCdFormatTool(CWnd* /*pWnd*/, char cDrive)
{
    return Start(CdFormatCommand(cDrive));
}

HANDLE RunCdEjectTool()
{
    return Start(CdEjectCommand());
}

BOOL IsCdBackup(int nLastBackupKind, const BACKUP_SCHEDULE3& schedule)
{
    const char cDrive = schedule.media[0].szDrive[0];
    return nLastBackupKind == kTimeBackup && std::isalpha(static_cast<unsigned char>(cDrive)) &&
           schedule.media[0].szDrive[1] == ':' && win::DriveKindOf(cDrive) == win::DriveKind::CdRom;
}
