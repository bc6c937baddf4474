/*
 * Starts the console and takes it down again. InitInstance works in a fixed order: working folder,
 * language, installation checks, hand-over to a console already running, screen and socket checks,
 * the global objects, the password question, the window and the point-of-sale server. Each failed
 * step returns FALSE, and m_bConsoleOpened tells ExitInstance whether the console it takes down
 * ever ran. The start command line selects the start flags; a full set of direct-connect options
 * is first written to request files and replaced by "/R". InitWorkingFolders stands apart and
 * fills the folder globals.
 */
#include "shell/MainApp.h"

#include "afx/AfxWin.h"
#include "afx/Debug.h"
#include "devicesetup/SetupBlockFile.h"
#include "lang/LangManager.h"
#include "session/LanMode.h"
#include "live/DDrawRenderer.h"
#include "setup/SetupManager.h"
#include "session/SiteInfo.h"
#include "shell/CommandLineParser.h"
#include "shell/ConsoleTitleFile.h"
#include "shell/EmergencyConnectSocket.h"
#include "session/LanguageFile.h"
#include "live/PosServerThread.h"
#include "shell/MainDlg.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"
#include "shell/ProgramPassword.h"
#include "shell/ResString.h"
#include "shell/Resource.h"
#include "devicesetup/SkinLayout.h"
#include "session/UserManagementClient.h"
#include "sites/AutoLoginFile.h"
#include "sites/PortSettings.h"
#include "sites/StationSettings.h"
#include "win/File.h"
#include "win/Process.h"
#include "win/Sync.h"
#include "win/System.h"
#include "win/Path.h"
#include "win/Registry.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

// Defined ahead of the strings below, so its constructor and destructor must not use them: they
// are constructed later and destroyed earlier.
CMainApp theApp;

