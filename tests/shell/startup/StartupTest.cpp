// The program's start-up: its checks and refusals, the hand-over to a running console, the
// start-up request of the command line and the small services of the application object.
#include "TempHome.h"
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "lang/LangManager.h"
#include "live/DDrawRenderer.h"
#include "session/SiteInfo.h"
#include "setup/SetupManager.h"
#include "shell/CommandLineParser.h"
#include "shell/ConsoleTitleFile.h"
#include "shell/MainApp.h"
#include "shell/MainSkinDlg.h"
#include "shell/ProgramPassword.h"
#include "shell/ResString.h"
#include "shell/Resource.h"
#include "tools/QProfile.h"
#include "win/File.h"
#include "win/Path.h"
#include "win/Registry.h"

#include "WaitUntil.h"
#include "live/PosServerThread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <string>
#include <vector>

namespace
{

// Starts the application object the way a user would, inside a temporary station root with
// registry values and library files prepared by the fixture. Hooks answer and record the message
// boxes and modal dialogs, so a test can tell an accepted start from a refused one by the result,
// the boxes and g_pMainDlg. The application object and the console pointer belong to the whole
// process, so each test must end its console and clear the start-up request. The last tests check
// the command line parser, the scrambling and the resource strings on their own.
struct StartupEnvironment : ::testing::Environment
{
    void SetUp() override { AfxEnsureApplication(); }
};
// Registered during static initialisation, before any test runs. The framework takes ownership of
// the object; the variable exists only to make the call.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new StartupEnvironment);

// Writes the station type that the start checks, creating the key when it is absent. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void SetOemType(DWORD type)
{
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "software\\daz4", 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(hKey, "coemtype", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type),
                  sizeof type);
    RegCloseKey(hKey);
}

void SetPosPort(const char* port)
{
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\PORT\\", 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    // The port is stored as text, and the size counts the closing zero: "0" takes two bytes.
    RegSetValueEx(hKey, "POS_Port", 0, REG_SZ, reinterpret_cast<const BYTE*>(port),
                  DWORD(std::strlen(port) + 1));
    RegCloseKey(hKey);
}

