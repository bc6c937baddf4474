#include "shell/EmergencyConnectSocket.h"
#include "shell/MainApp.h"
#include "shell/MainSkinDlg.h"
#include "session/WaitWithMessagePump.h"
#include "win/Path.h"
#include "win/Registry.h"

#include "FreePort.h"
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

// Each run keeps its registry in a folder of its own.
class StationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_folder.emplace("norvale-shell");
        setenv("NORVALE_HOME", m_folder->String().c_str(), 1);
        ASSERT_TRUE(win::EnterStationRoot());
    }
    void TearDown() override { m_folder.reset(); }

private:
    std::optional<TempFolder> m_folder;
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

tagEMERGENCYMSG Message(const char* address, const char* code, int32_t camera)
{
    tagEMERGENCYMSG m = {};
    strncpy(m.szAddress, address, sizeof m.szAddress);
    strncpy(m.szSiteCode, code, sizeof m.szSiteCode);
    m.nCamera = camera;
    return m;
}

// Records the connects the emergency handler asks of the console.
class CRecordingConsole : public CMainSkinDlg
{
public:
    struct Call
    {
        std::string address, code;
        int camera;
    };
    std::vector<Call> calls;
    void ConnectEmergencySite(const tagSITEINFO& site, int nCamera) override
    {
        calls.push_back({site.szAddress, site.szSiteCode, nCamera});
    }
};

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
        {"good", Message("127.0.0.1", "SITE01", 3), true},
        {"last camera", Message("10.1.2.3", "A", 31), true},
        {"camera below 0", Message("127.0.0.1", "SITE01", -1), false},
        {"camera 32", Message("127.0.0.1", "SITE01", 32), false},
        {"host name", Message("example", "SITE01", 0), false},
        {"empty address", Message("", "SITE01", 0), false},
        {"empty code", Message("127.0.0.1", "", 0), false},
        {"parent folder", Message("127.0.0.1", "..", 0), false},
        {"separator", Message("127.0.0.1", "a\\b", 0), false},
        {"slash", Message("127.0.0.1", "../x", 0), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        char address[16], code[8];
        int camera = -1;
        EXPECT_EQ(c.ok, bool(CMainApp::ParseEmergencyMessage((const BYTE*)&c.msg, sizeof c.msg,
                                                             address, code, camera)));
        if (c.ok)
        {
            EXPECT_STREQ(c.msg.szAddress, address);
            EXPECT_STREQ(c.msg.szSiteCode, code);
            EXPECT_EQ(c.msg.nCamera, camera);
        }
    }

    // Texts that fill their fields without an end, and a short message.
    tagEMERGENCYMSG m = Message("127.0.0.1", "SITE01", 0);
    char address[16], code[8];
    int camera;
    tagEMERGENCYMSG unended = m;
    memset(unended.szSiteCode, 'A', sizeof unended.szSiteCode);
    EXPECT_FALSE(CMainApp::ParseEmergencyMessage((const BYTE*)&unended, sizeof unended, address,
                                                 code, camera));
    unended = m;
    memset(unended.szAddress, '1', sizeof unended.szAddress);
    EXPECT_FALSE(CMainApp::ParseEmergencyMessage((const BYTE*)&unended, sizeof unended, address,
                                                 code, camera));
    EXPECT_FALSE(
        CMainApp::ParseEmergencyMessage((const BYTE*)&m, sizeof m - 1, address, code, camera));
}

// A site on loopback opens the emergency connection, sends its message in pieces and closes: the
// console is asked to connect once for a good message, never for a bad one, and the connection
// socket is gone after the close.
TEST(EmergencyConnect, SiteReportsOverLoopback)
{
    UINT port = FreePort();
    std::string text = std::to_string(port);
    SetPortValue(REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));

    CRecordingConsole console;
    g_pMainDlgLink = &console;
    ASSERT_TRUE(theApp.OpenEmergencyListener());

    struct
    {
        tagEMERGENCYMSG msg;
        size_t calls;
    } cases[] = {
        {Message("127.0.0.1", "SITE01", 5), 1},
        {Message("127.0.0.1", "../etc", 5), 0},
        {Message("127.0.0.1", "SITE02", 7), 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.msg.szSiteCode);
        console.calls.clear();
        std::atomic<bool> release{false};
        std::thread site(
            [&]
            {
                int s = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a = {};
                a.sin_family = AF_INET;
                a.sin_port = htons(static_cast<uint16_t>(port));
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (connect(s, (sockaddr*)&a, sizeof a) == 0)
                {
                    const char* p = reinterpret_cast<const char*>(&c.msg);
                    send(s, p, 13, 0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    send(s, p + 13, sizeof c.msg - 13, 0);
                    send(s, "trailing", 8, 0); // after the message: ignored
                    while (!release)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                close(s);
            });
        EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect != nullptr; }));
        if (c.calls)
            EXPECT_TRUE(PumpUntil([&] { return !console.calls.empty(); }));
        else
            WaitWithMessagePump(100);
        release = true;
        EXPECT_TRUE(PumpUntil([&] { return theApp.m_pEmergencyConnect == nullptr; }));
        site.join();
        ASSERT_EQ(c.calls, console.calls.size());
        if (c.calls)
        {
            EXPECT_EQ("127.0.0.1", console.calls[0].address);
            EXPECT_EQ(c.msg.szSiteCode, console.calls[0].code);
            EXPECT_EQ(c.msg.nCamera, console.calls[0].camera);
        }
    }
    theApp.CloseEmergencyListener();
    g_pMainDlgLink = nullptr;
}
