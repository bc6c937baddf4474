#include "shell/EmergencyConnectSocket.h"
#include "shell/MainApp.h"
#include "shell/MainSkinDlg.h"
#include "sites/SiteFiles.h"
#include "session/WaitWithMessagePump.h"
#include "win/Path.h"
#include "win/Registry.h"

#include "FreePort.h"
#include "RawEmergencySite.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const char kPortKey[] = "SOFTWARE\\DAZ4\\PORT\\";

// Each run keeps its registry in a folder of its own. The tests' own temporary folders are made
// inside it too: a test whose program ends in a child process (the console's end exits) never
// removes what the child made, and the run's folder takes it all away at the end.
class StationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* tmp = getenv("TMPDIR");
        m_savedTmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        m_folder.emplace("norvale-shell");
        setenv("NORVALE_HOME", m_folder->String().c_str(), 1);
        const std::string inner = *m_folder / "tmp";
        ASSERT_TRUE(std::filesystem::create_directory(inner));
        setenv("TMPDIR", inner.c_str(), 1);
        ASSERT_TRUE(win::EnterStationRoot());
    }
    void TearDown() override
    {
        if (m_savedTmp)
            setenv("TMPDIR", m_savedTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
        m_folder.reset();
    }

private:
    std::optional<TempFolder> m_folder;
    std::optional<std::string> m_savedTmp;
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new StationEnvironment);

// Pumps the user-interface messages until done() holds; the limit only keeps a broken build from
// hanging.
bool PumpUntil(const std::function<bool()>& done)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        WaitWithMessagePump(10);
    }
    return true;
}

void DeletePortValue()
{
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, kPortKey, 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, &k, nullptr));
    RegDeleteValue(k, "Emergency_Connect");
    RegCloseKey(k);
}

void SetPortValue(DWORD type, const void* data, DWORD size)
{
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, kPortKey, 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, &k, nullptr));
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueEx(k, "Emergency_Connect", 0, type, static_cast<const BYTE*>(data), size));
    RegCloseKey(k);
}

std::string PortValueText()
{
    HKEY k;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPortKey, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "<no key>";
    char buf[32] = {};
    DWORD type = 0, size = sizeof buf - 1;
    LONG rc = RegQueryValueEx(k, "Emergency_Connect", nullptr, &type, (BYTE*)buf, &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return "<not text>";
    return buf;
}

tagEMERGENCYMSG Message(const char* address, const char* code, uint32_t camera,
                        int32_t displayTime = 0, int32_t password = 8067)
{
    tagEMERGENCYMSG m = {};
    strncpy(m.szSiteCode, code, sizeof m.szSiteCode);
    strncpy(m.szAddress, address, sizeof m.szAddress);
    m.nPassword = password;
    m.nDisplayTime = displayTime;
    m.nCamera = camera;
    return m;
}

void SetAllowedSenders(const char* list)
{
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, kPortKey, 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, &k, nullptr));
    if (list)
        RegSetValueEx(k, "Emergency_Senders", 0, REG_SZ, reinterpret_cast<const BYTE*>(list),
                      static_cast<DWORD>(strlen(list) + 1));
    else
        RegDeleteValue(k, "Emergency_Senders");
    RegCloseKey(k);
}

// Sockets the process holds open (closed socket numbers parked on /dev/null do not count).
int OpenSockets()
{
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        n += std::filesystem::read_symlink(e.path(), ec).string().rfind("socket:", 0) == 0;
    return n;
}

// Records the messages the emergency handler hands to the console.
class CRecordingConsole : public CMainSkinDlg
{
public:
    struct Call
    {
        std::string sender, code, address;
        int camera, seconds, password;
    };
    std::vector<Call> calls;
    void OnEmergencyMessage(const CString& strSender, int nCamera, int nDisplaySeconds) override
    {
        const tagEMERGENCYMSG* m = GetEmergencyMessage();
        calls.push_back({std::string(strSender), m->szSiteCode, m->szAddress, nCamera,
                         nDisplaySeconds, m->nPassword});
    }
};

