/*
 * Runs CRasDialer and CRasConnection against a scripted RAS backend, which plays a list of
 * connection states in place of a telephone line. A test sets devices and script, dials, then
 * compares the status text, the phone book entry, the calls the backend received and the message
 * boxes. Backend and box hook are set through globals, so the fixture installs them before each
 * test and takes them out afterwards.
 */
#include "session/RasConnection.h"
#include "session/RasDialer.h"

#include "TempHome.h"
#include "ScriptedRasBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace
{

// Global because the hook is a plain function pointer with no room for a context; SetUp empties it
// so that boxes of an earlier test do not count.
std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text);
    return 1;
}

class RasDialerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_boxes.clear();
        g_pfnRasMessageBox = RecordBox;
        RasSetBackend(&m_backend);
        // The device types differ in case on purpose: "MODEM" and "modem" both count as modems,
        // the ISDN card does not.
        m_backend.devices = {{"isdn", "Card"}, {"MODEM", "Modem A"}, {"modem", "Modem B"}};
        m_backend.script = {
            {RASCS_OpenPort}, {RASCS_ConnectDevice}, {RASCS_Authenticate}, {RASCS_Connected}};
        m_dialer.SetPollInterval(2);
    }
    // HangUp comes first so that it still reaches the scripted backend. The global pointer is then
    // cleared, because m_backend is destroyed with the fixture.
    void TearDown() override
    {
        m_dialer.HangUp();
        RasSetBackend(nullptr);
        g_pfnRasMessageBox = nullptr;
    }
    RASENTRYA Entry()
    {
        RASENTRYA e;
        // EXPECT is used because gtest's ASSERT macros need a function returning void.
        EXPECT_EQ(0u, CRasConnection().GetEntryProperties(CRasDialer::ENTRY_NAME, e, ""));
        return e;
    }

    TempHome m_home;
    ScriptedRasBackend m_backend;
    // Declared last and so destroyed first, while the backend and the home folder still exist.
    CRasDialer m_dialer;
};

} // namespace

TEST_F(RasDialerTest, ModemDevice)
{
    EXPECT_TRUE(m_dialer.FindModemDevice());
    EXPECT_EQ("Success to get Modem name!", m_dialer.GetStatusText());
    CRasConnection conn;
    EXPECT_EQ(3, conn.GetDeviceCount());
    EXPECT_EQ(2, conn.GetModemCount());
    std::string name, type;
    // The index counts devices of every type from 0, so 2 is the second modem, after the ISDN
    // card, and 3 is past the end.
    EXPECT_TRUE(conn.GetDeviceInfo(2, name, type));
    EXPECT_EQ("Modem B", name);
    EXPECT_FALSE(conn.GetDeviceInfo(3, name, type));

    m_backend.devices = {{"isdn", "Card"}};
    EXPECT_FALSE(m_dialer.FindModemDevice());
    EXPECT_EQ("There is no modem installed in your computer!", m_dialer.GetStatusText());
    m_backend.enumFails = true;
    EXPECT_FALSE(m_dialer.FindModemDevice());
    EXPECT_EQ("Fail to get modem count!", m_dialer.GetStatusText());
    // A failed enumeration gives -1, which keeps it apart from a count of 0, a computer without
    // modems.
    EXPECT_EQ(-1, conn.GetModemCount());
}