// Arguments as main() gets them.
struct Args
{
    explicit Args(std::vector<std::string> list) : m_list(std::move(list))
    {
        // The program's name goes in before any pointer is taken, because growing the list later
        // would leave m_argv pointing at strings that have moved.
        m_list.insert(m_list.begin(), "norvale");
        for (auto& s : m_list)
            m_argv.push_back(s.data());
        // Ends the array as main's argv ends, without being counted: {"/S"} gives argc 2 and three
        // pointers.
        m_argv.push_back(nullptr);
    }
    int argc() const { return int(m_list.size()); }
    char** argv() { return m_argv.data(); }
    std::vector<std::string> m_list;
    std::vector<char*> m_argv;
};

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program's folder is the station root, its current directory.
        ASSERT_TRUE(win::EnterStationRoot());
        SetOemType(44);
        // Test programs run side by side: none takes the point-of-sale terminals' port.
        SetPosPort("0");
        WriteStationFile("Picn1220.ssm", "library 1");
        WriteStationFile("Picn1820.ssm", "library 2");
        // The smallest screen that passes: the refusal cases fail with 1023 pixels of width or 16
        // bits.
        AfxSetScreenOverride(1024, 768, 24);
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info);
                return IDOK;
            });
        // A plain start runs the Connect command: the operator cancels its site tree.
        AfxSetModalHook(
            [this](CWnd& dialog)
            {
                CString caption;
                dialog.GetWindowText(caption);
                m_dialogs.push_back(std::string(caption));
                return INT_PTR(IDCANCEL);
            });
    }
    void TearDown() override
    {
        // The console ends while the hooks are still set, so that a box or dialog raised on the
        // way out would not wait for a user. They are removed afterwards because they capture the
        // fixture.
        EndConsole();
        AfxSetMessageBoxHook(nullptr);
        AfxSetModalHook(nullptr);
        AfxSetScreenOverride(0, 0, 0);
        AfxSetSocketInitFailure(FALSE);
        // The start-up request a test's command line set stays in the application object (a
        // program starts once); the next test in this process starts with none.
        theApp.m_bNoStartupSite = 0;
        theApp.m_bStartLive = theApp.m_bStartSearch = theApp.m_bStartSetup = 0;
        theApp.m_bStartRemote = 0;
        theApp.m_bWebStart = 0;
        std::memset(theApp.m_aszWebArguments, 0, sizeof theApp.m_aszWebArguments);
    }

    // The console's end as the framework's run loop ends it.
    static void EndConsole()
    {
        // Deleting the console as the console ends the process: take it out first.
        CMainDlg* console = g_pMainDlg;
        g_pMainDlg = nullptr;
        // Deleting a null pointer does nothing, so this also serves tests whose start was refused
        // or that have already ended their console.
        delete console;
        theApp.ExitInstance();
    }

    // InitInstance with these arguments, as the framework runs it.
    BOOL Start(std::vector<std::string> list)
    {
        // This frees the arguments of an earlier start, so the new ones must be handed over before
        // the application looks at its command line again.
        m_args = std::make_unique<Args>(std::move(list));
        theApp.SetCommandLine(m_args->argc(), m_args->argv());
        return theApp.InitInstance();
    }

    // Goes through AfxWinMain to get the process's exit code, where Start() stops at the result of
    // InitInstance. It is used here for starts that are refused.
    int Main(std::vector<std::string> list)
    {
        m_args = std::make_unique<Args>(std::move(list));
        return AfxWinMain(m_args->argc(), m_args->argv());
    }

    // Declared before the environment setting that takes its path, since members are built in the
    // order of declaration and removed in reverse.
    TempFolder m_runtime{"norvale-rt"};
    ScopedEnv m_runtimeEnv{"NORVALE_RUNTIME_DIR", m_runtime.String().c_str()};
    TempHome m_home;
    std::vector<AfxMessageBoxInfo> m_boxes;
    std::vector<std::string> m_dialogs; // captions of the modal dialogs shown
    // Holds the strings behind argv after Start() or Main() has returned.
    std::unique_ptr<Args> m_args;
};

TEST_F(StartupTest, OpensTheConsoleOnAScreenOfExactly1024By24Bits)
{
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(m_boxes.empty());
    ASSERT_NE(g_pMainDlg, nullptr);
    EXPECT_EQ(theApp.m_pMainWnd, g_pMainDlg);
    CString title;
    g_pMainDlg->GetWindowText(title);
    EXPECT_EQ(std::string(title), "Norvale Station");
    // The file holds the title with its closing zero: fifteen characters and one more byte.
    EXPECT_EQ(ReadStationFile(".\\data\\PID.dat"), std::string("Norvale Station") + '\0');
    EXPECT_EQ(std::string(g_strImageFolder), ".\\image");
    EXPECT_NE(std::string(theApp.m_pszHelpFilePath).find(".chm"), std::string::npos);
    EXPECT_TRUE(g_pMainDlg->IsWindowVisible());
    // A plain start runs the Connect command: the site tree opens.
    EXPECT_NE(std::find(m_dialogs.begin(), m_dialogs.end(), "Connect Site - LAN"), m_dialogs.end());
    // The setup library works in the program's folder; the renderer has sized its surfaces.
    char folder[MAX_PATH + 1] = {};
    GetCurrentDirectory(MAX_PATH, folder);
    EXPECT_EQ(SetupManager::GetRepositoryName(), std::string(folder));
    const SIZE largest = DDrawGetMaxSurface();
    EXPECT_GT(largest.cx, 0);
    EXPECT_GT(largest.cy, 0);
}

// A port another program listens on (loopback), for as long as the object lives.
class HeldPort
{
public:
    // Binds to port 0, which lets the system choose a free one, and then asks which it was. A
    // failure at any step leaves m_port at 0, and the test checks for that.
    HeldPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(m_fd, 1) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~HeldPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    unsigned Port() const { return m_port; }

private:
    int m_fd = -1;
    unsigned m_port = 0;
};