// The first message's handling runs a nested message loop (as a connect dialog does), during
// which another site's emergency connection replaces the first one.
class CNestingConsole : public CMainSkinDlg
{
public:
    std::vector<std::string> codes;
    std::function<void()> whileFirst;
    bool firstHandled = false;
    void OnEmergencyMessage(const CString&, int, int) override
    {
        codes.push_back(GetEmergencyMessage()->szSiteCode);
        if (codes.size() == 1 && whileFirst)
        {
            whileFirst();
            firstHandled = true;
        }
    }
};

// The station listens on a free port (written as its emergency port) for the console, and takes
// messages from 127.0.0.1; 0 when it cannot.
UINT ListenFor(CMainDlg& console)
{
    const UINT port = FreePort();
    const std::string text = std::to_string(port);
    SetPortValue(REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    SetAllowedSenders("127.0.0.1");
    g_pMainDlgLink = &console;
    return theApp.OpenEmergencyListener() ? port : 0;
}

void StopListening()
{
    theApp.CloseEmergencyListener();
    SetAllowedSenders(nullptr);
    g_pMainDlgLink = nullptr;
}

} // namespace

TEST(EmergencyPort, MissingOrBelowOneBecomes6911AndIsWrittenBack)
{
    DeletePortValue();
    EXPECT_EQ(6911u, CMainApp::ReadEmergencyPort());
    EXPECT_EQ("6911", PortValueText());

    struct
    {
        DWORD type;
        std::string text;
        DWORD number;
        UINT expected;
        const char* stored;
    } cases[] = {
        {REG_SZ, "0", 0, 6911, "6911"},
        {REG_SZ, "-4", 0, 6911, "6911"},
        {REG_SZ, "junk", 0, 6911, "6911"},
        {REG_SZ, "99999", 0, 6911, "6911"},
        {REG_DWORD, "", 0, 6911, "6911"},
        {REG_SZ, "7123", 0, 7123, "7123"},
        {REG_DWORD, "", 7124, 7124, "<not text>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text + "/" + std::to_string(c.number));
        if (c.type == REG_SZ)
            SetPortValue(REG_SZ, c.text.c_str(), static_cast<DWORD>(c.text.size() + 1));
        else
            SetPortValue(REG_DWORD, &c.number, sizeof c.number);
        EXPECT_EQ(c.expected, CMainApp::ReadEmergencyPort());
        EXPECT_EQ(c.stored, PortValueText());
    }
}

TEST(EmergencyMessage, OnlyWellFormedMessagesAreTaken)
{
    struct
    {
        const char* what;
        tagEMERGENCYMSG msg;
        bool ok;
    } cases[] = {
        {"good", Message("127.0.0.1", "SITE01", 3, 30), true},
        {"last camera, a day", Message("", "A", 31, 86400), true},
        {"address not read", Message("not an address", "SITE01", 0), true},
        {"camera 32", Message("127.0.0.1", "SITE01", 32), false},
        {"camera far out", Message("127.0.0.1", "SITE01", 0xFFFFFFFFu), false},
        {"negative display time", Message("127.0.0.1", "SITE01", 0, -1), false},
        {"display time over a day", Message("127.0.0.1", "SITE01", 0, 86401), false},
        {"empty code", Message("127.0.0.1", "", 0), false},
        {"parent folder", Message("127.0.0.1", "..", 0), false},
        {"separator", Message("127.0.0.1", "a\\b", 0), false},
        {"slash", Message("127.0.0.1", "../x", 0), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        tagEMERGENCYMSG out{};
        EXPECT_EQ(c.ok,
                  bool(CMainApp::ParseEmergencyMessage((const BYTE*)&c.msg, sizeof c.msg, out)));
        if (c.ok)
        {
            EXPECT_EQ(0, memcmp(&c.msg, &out, sizeof out));
        }
    }

    // A site code that fills its field without an end, and a short message.
    tagEMERGENCYMSG m = Message("127.0.0.1", "SITE01", 0);
    tagEMERGENCYMSG out;
    tagEMERGENCYMSG unended = m;
    memset(unended.szSiteCode, 'A', sizeof unended.szSiteCode);
    EXPECT_FALSE(CMainApp::ParseEmergencyMessage((const BYTE*)&unended, sizeof unended, out));
    EXPECT_FALSE(CMainApp::ParseEmergencyMessage((const BYTE*)&m, sizeof m - 1, out));
}

std::string Bytes(const tagEMERGENCYMSG& m)
{
    return std::string(reinterpret_cast<const char*>(&m), sizeof m);
}

// A site on loopback opens the emergency connection and sends its messages in pieces: each whole
// message from an allowed sender reaches the console with the sender's address, a short one
// never, nor anything from a sender the station does not know; no socket is left behind.
TEST(EmergencyConnect, SiteReportsOverLoopback)
{
    UINT port = FreePort();
    std::string text = std::to_string(port);
    SetPortValue(REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));

    CRecordingConsole console;
    g_pMainDlgLink = &console;
    ASSERT_TRUE(theApp.OpenEmergencyListener());
    const int sockets = OpenSockets();

    const std::string first = Bytes(Message("10.9.9.9", "SITE01", 5, 30, 1234));
    const std::string second = Bytes(Message("", "SITE02", 7));
    struct
    {
        const char* what;
        const char* senders;
        std::vector<std::string> pieces;
        std::vector<std::string> codes;
    } cases[] = {
        {"in pieces", "127.0.0.1", {first.substr(0, 13), first.substr(13)}, {"SITE01"}},
        {"two on one connection", "10.1.1.1, 127.0.0.1", {first + second}, {"SITE01", "SITE02"}},
        {"bad site code", "127.0.0.1", {Bytes(Message("", "../etc", 5))}, {}},
        {"camera out of range", "127.0.0.1", {Bytes(Message("", "SITE03", 40))}, {}},
        {"short, then closed", "127.0.0.1", {second.substr(0, 39)}, {}},
        {"unknown sender", nullptr, {first}, {}},
        {"other senders only", "127.0.0.2;10.0.0.1", {first}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetAllowedSenders(c.senders);
        console.calls.clear();
        {
            RawEmergencySite site(port, c.pieces);
            EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect != nullptr; }));
            if (!c.codes.empty())
                EXPECT_TRUE(PumpUntil([&] { return console.calls.size() == c.codes.size(); }));
            else
                WaitWithMessagePump(150);
            site.Release();
            EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect == nullptr; }));
        }
        ASSERT_EQ(c.codes.size(), console.calls.size());
        for (size_t i = 0; i < c.codes.size(); ++i)
        {
            EXPECT_EQ(c.codes[i], console.calls[i].code);
            // The station connects to the sender, whatever address the message carries.
            EXPECT_EQ("127.0.0.1", console.calls[i].sender);
            EXPECT_EQ("127.0.0.1", console.calls[i].address);
        }
        if (!c.codes.empty())
        {
            EXPECT_EQ(5, console.calls[0].camera);
            EXPECT_EQ(30, console.calls[0].seconds);
            EXPECT_EQ(1234, console.calls[0].password);
        }
    }
    // A message's first bytes on a new connection are its own, not the rest of a short one.
    SetAllowedSenders("127.0.0.1");
    console.calls.clear();
    {
        RawEmergencySite site(port, {second});
        EXPECT_TRUE(PumpUntil([&] { return console.calls.size() == 1; }));
    }
    ASSERT_EQ(1u, console.calls.size());
    EXPECT_EQ("SITE02", console.calls[0].code);
    EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect == nullptr; }));
    EXPECT_EQ(sockets, OpenSockets());

    // A site of the station's LAN directory may report without being listed.
    SetAllowedSenders(nullptr);
    tagSITECINFO entry{};
    entry.nKind = tagSITECINFO::KIND_SITE;
    strcpy(entry.site.szAddress, "127.0.0.1");
    strcpy(entry.site.szSiteCode, "SITE01");
    std::filesystem::create_directories(win::NativePath("\\data"));
    ASSERT_EQ(0, WriteSiteTreeFile({entry}, FALSE));
    console.calls.clear();
    {
        RawEmergencySite site(port, {first});
        EXPECT_TRUE(PumpUntil([&] { return console.calls.size() == 1; }));
    }
    EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect == nullptr; }));
    std::filesystem::remove(win::NativePath(sitefiles::LAN_DIRECTORY));

    theApp.CloseEmergencyListener();
    g_pMainDlgLink = nullptr;
}