TEST_F(RasDialerTest, DialCreatesTheEntryOnceAndConnects)
{
    EXPECT_EQ("Guest", CRasDialer::GetDialUpUser());
    EXPECT_EQ("8067", CRasDialer::GetDialUpPassword());
    // No entry exists before the first dial, so there is no device name to give.
    EXPECT_EQ("", m_dialer.GetEntryDeviceName());

    EXPECT_TRUE(m_dialer.Dial("5550001", CRasDialer::GetDialUpUser().c_str(),
                              CRasDialer::GetDialUpPassword().c_str()));
    EXPECT_EQ("Connect to remote server successfully!\nPlease wait...", m_dialer.GetStatusText());
    RASENTRYA e = Entry();
    EXPECT_STREQ("5550001", e.szLocalPhoneNumber);
    // The entry says "modem" although the device was listed as "MODEM"; the first modem is taken,
    // not the first device.
    EXPECT_STREQ("modem", e.szDeviceType);
    EXPECT_STREQ("Modem A", e.szDeviceName);
    EXPECT_EQ(CRasDialer::ENTRY_OPTIONS, e.dwfOptions);
    EXPECT_EQ(RASNP_Ip, e.dwfNetProtocols);
    EXPECT_EQ(RASFP_Ppp, e.dwFramingProtocol);
    EXPECT_EQ("Modem A", m_dialer.GetEntryDeviceName());
    ASSERT_EQ(1u, m_backend.Calls().size());
    EXPECT_EQ("Guest", m_backend.Calls()[0].user);
    EXPECT_EQ("8067", m_backend.Calls()[0].password);

    // Still connected: the next dial only hangs up.
    EXPECT_FALSE(m_dialer.Dial("5550002", "Guest", "8067"));
    EXPECT_EQ(1u, m_backend.Calls().size());
    // This hang-up was made by the second Dial itself, which then returned without placing a call.
    EXPECT_EQ(1, m_backend.HangUps());

    // The entry keeps its number; the call's number goes with the dial.
    ASSERT_TRUE(CRasDialer::SetDialUpAccount("Operator", "s3cret"));
    EXPECT_TRUE(m_dialer.Dial("5550002", CRasDialer::GetDialUpUser().c_str(),
                              CRasDialer::GetDialUpPassword().c_str()));
    EXPECT_STREQ("5550001", Entry().szLocalPhoneNumber);
    EXPECT_EQ("5550002", m_backend.Calls().back().number);
    EXPECT_EQ("Operator", m_backend.Calls().back().user);
    EXPECT_EQ("s3cret", m_backend.Calls().back().password);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(RasDialerTest, ErrorsEndTheDial)
{
    const struct
    {
        const char* name;
        std::vector<ScriptedRasBackend::Step> script;
        // Texts the dial must show. An error ends it, so the later error 680 adds no box; a
        // nonzero extended code, here 5, is appended to the text.
        std::vector<std::string> boxes;
    } cases[] = {
        {"two errors, the first shown",
         {{RASCS_OpenPort}, {RASCS_ConnectDevice, ERROR_LINE_BUSY}, {RASCS_ConnectDevice, 680}},
         {"Error: The phone line is busy."}},
        {"extended code",
         {{RASCS_ConnectDevice, ERROR_NO_ANSWER, 5}},
         {"Error: There was no answer. Extended Error Code: 5"}},
        {"disconnected without an error", {{RASCS_OpenPort}, {RASCS_Disconnected}}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_boxes.clear();
        m_backend.script = c.script;
        // Taken before the dial, so the later comparison sees only hang-ups made by Dial and not
        // the explicit one that closes each case.
        int hangUps = m_backend.HangUps();
        EXPECT_FALSE(m_dialer.Dial("1", "Guest", "8067"));
        EXPECT_EQ(c.boxes, g_boxes);
        if (!c.boxes.empty())
        {
            EXPECT_GT(m_backend.HangUps(), hangUps);
        }
        // A connection left over would make the next case's Dial only hang up, and its script
        // would never play.
        m_dialer.HangUp();
    }
    // Here the dial request itself is refused, before any state is reported, and no box is shown.
    m_backend.refuseDial = ERROR_PORT_NOT_AVAILABLE;
    g_boxes.clear();
    EXPECT_FALSE(m_dialer.Dial("1", "Guest", "8067"));
    EXPECT_TRUE(g_boxes.empty());
    HRASCONN h = nullptr;
    EXPECT_FALSE(CRasConnection().FindConnection(CRasDialer::ENTRY_NAME, h))
        << "a refused dial leaves no connection behind";

    std::string text;
    // Code 0 has no error text, so the call returns 756 and fills in a fallback text.
    EXPECT_EQ(756u, CRasConnection().GetErrorText(0, 0, text));
    EXPECT_EQ("Fail to get error string", text);
}

TEST_F(RasDialerTest, HangUpCancelsAWaitingDial)
{
    m_backend.script = {{RASCS_OpenPort}, {RASCS_ConnectDevice, 0, 0, 60000}};
    // Dial blocks its caller until it ends, so the hang-up has to come from a second thread. The
    // deadline lets that thread finish even if no call is ever placed, and the join below cannot
    // wait forever.
    std::thread t(
        [&]
        {
            // Once the call is placed the dial is waiting on it.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (m_backend.Calls().empty() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_dialer.HangUp();
        });
    auto start = std::chrono::steady_clock::now();
    // EXPECT, not ASSERT: returning before the join would destroy a running std::thread, which
    // terminates the process.
    EXPECT_FALSE(m_dialer.Dial("1", "Guest", "8067"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    t.join();
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(RasDialerTest, EntryOptionsAndAddresses)
{
    CRasConnection conn;
    ASSERT_EQ(0u, conn.CreateEntry("Site", "modem", "Modem A", RASNP_Ip, RASFP_Ppp, "9", ""));
    // The name is taken, so nothing is overwritten; the copy checked below still names Modem A.
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS),
              conn.CreateEntry("Site", "modem", "Modem B", RASNP_Ip, RASFP_Ppp, "8", ""));
    // The second argument selects the address: 1 sets the entry's own, 4 its WINS server. Each
    // call also turns on the option that makes the address count.
    EXPECT_EQ(0u, conn.SetEntryIpAddress("Site", 1, 10, 0, 0, 7, ""));
    EXPECT_EQ(0u, conn.SetEntryIpAddress("Site", 4, 10, 0, 0, 9, ""));
    EXPECT_EQ(0u, conn.SetEntryNetProtocols("Site", 0, ""));
    EXPECT_EQ(0u, conn.SetEntryOptions("Site", RASEO_SpecificIpAddr, FALSE, ""));
    EXPECT_EQ(0u, conn.CopyEntry("Site", "Copy"));
    EXPECT_EQ(755u, conn.CopyEntry("Missing", "Copy2"));
    RASENTRYA e;
    ASSERT_EQ(0u, conn.GetEntryProperties("Copy", e, ""));
    EXPECT_EQ(7, e.ipaddr.d);
    EXPECT_EQ(9, e.ipaddrWins.d);
    EXPECT_EQ(RASEO_SpecificNameServers, e.dwfOptions);
    EXPECT_EQ(0u, e.dwfNetProtocols);
    EXPECT_STREQ("Modem A", e.szDeviceName);
    EXPECT_EQ(755u, conn.GetEntryProperties("Missing", e, ""));
}
