#include "backup/CdWriteTool.h"

#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "lang/LangManager.h"
#include "qdb/QUtil.h"
#include "session/WaitWithMessagePump.h"
#include "win/Path.h"
#include "win/Process.h"
#include "win/Registry.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{
constexpr char kSettingsKey[] = "SOFTWARE\\DAZ4\\SETTINGS";
constexpr char kWriterValue[] = "CdWriter";
constexpr char kDefaultWriter[] = "/dev/sr0";
constexpr char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RUN";
// The kind of time backup (the backup dialog's second kind).
constexpr int kTimeBackup = 1;

// A packet-writing program: its application path's key name and its program file.
struct PacketTool
{
    const char* pszAppPath;
    const char* pszProgram;
};
constexpr PacketTool kDirectCd{"DIRECTCD.EXE", "DirectCd.exe"};
constexpr PacketTool kDragToDisc{"DrgToDsc.exe", "DrgToDsc.exe"};
constexpr PacketTool kInCd{"InCD.EXE", "InCD.exe"};

// InCD's tray menu: a message it registers, posted with these values, opens its window; its
// window takes command 2001 as eject. The dialog it opens holds these three controls.
constexpr char kInCdTrayMessage[] = "BSUDFMESSAGETASKTRY";
constexpr WPARAM kInCdTrayId = 100;
constexpr LPARAM kInCdTrayOpen[] = {514, 515};
constexpr WPARAM kInCdEjectCommand = 2001;
constexpr int kInCdDialogControls[] = {12323, 12324, 12326};
// How long InCD takes to open its dialog after the tray message.
constexpr DWORD kInCdDialogMs = 1000;

std::string Writer()
{
    const CString value = CQUtil::GetRegValueString(HKEY_LOCAL_MACHINE, kSettingsKey, kWriterValue);
    return value.IsEmpty() ? kDefaultWriter : std::string(value);
}

bool IsProgramFile(const std::string& nativePath)
{
    struct stat st;
    return stat(nativePath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(nativePath.c_str(), X_OK) == 0;
}

// The program file of a packet-writing tool (design path) when its application path names an
// installed program, else empty. As programs are started, "x.exe" may be the file "x".
std::string InstalledProgram(const PacketTool& tool)
{
    const CString folder = CQUtil::GetRegValueString(
        HKEY_LOCAL_MACHINE, (std::string(kAppPaths) + tool.pszAppPath).c_str(), "Path");
    if (folder.IsEmpty())
        return {};
    const std::string program = std::string(folder) + "\\" + tool.pszProgram;
    const std::string native = win::NativePath(program);
    constexpr size_t kExe = 4;
    const bool bFound =
        IsProgramFile(native) ||
        (native.size() > kExe && strcasecmp(native.c_str() + native.size() - kExe, ".exe") == 0 &&
         IsProgramFile(native.substr(0, native.size() - kExe)));
    return bFound ? program : std::string();
}

// Opens the program as the shell opens it: no parameters, the current folder as its own.
void Open(const std::string& program)
{
    ShellExecute(nullptr, nullptr, program.c_str(), nullptr, ".", SW_SHOWNORMAL);
}

HWND FindTitled(const char* pszTitle)
{
    return FindWindow(nullptr, pszTitle);
}

HWND FindInCdWindow()
{
    const HWND hWnd = FindTitled("B's CLiP");
    return hWnd ? hWnd : FindTitled("InCD");
}

void RaiseTopmost(HWND hWnd, bool bCentre)
{
    SetForegroundWindow(hWnd);
    RECT rc{};
    int x = 0, y = 0;
    if (bCentre && GetWindowRect(hWnd, &rc))
    {
        x = (GetSystemMetrics(SM_CXSCREEN) - (rc.right - rc.left)) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - (rc.bottom - rc.top)) / 2;
    }
    SetWindowPos(hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | (bCentre ? 0 : SWP_NOMOVE));
}