TEST(EmergencyConnect, AConnectionReplacedWhileItsMessageIsHandledEndsThere)
{
    CNestingConsole console;
    const UINT port = ListenFor(console);
    ASSERT_NE(port, 0u);
    std::optional<RawEmergencySite> second;
    console.whileFirst = [&]
    {
        // Its message handled means its connection replaced the first one.
        second.emplace(port, std::vector<std::string>{Bytes(Message("", "SITE03", 2))});
        EXPECT_TRUE(PumpUntil([&] { return console.codes.size() == 2; }));
    };
    {
        // Two messages in one read: the second belongs to the replaced connection and goes with
        // it (its socket is gone by then).
        RawEmergencySite first(port,
                               {Bytes(Message("", "SITE01", 1)) + Bytes(Message("", "SITE02", 1))});
        // What the first connection's read goes on with happens within the same dispatch.
        EXPECT_TRUE(PumpUntil([&] { return console.firstHandled; }));
    }
    EXPECT_EQ(console.codes, (std::vector<std::string>{"SITE01", "SITE03"}));
    second.reset();
    EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect == nullptr; }));
    StopListening();
}

// Two connections from 127.0.0.1, each assembling its own messages. The first sends a message and
// the start of a second; while the first message is handled (the handler pumps messages, as a
// connect dialog does), the rest of the second and a third arrive: they are taken after it, whole
// and in order. Then a connection that sent only part of a message is replaced by another, whose
// message is its own from its first byte.
TEST(EmergencyConnect, EachConnectionAssemblesItsOwnMessagesInOrder)
{
    CNestingConsole console;
    const UINT port = ListenFor(console);
    ASSERT_NE(port, 0u);
    const std::string first = Bytes(Message("", "SITE01", 1));
    const std::string second = Bytes(Message("", "SITE02", 2));
    const std::string third = Bytes(Message("", "SITE03", 3));
    std::atomic<bool> restSent{false};
    console.whileFirst = [&]
    {
        restSent = true;
        // The station has seen the further bytes arrive during the handling.
        EXPECT_TRUE(PumpUntil(
            [&]
            { return theApp.m_pEmergencyConnect && theApp.m_pEmergencyConnect->m_bReadWaiting; }));
    };
    {
        RawEmergencySite site(port, {first + second.substr(0, 20), second.substr(20) + third},
                              &restSent);
        EXPECT_TRUE(PumpUntil([&] { return console.codes.size() == 3; }));
    }
    EXPECT_EQ(console.codes, (std::vector<std::string>{"SITE01", "SITE02", "SITE03"}));
    EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect == nullptr; }));

    console.codes.clear();
    console.whileFirst = nullptr;
    {
        RawEmergencySite partial(port, {third.substr(0, 25)});
        EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect != nullptr; }));
        // The part has been read: nothing is left in the station's socket.
        EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect->m_nMessageBytes == 25; }));
        RawEmergencySite other(port, {first});
        EXPECT_TRUE(PumpUntil([&] { return console.codes.size() == 1; }));
    }
    EXPECT_EQ(console.codes, (std::vector<std::string>{"SITE01"}));
    EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect == nullptr; }));
    StopListening();
}