BEGIN_MESSAGE_MAP(CMainApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CString g_strImageFolder;
// This and the RAM data folder stay empty until InitWorkingFolders runs; InitInstance sets the
// image folder.
CString g_strWorkingFolder;
CString g_strRamDataFolder;

CMainApp::CMainApp() : CWinApp(nullptr) {}

CMainApp::~CMainApp()
{
    delete m_pEmergencyConnect;
    delete m_pEmergencyListen;
}

// ======================= start-up =======================

namespace
{
const char kSettingsKey[] = "SOFTWARE\\DAZ4\\SETTINGS";
const char kOemKey[] = "software\\daz4";
const char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VEZEDUVERADUV";
const char kInstanceMutex[] = "Norvale Zididi";
// The console's OEM types; both give the same objects.
constexpr DWORD kOemTypeA = 44;
constexpr DWORD kOemTypeB = 64;
// The screen the console needs.
constexpr int kMinScreenWidth = 1024;
constexpr int kMinScreenBits = 24;
// Start mode codes of the hand-over message.
constexpr WPARAM kRequestLive = 1, kRequestSearch = 2, kRequestSetup = 3, kRequestRemote = 4;
constexpr UINT kStartupConnectDelayMs = 2000;

// The instance mutex: held for the process's life; nothing tests it.
struct InstanceMutex
{
    // CreateMutex returns a handle even when the name exists and reports that through
    // GetLastError, so no call may come between the two. A later process gives its handle up at
    // once and so does not prolong the life of the name.
    InstanceMutex()
    {
        m_hMutex = CreateMutex(nullptr, FALSE, kInstanceMutex);
        if (m_hMutex && GetLastError() == ERROR_ALREADY_EXISTS)
        {
            CloseHandle(m_hMutex);
            m_hMutex = nullptr;
        }
    }
    ~InstanceMutex()
    {
        if (m_hMutex)
            CloseHandle(m_hMutex);
    }
    HANDLE m_hMutex = nullptr;
};

// Takes a language key, not a text, so the language has to be loaded before the first call.
void ShowStartupMessage(LPCTSTR lpszKey)
{
    AfxMessageBox(CLangManager::LoadString(lpszKey));
}

// Succeeds with exactly four bytes of data. A longer value fails in the query, which knows the
// buffer size from cb, and a shorter one fails the size test. The registry type is fetched but not
// tested, and dwOemType counts only when the result is TRUE.
BOOL ReadOemType(DWORD& dwOemType)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kOemKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    DWORD dwType = 0, cb = sizeof dwOemType;
    const LONG r = RegQueryValueEx(hKey, "coemtype", nullptr, &dwType,
                                   reinterpret_cast<BYTE*>(&dwOemType), &cb);
    RegCloseKey(hKey);
    return r == ERROR_SUCCESS && cb == sizeof dwOemType;
}

// Writes the default "0" when the value is absent and leaves an existing one alone, whatever its
// type. Failures are silent, so start-up goes on without it.
void EnsureDisplayType()
{
    HKEY hKey = nullptr;
    bool present = false;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS)
    {
        present = RegQueryValueEx(hKey, "DisplayType", nullptr, nullptr, nullptr, nullptr) ==
                  ERROR_SUCCESS;
        RegCloseKey(hKey);
    }
    // When the value is present the key is not opened a second time, so this return leaves no
    // handle open.
    if (present ||
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return;
    // Two bytes: the digit and the terminator, which belongs to the size of a REG_SZ value.
    RegSetValueEx(hKey, "DisplayType", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 2);
    RegCloseKey(hKey);
}

// Positions past the end count as no digit, so callers need no length test of their own. The cast
// keeps isdigit defined for bytes above 127.
bool IsDigits(const CString& text, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        if (i >= text.GetLength() || !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// A decimal number in a range, all of the text; false for anything else.
bool ParseNumber(const CString& text, long lo, long hi, long& value)
{
    // IsDigits is true for zero characters, hence the test for empty text. Nine digits give at
    // most 999999999, which fits a 32-bit long, so strtol cannot overflow.
    if (text.IsEmpty() || !IsDigits(text, 0, text.GetLength()) || text.GetLength() > 9)
        return false;
    value = std::strtol(text, nullptr, 10);
    return value >= lo && value <= hi;
}

// The request files hold the site's password: readable by the user alone, and whole or absent.
bool WriteWhole(const char* path, const void* data, size_t size)
{
    const std::string target = win::NativePath(path);
    const std::string temporary = target + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode passed to open applies just to a newly created file; fchmod also narrows a leftover
    // temporary file before any byte is written. A short write counts as a failure.
    const bool written =
        ::fchmod(fd, 0600) == 0 && ::write(fd, data, size) == static_cast<ssize_t>(size);
    // close stands first so that it runs whether or not the write succeeded. The rename is reached
    // after both went well and replaces the target in one step; until then an older target stays
    // as it was.
    if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
} // namespace

// GetVersion has its top bit clear on the NT family.
BOOL CMainApp::IsWindowsNT()
{
    return (GetVersion() & 0x80000000u) == 0;
}

// Lengths are passed explicitly both ways, so a zero byte does not cut the text short. The leading
// :: selects the free function; without it the member's own name would hide it.
CString CMainApp::ScrambleString(const CString& strText)
{
    const std::string out = ::ScrambleString(std::string(strText, size_t(strText.GetLength())));
    return CString(out.data(), int(out.size()));
}

// Looks in the current directory, so the station root must have been entered before. The message
// names the missing files by number: "1", " 2" or "1 2" between head and tail.
BOOL CMainApp::CheckLibraryFiles()
{
    CString missing;
    if (GetFileAttributes(".\\Picn1220.ssm") == INVALID_FILE_ATTRIBUTES)
        missing += "1";
    if (GetFileAttributes(".\\Picn1820.ssm") == INVALID_FILE_ATTRIBUTES)
        missing += " 2";
    if (missing.IsEmpty())
        return TRUE;
    const CString text = CLangManager::LoadString("_IDS_LIB_NOEXIST_MSG_HEAD") + missing +
                         CLangManager::LoadString("_IDS_LIB_NOEXIST_MSG_TAIL");
    MessageBox(nullptr, text, "", MB_ICONWARNING);
    return FALSE;
}

// Splits the raw command line, not the copy that may have become "/R". "WEB a b c d" gives a, b, c
// and d: the blank added at the end closes the last item. Fewer than four items are refused, a
// fifth is ignored, and two blanks in a row make an empty item.
BOOL CMainApp::ParseWebArguments()
{
    std::memset(m_aszWebArguments, 0, sizeof m_aszWebArguments);
    const std::string line = std::string(m_lpCmdLine ? m_lpCmdLine : "") + " ";
    // The items start after "WEB" and its blank.
    constexpr size_t kFirstItem = 4;
    constexpr int kItems = 4;
    std::string items[kItems];
    size_t from = kFirstItem;
    for (auto& item : items)
    {
        const size_t blank = from <= line.size() ? line.find(' ', from) : std::string::npos;
        if (blank == std::string::npos)
            return FALSE;
        item = line.substr(from, blank - from);
        // A field holds at most 99 bytes and its terminator: a longer item is no request.
        if (item.size() >= WEB_ARGUMENT_SIZE)
            return FALSE;
        from = blank + 1;
    }
    // Copied once all four have passed, so a refused line leaves the fields zeroed. The extra byte
    // is the terminator.
    for (int i = 0; i < kItems; ++i)
        std::memcpy(m_aszWebArguments[i], items[i].c_str(), items[i].size() + 1);
    m_bWebStart = 1;
    SetStartedWithConnectArguments(TRUE);
    return TRUE;
}

// Gives the file name after the last backslash, or the whole value if it has none; an empty string
// means that the key or value could not be read.
CString CMainApp::GetMainModuleName()
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return CString();
    char value[256] = {};
    // One byte less than the buffer, so the text stays terminated even if the stored value has no
    // terminator.
    DWORD dwType = 0, cb = sizeof value - 1;
    const LONG r = RegQueryValueEx(hKey, "Installed MainModule", nullptr, &dwType,
                                   reinterpret_cast<BYTE*>(value), &cb);
    RegCloseKey(hKey);
    if (r != ERROR_SUCCESS)
        return CString();
    const char* slash = std::strrchr(value, '\\');
    return CString(slash ? slash + 1 : value);
}

// Counts processes by file name without regard to case, the calling one included, which is why
// InitInstance compares with 2. A failed snapshot or a null name counts as 0.
int CMainApp::CountRunningInstances(LPCTSTR lpszFileName)
{
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    PROCESSENTRY32 entry{};
    // Process32First fails unless the structure's size is set.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(hSnapshot, &entry); more;
         more = Process32Next(hSnapshot, &entry))
    {
        const char* slash = std::strrchr(entry.szExeFile, '\\');
        const char* name = slash ? slash + 1 : entry.szExeFile;
        if (lpszFileName && strcasecmp(name, lpszFileName) == 0)
            ++count;
    }
    CloseHandle(hSnapshot);
    return count;
}

// The set-up and about windows are closed before the client's main one. SendMessage waits for each
// to handle the message, and a title that is not found is skipped.
void CMainApp::CloseDdnsClientWindows()
{
    const struct
    {
        const char* title;
        WPARAM wParam;
    } windows[] = {{"DDNS Client Setup", 0}, {"About DDNSClient", 0}, {"DDNS Client", 1}};
    for (auto& w : windows)
        if (HWND hwnd = FindWindow(nullptr, w.title))
            ::SendMessage(hwnd, WM_CLOSE, w.wParam, 0);
}

// Turns the options -s, -t, -c, -d and -b into two request files. If an option is missing or
// malformed, or a file cannot be written, it returns FALSE and leaves strCommandLine as it was.
BOOL CMainApp::WriteDirectConnectFiles(CString& strCommandLine)
{
    CCommandLineParser parser;
    parser.Parse(m_argc, m_argv);
    for (const char* option : {"-s", "-t", "-c", "-d", "-b"})
        if (!parser.HasOption(option))
            return FALSE;
    // Zeroed first: the address is copied below without its terminator, and the remaining zeros
    // end both fields.
    tagSITEINFO site{};
    const CString address = parser.GetValue("-s", 0, "0.0.0.0");
    // The address and name fields hold 15 and 63 bytes: a longer address is no request.
    if (address.GetLength() >= int(sizeof site.szAddress))
        return FALSE;
    long port = 0;
    if (!ParseNumber(parser.GetValue("-t", 0, "0"), 0, 0xFFFF, port))
        return FALSE;
    site.wControlPort = WORD(port);
    site.wPassword = GetDefaultSitePassword();
    std::memcpy(site.szAddress, LPCTSTR(address), size_t(address.GetLength()));
    std::memcpy(site.szSiteCode, "100-000", 8);
    std::memcpy(site.szName, LPCTSTR(address), size_t(address.GetLength()));

    // Date MMDDYYYY and time HH?MM?SS.
    const CString date = parser.GetValue("-d", 0, "0");
    const CString time = parser.GetValue("-b", 0, "0");
    constexpr int kFieldLength = 8;
    if (date.GetLength() != kFieldLength || time.GetLength() != kFieldLength ||
        !IsDigits(date, 0, kFieldLength) || !IsDigits(time, 0, 2) || !IsDigits(time, 3, 2) ||
        !IsDigits(time, 6, 2))
        return FALSE;
    // "03152024" and "14:05:30" give month 2, as tm counts from 0, day 15, year 124 and 14:05:30.
    // mktime carries excess over: 32 January becomes 1 February.
    std::tm local{};
    local.tm_mon = std::atoi(std::string(LPCTSTR(date), 2).c_str()) - 1;
    local.tm_mday = std::atoi(std::string(LPCTSTR(date) + 2, 2).c_str());
    local.tm_year = std::atoi(std::string(LPCTSTR(date) + 4, 4).c_str()) - 1900;
    local.tm_hour = std::atoi(std::string(LPCTSTR(time), 2).c_str());
    local.tm_min = std::atoi(std::string(LPCTSTR(time) + 3, 2).c_str());
    local.tm_sec = std::atoi(std::string(LPCTSTR(time) + 6, 2).c_str());
    // A negative value lets mktime decide whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    const std::time_t start = std::mktime(&local);

    long camera = 0;
    constexpr long kMaxCamera = 32;
    if (!ParseNumber(parser.GetValue("-c", 0, "0"), 1, kMaxCamera, camera))
        return FALSE;
    // The start time, then a mask with one bit for the camera: camera 5 gives 1 << 4 = 16. The
    // shift is unsigned because camera 32 reaches the top bit.
    const int32_t request[2] = {int32_t(start), int32_t(uint32_t(1) << (camera - 1))};
    if (!WriteWhole("ZidiruDConnect.dat", &site, sizeof site) ||
        !WriteWhole(".\\rcam.dat", request, sizeof request))
        return FALSE;
    strCommandLine = "/R";
    return TRUE;
}

// The type is tested before anything is allocated, so FALSE leaves no object behind. The globals
// own the objects; ExitInstance or the failed-create branch of InitInstance deletes them.
BOOL CMainApp::CreateMainObjects(DWORD dwOemType)
{
    if (dwOemType != kOemTypeA && dwOemType != kOemTypeB)
        return FALSE;
    g_pSkinLayout = new CSkinLayout;
    g_pOemProfile = new COemProfile;
    g_pMainDlg = new CMainSkinDlg;
    return TRUE;
}

BOOL CMainApp::InitInstance()
{
    m_bConsoleOpened = FALSE;
    static InstanceMutex s_instanceMutex;
    // The program folder is the station root and the working folder.
    win::EnterStationRoot();
    // The setup library keeps its files there.
    {
        char folder[MAX_PATH + 1] = {};
        GetCurrentDirectory(MAX_PATH, folder);
        SetupManager::SetRepositoryName(folder);
    }
    // A copy, because a direct-connect request replaces it below.
    m_strStartCommandLine = m_lpCmdLine ? m_lpCmdLine : "";

    // Desktop composition off where the system has it; there is none here, and every failure is
    // ignored.
    if (HMODULE hDwm = LoadLibrary("dwmapi.dll"))
        FreeLibrary(hDwm);

    // Loaded ahead of the checks below, whose messages are looked up by key.
    g_strLanguageFile = LoadResString(IDS_LANGUAGE_FILE);
    CLangManager::LoadLanguage(g_strLanguageFile, 2);
    EnsureDisplayType();
    // The renderer learns the largest surface it can have; the results only matter to it.
    // (Its lock, g_csDirectDraw, lives as long as the process.)
    DDrawProbeMaxSurface();
    DDrawResetState();
    m_bNoStartupSite = 0;
    m_bStartLive = 0;
    Enable3dControls();

    DWORD dwOemType = 0;
    if (!ReadOemType(dwOemType))
    {
        ShowStartupMessage("_IDS_MSG_INITINFO_ERROR");
        return FALSE;
    }
    if (!CheckLibraryFiles())
        return FALSE;
    // The result is not needed: either the line is now "/R", which the hand-over and the flags
    // below treat as a remote start, or it stands unchanged.
    WriteDirectConnectFiles(m_strStartCommandLine);

    // A console already running takes the request and this start ends.
    CString strTitle;
    if (ReadConsoleTitleFile(strTitle) && !strTitle.IsEmpty())
        if (HWND hRunning = FindWindow(nullptr, strTitle))
        {
            const CString& line = m_strStartCommandLine;
            WPARAM code = line.Find("/L") >= 0   ? kRequestLive
                          : line.Find("/S") >= 0 ? kRequestSearch
                          : line.Find("/C") >= 0 ? kRequestSetup
                          : line.Find("/R") >= 0 ? kRequestRemote
                                                 : 0;
            // The first match in the order /L, /S, /C, /R decides. Without one nothing is sent,
            // but this start ends all the same. SendMessage returns once the running console has
            // handled the request.
            if (code)
                ::SendMessage(hRunning, WM_CONNECT_REQUEST, code, 0);
            return FALSE;
        }

    if (m_strStartCommandLine.Find("WEB") >= 0)
    {
        if (!ParseWebArguments())
            return FALSE;
        // This process is in the count, so 2 means that another one runs.
        if (CountRunningInstances(GetMainModuleName()) >= 2)
            return FALSE;
    }
    // This is the one console: copies of sites' passwords that an ended run left are gone.
    DeleteStationPasswordCopies();

    {
        // A null window gives the whole screen's device context, released at the end of this
        // block. 800 pixels at 16 bits gives the combined message, 800 at 32 bits the one about
        // resolution.
        CClientDC screen(nullptr);
        const int width = screen.GetDeviceCaps(HORZRES);
        const int bits = screen.GetDeviceCaps(BITSPIXEL);
        const char* problem = width < kMinScreenWidth && bits < kMinScreenBits
                                  ? "_IDS_STRING_BIT_RESOLUTION"
                              : width < kMinScreenWidth ? "_IDS_STRING_RESOLUTION"
                              : bits < kMinScreenBits   ? "_IDS_STRING_BIT"
                                                        : nullptr;
        if (problem)
        {
            ShowStartupMessage(problem);
            return FALSE;
        }
    }
    // Has to precede the first use of sockets, such as the point-of-sale server below.
    if (!AfxSocketInit())
    {
        ShowStartupMessage("_IDS_MSG_SOCKET_ERROR");
        return FALSE;
    }
    // The user-management client's own box is the program's message box.
    g_pfnUserManagementMessageBox = ::MessageBox;
    g_strImageFolder = ".\\image";
    // An unknown OEM type gives the same message as an unreadable one.
    if (!CreateMainObjects(dwOemType))
    {
        ShowStartupMessage("_IDS_MSG_INITINFO_ERROR");
        return FALSE;
    }

    const CString& line = m_strStartCommandLine;
    // /D is tested apart and combines with one of the other four, which exclude each other in the
    // order shown.
    if (line.Find("/D") >= 0)
        m_bNoStartupSite = 1;
    if (line.Find("/L") >= 0)
        m_bStartLive = 1;
    else if (line.Find("/S") >= 0)
        m_bStartSearch = 1;
    else if (line.Find("/C") >= 0)
        m_bStartSetup = 1;
    else if (line.Find("/R") >= 0)
        m_bStartRemote = 1;

    // /D, /L and a WEB start skip the question; /S, /C and /R alone still ask it. After a refusal
    // the objects already made are left to ExitInstance.
    if (!m_bNoStartupSite && !m_bStartLive && !m_bWebStart && !CheckProgramPassword())
        return FALSE;

    m_pMainWnd = g_pMainDlg;
    if (!g_pMainDlg->Create(CMainDlg::IDD, nullptr))
    {
        // A dialog that failed to be created deleted nothing: the objects go here.
        // The console's object ends the process when it goes as the console: clear the global
        // first.
        CMainDlg* console = g_pMainDlg;
        g_pMainDlg = nullptr;
        m_pMainWnd = nullptr;
        delete console;
        delete g_pSkinLayout;
        delete g_pOemProfile;
        g_pSkinLayout = nullptr;
        g_pOemProfile = nullptr;
        return FALSE;
    }
    g_pMainDlg->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    // Point-of-sale terminals; the console works on without them when the port is taken.
    const char kPortKey[] = "SOFTWARE\\DAZ4\\PORT\\";
    // A port setting that parses to 0 leaves the server off. It gets the dialog's window handle,
    // so it can start no earlier than this.
    if (const UINT posPort = CPosServerThread::ParsePortSetting(
            ReadPortRegValue(HKEY_LOCAL_MACHINE, kPortKey, "POS_Port")))
        CPosServerThread::GetInstance()->Start(
            g_pMainDlg->m_hWnd, posPort, &CMainDlg::GetPosSiteLink(),
            ReadPortRegValue(HKEY_LOCAL_MACHINE, kPortKey, "POS_Senders"));

    CString help = m_pszHelpFilePath ? m_pszHelpFilePath : "";
    help.Replace(".HLP", ".chm");
    SetHelpFilePath(help);

    CString upper = line;
    // Done on a copy, as MakeUpper changes its string in place and line refers to the member.
    upper.MakeUpper();
    // The timer fires once the message loop runs, so /D and /R connect about two seconds later.
    // Otherwise the connect command is handled here, before InitInstance returns.
    if (upper.Find("/D") >= 0 || upper.Find("/R") >= 0)
        g_pMainDlg->SetTimer(TIMER_STARTUP_CONNECT, kStartupConnectDelayMs, nullptr);
    else
        g_pMainDlg->SendMessage(WM_COMMAND, IDC_CONNECT, 0);
    // Set last, so that ExitInstance takes every earlier return for a failed start-up.
    m_bConsoleOpened = TRUE;
    return TRUE;
}

int CMainApp::ExitInstance()
{
    // After a console that ran, deleting it ends the process (exit code 0). After a failed
    // start-up the object goes quietly and the framework's failure code stands.
    // The server's thread goes before the console it hands requests to.
    CPosServerThread::DestroyInstance();
    CMainDlg* console = g_pMainDlg;
    if (!m_bConsoleOpened)
        g_pMainDlg = nullptr;
    delete console;
    g_pMainDlg = nullptr;
    if (m_bConsoleOpened)
        DeleteStationPasswordCopies();
    g_pMainDlgUi = nullptr;
    m_pMainWnd = nullptr;
    // Null if the start-up ended before CreateMainObjects or the failed-create branch has already
    // freed them; deleting null does nothing.
    delete g_pSkinLayout;
    g_pSkinLayout = nullptr;
    delete g_pOemProfile;
    g_pOemProfile = nullptr;
    CloseDdnsClientWindows();
    return CWinApp::ExitInstance();
}

// Chooses the RAM data folder: \Data on the first RAM disk in letter order, or else \RamDrv on the
// working folder's drive. The results of CreateDirectory are ignored, so a folder that already
// exists is no error.
void InitWorkingFolders()
{
    char folder[257] = {};
    GetCurrentDirectory(sizeof folder - 1, folder);
    g_strWorkingFolder = folder;
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter)
    {
        // Bit 0 stands for A, so C is bit 2, value 4.
        if (!(drives & (1u << (letter - 'A'))))
            continue;
        const char root[] = {letter, ':', '\\', 0};
        if (GetDriveType(root) == DRIVE_RAMDISK)
        {
            g_strRamDataFolder.Format("%c:\\Data", letter);
            CreateDirectory(g_strRamDataFolder, nullptr);
            return;
        }
    }
    // The working folder is a Linux path: its drive is C.
    const bool hasDrive = g_strWorkingFolder.GetLength() > 1 && g_strWorkingFolder[1] == ':';
    g_strRamDataFolder.Format("%c:\\RamDrv", hasDrive ? g_strWorkingFolder[0] : 'C');
    CreateDirectory(g_strRamDataFolder, nullptr);
}