BOOL CALLBACK FocusInCdDialog(HWND hWnd, LPARAM)
{
    char szClass[16] = {};
    GetClassName(hWnd, szClass, sizeof szClass);
    if (std::string(szClass) != WC_DIALOG)
        return TRUE;
    for (int id : kInCdDialogControls)
        if (!GetDlgItem(hWnd, id))
            return TRUE;
    PostMessage(hWnd, WM_SETFOCUS, 0, 0);
    SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetFocus(hWnd);
    return FALSE;
}

// InCD: started unless it starts with the system, its tray window asked to open its dialog,
// which is brought to the front.
void StartInCd(const std::string& program)
{
    if (CQUtil::GetRegValueString(HKEY_LOCAL_MACHINE, kRunKey, "InCD").IsEmpty())
        Open(program);
    const HWND hWnd = FindInCdWindow();
    if (!hWnd)
        return;
    const UINT nTray = RegisterWindowMessage(kInCdTrayMessage);
    for (LPARAM open : kInCdTrayOpen)
        PostMessage(hWnd, nTray, kInCdTrayId, open);
    WaitWithMessagePump(kInCdDialogMs);
    EnumWindows(FocusInCdDialog, 0);
}

// The packet-writing programs in turn, each started and looked for right away; the first whose
// window is there is raised. FALSE when none of them is installed.
BOOL StartPacketTool()
{
    const std::string directCd = InstalledProgram(kDirectCd);
    if (!directCd.empty())
    {
        Open(directCd);
        if (const HWND hWnd = FindTitled("DirectCD"))
        {
            RaiseTopmost(hWnd, false);
            return TRUE;
        }
    }
    const std::string dragToDisc = InstalledProgram(kDragToDisc);
    if (!dragToDisc.empty())
    {
        Open(dragToDisc);
        if (const HWND hWnd = FindTitled("DrgToDsc"))
        {
            RaiseTopmost(hWnd, true);
            return TRUE;
        }
    }
    const std::string inCd = InstalledProgram(kInCd);
    if (!inCd.empty())
        StartInCd(inCd);
    return !directCd.empty() || !dragToDisc.empty() || !inCd.empty();
}

BOOL IsPacketToolInstalled()
{
    for (const PacketTool& tool : {kDirectCd, kDragToDisc, kInCd})
        if (!InstalledProgram(tool).empty())
            return TRUE;
    return FALSE;
}

// xorriso's file: in the folder its application path names, else found on $PATH. Empty when
// it is not installed.
std::string FindXorriso()
{
    constexpr char kName[] = "xorriso";
    const CString folder = CQUtil::GetRegValueString(
        HKEY_LOCAL_MACHINE, (std::string(kAppPaths) + kName).c_str(), "Path");
    if (!folder.IsEmpty())
    {
        const std::string file = win::NativePath(std::string(folder) + "\\" + kName);
        return IsProgramFile(file) ? file : std::string();
    }
    const char* pszPath = std::getenv("PATH");
    std::stringstream dirs(pszPath ? pszPath : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
    {
        const std::string file = (dir.empty() ? "." : dir) + "/" + kName;
        if (IsProgramFile(file))
            return file;
    }
    return {};
}

CdToolStart StartWriter(const std::vector<std::string>& command)
{
    if (command.empty())
        return {FindXorriso().empty() ? CdToolStart::MISSING : CdToolStart::FAILED, nullptr};
    const HANDLE hProcess = win::StartProcess(command);
    return {hProcess ? CdToolStart::STARTED : CdToolStart::FAILED, hProcess};
}

const char* JobName(int nJob)
{
    switch (nJob)
    {
        case CD_JOB_FORMAT:
            return "formatting the disc";
        case CD_JOB_EJECT:
            return "ejecting the disc";
        default:
            return "writing the backup onto the disc";
    }
}

const char* FailureKey(int nJob)
{
    switch (nJob)
    {
        case CD_JOB_FORMAT:
            return "_IDS_MSG_CD_FORMAT_FAIL";
        case CD_JOB_EJECT:
            return "_IDS_MSG_CD_EJECT_FAIL";
        default:
            return "_IDS_MSG_CD_WRITE_FAIL";
    }
}

// The language's text with its "%s" replaced (the text is not a format).
std::string FillIn(std::string text, const std::string& value)
{
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}
} // namespace