// The program's start with the point-of-sale port taken, twenty times over: the console opens
// every time and works on; the server's box is shown over it on the user-interface thread, and
// the console may end while the box is still on its way or open.
TEST_F(StartupTest, ATakenPointOfSalePortLeavesTheConsoleWorkingAtEveryStart)
{
    HeldPort held;
    // Port 0 is what the fixture sets to keep the port out of use, so going on with it would not
    // test a taken port.
    ASSERT_NE(held.Port(), 0u);
    SetPosPort(std::to_string(held.Port()).c_str());
    // The boxes are real ones here, answered from a timer of their own loop.
    AfxSetMessageBoxHook(nullptr);
    std::vector<std::string> shown;
    QTimer answer;
    answer.setInterval(5);
    // The timer also fires inside the message box's own loop, which is how a box that blocks its
    // caller gets answered. The cast gives null when no modal widget is up or when it is not a
    // message box, and that tick does nothing.
    QObject::connect(&answer, &QTimer::timeout,
                     [&]
                     {
                         if (auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                         {
                             // The text is taken before done() ends the box.
                             shown.push_back(box->text().toStdString());
                             box->done(QMessageBox::Ok);
                         }
                     });
    answer.start();
    constexpr int kStarts = 20;
    for (int start = 0; start < kStarts; ++start)
    {
        SCOPED_TRACE(start);
        ASSERT_TRUE(Start({}));
        ASSERT_NE(g_pMainDlg, nullptr);
        EXPECT_TRUE(g_pMainDlg->IsWindowVisible());
        CPosServerThread* server = CPosServerThread::GetInstance();
        // Every other start waits for the operator's answer; the others end the console at once,
        // with the box still to come or open.
        if (start % 2 == 0)
        {
            const size_t before = shown.size();
            // The box needs this thread's event loop, so the wait handles events between looks at
            // the server's end event. The zero timeout only tests the event; blocking on it here
            // would keep the box from ever being shown or answered.
            ASSERT_TRUE(WaitUntil(
                [&]
                {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    return WaitForSingleObject(server->GetEndEvent(), 0) == WAIT_OBJECT_0;
                }));
            EXPECT_EQ(shown.size(), before + 1);
            EXPECT_FALSE(server->IsRunning());
            EXPECT_TRUE(::IsWindow(g_pMainDlg->m_hWnd)) << "the console works on";
        }
        EndConsole();
        // Handles what the ended console left in the queue before the next start.
        QCoreApplication::processEvents();
    }
    answer.stop();
    // The even starts, 0 to 18, are ten and show one box each. An odd start may end before its box
    // appears, so only a lower bound holds.
    EXPECT_GE(shown.size(), size_t(kStarts / 2));
    for (const std::string& text : shown)
        EXPECT_EQ(text, std::string(CLangManager::LoadString("_IDS_MSG_POS_START_ERROR1")));
}

// One refused start: what is wrong with the station and the one box expected for it. An oemType of
// 0 means that the registry value is missing, not that it is 0.
struct Refusal
{
    const char* name;
    DWORD oemType;
    bool lib1, lib2;
    int width, bits;
    bool socketFails;
    const char* text; // language keys joined
    const char* caption;
    UINT type;
};

class StartupRefusalTest : public StartupTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(StartupRefusalTest, ShowsItsTextAndEndsWithNonZeroExit)
{
    const Refusal& r = GetParam();
    if (r.oemType)
        SetOemType(r.oemType);
    else
    {
        HKEY hKey = nullptr;
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\daz4", 0, KEY_ALL_ACCESS, &hKey);
        // The fixture has already written 44, so the missing value has to be made by deleting it.
        RegDeleteValue(hKey, "coemtype");
        RegCloseKey(hKey);
    }
    // The fixture creates both library files; a case takes away the ones it wants missing.
    if (!r.lib1)
        std::remove(win::NativePath("Picn1220.ssm").c_str());
    if (!r.lib2)
        std::remove(win::NativePath("Picn1820.ssm").c_str());
    AfxSetScreenOverride(r.width, 768, r.bits);
    AfxSetSocketInitFailure(r.socketFails);

    EXPECT_NE(Main({}), 0);
    // Exactly one box: the start stops at the check that fails, and NarrowAndShallow names both
    // shortcomings in a single text.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, std::string(r.text));
    EXPECT_EQ(m_boxes[0].caption, std::string(r.caption));
    EXPECT_EQ(m_boxes[0].type, r.type);
    EXPECT_EQ(g_pMainDlg, nullptr);
}

// Named strings at namespace scope, because Refusal keeps bare pointers: the text of a temporary
// would be gone by the time its case runs.
const std::string kInitInfo =
    "The station's installation information could not be read.\nPlease install the station again.";
const std::string kLibHead = "These picture library files of the station are missing: ";
const std::string kLibTail = ".\nPlease install the station again.";
const std::string kLib1 = kLibHead + "1" + kLibTail;
// The second number brings its own leading blank, also when it stands alone, so this text has two
// blanks after the colon.
const std::string kLib2 = kLibHead + " 2" + kLibTail;
const std::string kLib12 = kLibHead + "1 2" + kLibTail;

// A missing type and the unknown type 50 give the same text. Type 64 passes that check, as its
// case is refused for the library instead. The width and depth cases each fail on one side only:
// 1023 pixels with 32 bits, and 1280 pixels with 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupRefusalTest,
    ::testing::Values(
        Refusal{"NoOemType", 0, true, true, 1024, 24, false, kInitInfo.c_str(), "norvale", 0},
        Refusal{"UnknownOemType", 50, true, true, 1024, 24, false, kInitInfo.c_str(), "norvale", 0},
        Refusal{"FirstLibraryMissing", 64, false, true, 1024, 24, false, kLib1.c_str(), "",
                MB_ICONWARNING},
        Refusal{"SecondLibraryMissing", 44, true, false, 1024, 24, false, kLib2.c_str(), "",
                MB_ICONWARNING},
        Refusal{"BothLibrariesMissing", 44, false, false, 1024, 24, false, kLib12.c_str(), "",
                MB_ICONWARNING},
        Refusal{"NarrowAndShallow", 44, true, true, 800, 16, false,
                "The station needs a screen at least 1024 pixels wide with at least 24 bits per "
                "pixel.",
                "norvale", 0},
        Refusal{"Narrow", 44, true, true, 1023, 32, false,
                "The station needs a screen at least 1024 pixels wide.", "norvale", 0},
        Refusal{"Shallow", 44, true, true, 1280, 16, false,
                "The station needs a screen with at least 24 bits per pixel.", "norvale", 0},
        Refusal{"Sockets", 44, true, true, 1024, 24, true, "The network could not be initialised.",
                "norvale", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A running console as a second start sees it: a top-level window with the title in PID.dat.
std::vector<WPARAM> g_requests;
// Records the request number carried in wParam and leaves the rest to the default handling, so the
// window looks like a console without doing anything.
LRESULT CALLBACK RunningConsole(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_CONNECT_REQUEST)
        g_requests.push_back(w);
    return DefWindowProc(hwnd, msg, w, l);
}

TEST_F(StartupTest, SecondStartHandsItsRequestToTheRunningConsole)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = RunningConsole;
    wc.lpszClassName = "RunningConsoleTest";
    RegisterClass(&wc);
    HWND running = CreateWindowEx(0, "RunningConsoleTest", "Norvale Station - (LAN)", 0, 0, 0, 1, 1,
                                  nullptr, nullptr, nullptr, nullptr);
    // Must equal the window's title to the letter, because the title in this file is what
    // identifies the running console.
    ASSERT_TRUE(WriteConsoleTitleFile("Norvale Station - (LAN)"));
    // The list is global and may hold requests from an earlier run of the test.
    g_requests.clear();
    EXPECT_FALSE(Start({"/S"}));
    EXPECT_FALSE(Start({"/C", "/L"})); // "/L" is tested first
    EXPECT_FALSE(Start({"/x"}));       // no switch: no message, and still no second console
    // All five options make the request "/R".
    EXPECT_FALSE(
        Start({"-s", "127.0.0.1", "-t", "1", "-c", "1", "-d", "01022025", "-b", "10:11:12"}));
    // "/S" sends 2, "/L" sends 1 although "/C" comes before it, and the five options send 4. "/x"
    // adds no entry, which is why four starts leave three requests.
    EXPECT_EQ(g_requests, (std::vector<WPARAM>{2, 1, 4}));
    EXPECT_EQ(g_pMainDlg, nullptr);
    EXPECT_TRUE(m_boxes.empty());
    // Otherwise a later start in this process could still find a window with that title.
    DestroyWindow(running);
}

TEST_F(StartupTest, PidFileOfAConsoleThatIsGoneDoesNotStopTheStart)
{
    // The file names a console, but no window has that title, so the start goes on as the first
    // one.
    ASSERT_TRUE(WriteConsoleTitleFile("Norvale Station - (PSTN)"));
    EXPECT_TRUE(Start({"/L"}));
    EXPECT_NE(g_pMainDlg, nullptr);
    EXPECT_EQ(theApp.m_bStartLive, 1);
}

TEST_F(StartupTest, SwitchesAreFoundInsideWordsAndCaseMatters)
{
    // "x/Dy" counts as "/D" because the switch is looked for anywhere in the word; "/d" matches
    // nothing.
    ASSERT_TRUE(Start({"x/Dy", "/d"}));
    EXPECT_EQ(theApp.m_bNoStartupSite.load(), 1);
    EXPECT_EQ(theApp.m_bStartLive + theApp.m_bStartSearch + theApp.m_bStartSetup +
                  theApp.m_bStartRemote,
              0);
}

TEST_F(StartupTest, ProgramPasswordIsAskedUnlessTheStartModeIsExempt)
{
    CQProfile profile;
    profile.SetProfileName(GetProgramPasswordProfile());
    ASSERT_TRUE(profile.SavePasswd(1, "guard"));
    int dialogs = 0;
    // Replaces the fixture's hook by one that counts, and cancels the password dialog.
    AfxSetModalHook(
        [&](CWnd&) -> INT_PTR
        {
            ++dialogs;
            return IDCANCEL;
        });
    EXPECT_FALSE(Start({}));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(m_boxes.empty()); // refused without a message
    // The objects go. Its code is AfxWinMain's, tested above: a refused start there earlier in
    // this process would make it the failure code.
    theApp.ExitInstance();
    EXPECT_EQ(g_pMainDlg, nullptr);
    EXPECT_TRUE(Start({"/D"}));
    // Still 1: "/D" opens neither the password dialog nor the site tree, as either would have
    // passed through the hook.
    EXPECT_EQ(dialogs, 1);
    // The hook refers to the local counter, which is gone by the time TearDown ends the console.
    AfxSetModalHook(nullptr);
}

TEST_F(StartupTest, WebStartNeedsFourItemsThatFitTheirFields)
{
    // Only three items follow "WEB", one too few.
    EXPECT_FALSE(Start({"WEB", "100-001", "127.0.0.1", "Lobby"}));
    EXPECT_EQ(theApp.m_bWebStart, 0);
    // Four items, but the name of 100 characters does not fit its field, so the whole request is
    // turned down instead of being cut.
    EXPECT_FALSE(Start({"WEB", "100-001", "127.0.0.1", std::string(100, 'n'), "x"}));
    EXPECT_EQ(theApp.m_bWebStart, 0);
    EXPECT_TRUE(Start({"WEB", "100-001", "127.0.0.1", "Lobby", "4th"}));
    EXPECT_EQ(theApp.m_bWebStart, 1);
    EXPECT_STREQ(theApp.m_aszWebArguments[0], "100-001");
    EXPECT_STREQ(theApp.m_aszWebArguments[1], "127.0.0.1");
    EXPECT_STREQ(theApp.m_aszWebArguments[2], "Lobby");
    EXPECT_STREQ(theApp.m_aszWebArguments[3], "4th");
    EXPECT_STREQ(theApp.m_aszWebArguments[4], "");
}

// The arguments leave out the program's name, which Args adds. The flag says whether the request
// files are expected.
struct RequestCase
{
    const char* name;
    std::vector<std::string> args;
    bool written;
};

class DirectConnectTest : public StartupTest, public ::testing::WithParamInterface<RequestCase>
{
};

TEST_P(DirectConnectTest, WritesTheRequestFilesOnlyForACompleteCommandLine)
{
    m_args = std::make_unique<Args>(GetParam().args);
    theApp.SetCommandLine(m_args->argc(), m_args->argv());
    // The start's command line is passed in and changed: it becomes "/R" when the files are
    // written and stays as it was when they are not.
    CString line = "-s";
    EXPECT_EQ(theApp.WriteDirectConnectFiles(line), GetParam().written ? TRUE : FALSE);
    EXPECT_EQ(std::string(line), GetParam().written ? "/R" : "-s");
    // The home folder is new for each case, so a file found here was written by this call. A
    // refused line must leave neither of the two files behind.
    EXPECT_EQ(access(win::NativePath("ZidiruDConnect.dat").c_str(), F_OK) == 0, GetParam().written);
    EXPECT_EQ(access(win::NativePath(".\\rcam.dat").c_str(), F_OK) == 0, GetParam().written);
}

// Each refused case spoils one item of a complete line. The ports end at 65535, the date needs
// eight digits, and the address has 16 characters where the longest dotted one has 15. Camera 33
// would have no bit in the 32-bit camera field.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectConnectTest,
    ::testing::Values(
        RequestCase{
            "Complete",
            {"-s", "127.0.0.5", "-t", "8080", "-c", "3", "-d", "12312025", "-b", "23:59:58"},
            true},
        RequestCase{"CameraZero",
                    {"-s", "1.2.3.4", "-t", "1", "-c", "0", "-d", "12312025", "-b", "10:00:00"},
                    false},
        RequestCase{"Camera33",
                    {"-s", "1.2.3.4", "-t", "1", "-c", "33", "-d", "12312025", "-b", "10:00:00"},
                    false},
        RequestCase{"ShortDate",
                    {"-s", "1.2.3.4", "-t", "1", "-c", "1", "-d", "1231202", "-b", "10:00:00"},
                    false},
        RequestCase{"NoTime", {"-s", "1.2.3.4", "-t", "1", "-c", "1", "-d", "12312025"}, false},
        RequestCase{"PortOutOfRange",
                    {"-s", "1.2.3.4", "-t", "70000", "-c", "1", "-d", "12312025", "-b", "10:00:00"},
                    false},
        RequestCase{
            "AddressTooLong",
            {"-s", "1234567890.23456", "-t", "1", "-c", "1", "-d", "12312025", "-b", "10:00:00"},
            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, RequestFilesHoldTheSiteTheCameraAndTheLocalTime)
{
    m_args = std::make_unique<Args>(std::vector<std::string>{
        "-s", "127.0.0.5", "-t", "8080", "-c", "3", "-d", "12312025", "-b", "23:59:58"});
    theApp.SetCommandLine(m_args->argc(), m_args->argv());
    CString line;
    ASSERT_TRUE(theApp.WriteDirectConnectFiles(line));
    const std::string site = ReadStationFile("ZidiruDConnect.dat");
    // The file is the bare structure, so its size must match before the bytes are copied into one.
    ASSERT_EQ(site.size(), sizeof(tagSITEINFO));
    tagSITEINFO info;
    std::memcpy(&info, site.data(), sizeof info);
    EXPECT_EQ(info.wControlPort, 8080);
    EXPECT_EQ(info.wPassword, 8067);
    EXPECT_STREQ(info.szAddress, "127.0.0.5");
    EXPECT_STREQ(info.szSiteCode, "100-000");
    EXPECT_STREQ(info.szName, "127.0.0.5");
    // The site's password is in it: the user's alone.
    EXPECT_EQ(std::filesystem::status(win::NativePath("ZidiruDConnect.dat")).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string rcam = ReadStationFile(".\\rcam.dat");
    // Two 32-bit numbers, the time first and then the cameras.
    ASSERT_EQ(rcam.size(), 8u);
    int32_t fields[2];
    std::memcpy(fields, rcam.data(), sizeof fields);
    std::tm local{};
    // Years count from 1900 and months from 0, so 125 and 11 stand for December 2025, the "12" and
    // "2025" of "12312025".
    local.tm_year = 125;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 58;
    // Leaves it to mktime whether summer time applies on that day in the local zone.
    local.tm_isdst = -1;
    EXPECT_EQ(fields[0], int32_t(std::mktime(&local)));
    // Cameras are bits counted from 0: camera 3 is bit 2, the value 4.
    EXPECT_EQ(fields[1], 1 << 2);
}

TEST(CommandLineParserTest, KeepsFirstValuesAndAddsLooseValuesToTheLastOption)
{
    Args args({"loose", "-a", "1", "2", "-5", "-b", "-a", "9", "3"});
    CCommandLineParser parser;
    // Two different options are found, although "-a" comes twice. "loose" stands before any option
    // and is dropped. The repeated "-a" does not take its own value "9", but the "3" behind it is
    // added to the values already there.
    EXPECT_EQ(parser.Parse(args.argc(), args.argv()), 2);
    EXPECT_EQ(parser.GetValueCount("-a"), 4); // "1", "2", "-5" (a number is a value), "3"
    EXPECT_EQ(std::string(parser.GetValue("-a", 0, "d")), "1");
    EXPECT_EQ(std::string(parser.GetValue("-a", 2, "d")), "-5");
    EXPECT_EQ(std::string(parser.GetValue("-a", 3, "d")), "3");
    // An option without a value holds one empty value, which tells it from an absent one: that
    // counts -1 and yields the caller's default.
    EXPECT_EQ(parser.GetValueCount("-b"), 1);
    EXPECT_EQ(std::string(parser.GetValue("-b", 0, "d")), "");
    EXPECT_EQ(parser.GetValueCount("-c"), -1);
    EXPECT_EQ(std::string(parser.GetValue("-c", 0, "d")), "d");
}

TEST(ScrambleTest, IsItsOwnInverseAndMayMakeZeroCharacters)
{
    const CString text = "operator:secret-password-that-is-longer-than-the-key-of-sixty-four!";
    const CString scrambled = CMainApp::ScrambleString(text);
    // The length is given explicitly because the scrambled text may contain zeros, at which a
    // plain conversion would stop. The 67 characters run past the sixty-four named in the text.
    EXPECT_NE(std::string(scrambled, size_t(scrambled.GetLength())), std::string(text));
    EXPECT_EQ(std::string(CMainApp::ScrambleString(scrambled)), std::string(text));
    // A character equal to the key's at its place becomes zero (the key starts with '5').
    const CString zero = CMainApp::ScrambleString(CString("5x"));
    // The string keeps its length even though its first character is zero.
    EXPECT_EQ(zero.GetLength(), 2);
    EXPECT_EQ(zero[0], '\0');
}

TEST(ResStringTest, PicksTheUserLanguageAndFallsBackToUsEnglish)
{
    {
        // Each setting lives in a block of its own, so it ends before the next language is tried.
        ScopedEnv lang("LC_ALL", "ko_KR.UTF-8");
        EXPECT_EQ(std::string(LoadResString(IDS_LANGUAGE_FILE)), "Korean.txt");
    }
    {
        ScopedEnv lang("LC_ALL", "pt_PT.UTF-8");
        // The same spelling that selects the Portuguese layout in SkinTablesTest; the two must
        // stay alike.
        EXPECT_EQ(std::string(LoadResString(IDS_LANGUAGE_FILE)), "Portuguese(Protugal).txt");
    }
    {
        // Swedish has no strings of its own here, so the US English ones answer.
        ScopedEnv lang("LC_ALL", "sv_SE.UTF-8");
        EXPECT_EQ(std::string(LoadResString(IDS_LANGUAGE_FILE)), "English(US).txt");
        EXPECT_EQ(std::string(LoadResString(IDS_ICON_FILE)), "icon.ico");
    }
    // An unknown number gives an empty string, not an error.
    EXPECT_EQ(std::string(LoadResString(12345)), "");
}

} // namespace