std::vector<std::string> CdFormatCommand()
{
    const std::string tool = FindXorriso();
    if (tool.empty())
        return {};
    return {tool, "-outdev", Writer(), "-blank", "as_needed"};
}

std::vector<std::string> CdWriteCommand(char cDrive, const std::vector<std::string>& files)
{
    const std::string tool = FindXorriso();
    const std::string folder = win::DriveRoot(cDrive);
    if (tool.empty() || folder.empty())
        return {};
    // Each file goes where it lies under the drive's folder; what the disc holds is kept, and
    // the earlier backups the folder still holds are not written again. File names are taken
    // as they are, never as patterns.
    std::vector<std::string> command = {tool,     "-disk_pattern", "off",  "-dev",
                                        Writer(), "-map_l",        folder, "/"};
    const size_t nFixed = command.size();
    for (const std::string& file : files)
        if (file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 &&
            file[folder.size()] == '/')
            command.push_back(file);
    if (command.size() == nFixed)
        return {};
    command.insert(command.end(), {"--", "-commit"});
    return command;
}

std::vector<std::string> CdEjectCommand()
{
    const std::string tool = FindXorriso();
    if (tool.empty())
        return {};
    return {tool, "-outdev", Writer(), "-eject", "all"};
}

CdToolStart RunCdFormatTool(CWnd* /*pWnd*/)
{
    if (StartPacketTool())
        return {CdToolStart::PACKET_TOOL, nullptr};
    return StartWriter(CdFormatCommand());
}

CdToolStart RunCdFormatTool(CWnd* /*pWnd*/, char cDrive, const std::vector<std::string>& files)
{
    if (StartPacketTool())
        return {CdToolStart::PACKET_TOOL, nullptr};
    return StartWriter(CdWriteCommand(cDrive, files));
}

CdToolStart RunCdEjectTool()
{
    if (const HWND hWnd = FindInCdWindow())
    {
        for (int i = 0; i < 2; ++i)
            PostMessage(hWnd, WM_COMMAND, kInCdEjectCommand, 0);
        return {CdToolStart::PACKET_TOOL, nullptr};
    }
    if (IsPacketToolInstalled())
        return {CdToolStart::PACKET_TOOL, nullptr};
    return StartWriter(CdEjectCommand());
}

BOOL IsCdBackup(int nLastBackupKind, const BACKUP_SCHEDULE3& schedule)
{
    const char cDrive = schedule.media[0].szDrive[0];
    return nLastBackupKind == kTimeBackup && std::isalpha(static_cast<unsigned char>(cDrive)) &&
           schedule.media[0].szDrive[1] == ':' && win::DriveKindOf(cDrive) == win::DriveKind::CdRom;
}

void ReportCdJob(HWND hOwner, const std::string& strCaption, int nJob, char cDrive, CdJobEnd end)
{
    const std::string folder = nJob == CD_JOB_WRITE ? win::DriveRoot(cDrive) : std::string();
    if (end == CdJobEnd::DONE)
    {
        std::fprintf(stderr, "norvale: %s: done\n", JobName(nJob));
        return;
    }
    std::fprintf(stderr, "norvale: %s: %s%s%s\n", JobName(nJob),
                 end == CdJobEnd::MISSING ? "xorriso is not installed" : "xorriso failed",
                 folder.empty() ? "" : "; the backup stays in ", folder.c_str());
    std::string text(CLangManager::LoadString(
        end == CdJobEnd::MISSING ? "_IDS_MSG_CD_WRITER_MISSING" : FailureKey(nJob)));
    if (!folder.empty())
        text += "\n" +
                FillIn(std::string(CLangManager::LoadString("_IDS_MSG_CD_BACKUP_STAYS")), folder);
    ::MessageBox(hOwner, text.c_str(), strCaption.c_str(), MB_OK | MB_ICONWARNING);
}
