/*
 * Runs the station's CCommM against a scripted modem, with one end of a device pair as driver port
 * 0 and the modem on the other. Requests travel through the driver to the modem, whose data
 * handler matches each finished request against a table of answers and writes the reply back.
 * Tests either pause the receive thread and let the call read its own reply, or let it run, write
 * site messages and wait for the changed state in CCommM or the fake console. Sent bytes are
 * checked by noting the count before a call and comparing what follows.
 */
#include "session/CommDrv.h"
#include "session/CommM.h"
#include "session/OlderSiteConsole.h"

#include "cdrv/Cdrv.h"

#include "FakeConsole.h"
#include "SerialLine.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace cdrv;

namespace
{

// The code under test is reached through global pointers, so each test gets new objects from SetUp
// and TearDown clears them; otherwise a site code or an online state could carry over into the
// next test.
class CommMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pair.Start());
        CdrvSetPortDevice(0, m_pair.Near().c_str());
        CdrvSetTickMicroseconds(5000);
        ::mkdir((m_dir + "/site").c_str(), 0755);
        ::mkdir((m_dir + "/station").c_str(), 0755);
        ::mkdir((m_dir + "/data").c_str(), 0755);
        m_console.folder = m_dir;
        g_pOlderSiteConsole = &m_console;
        g_pCommDrv = new CCommDrv;
        g_pCommM = new CCommM;
        InstallCommCallbacks();
        // The handler is in place before the modem starts, so no early bytes can arrive without
        // it.
        m_modem.SetDataHandler([this](const std::string& text) { OnSiteData(text); });
        ASSERT_TRUE(m_modem.Start(m_pair.Far()));
    }
    void TearDown() override
    {
        delete g_pCommM;
        g_pCommM = nullptr;
        delete g_pCommDrv;
        g_pCommDrv = nullptr;
        // The handler uses m_siteLock, m_pending and m_answers, which are declared after m_modem
        // and so are destroyed before it. Stopping here keeps a late callback from reaching dead
        // members.
        m_modem.Stop();
        g_pOlderSiteConsole = nullptr;
        // These are settings of the driver, not of the fixture, and would outlive it, so they are
        // put back by hand.
        CdrvSetPortDevice(0, nullptr);
        CdrvSetTickMicroseconds(0);
    }

    // Opens the line in tone dialling and connects; the receive thread is paused.
    void Connect()
    {
        // ASSERT macros return from the enclosing function, so this helper has to return void.
        ASSERT_TRUE(g_pCommM->OpenPort(0, 1, 4, 9600));
        // With the thread paused, a request's own wait gets the reply. Tests of unasked site
        // messages switch the thread back on after this call.
        g_pCommM->PauseReceive(TRUE);
        // Dial takes a writable buffer and can rewrite it, as DialModeOneDialsDigitsOnly shows, so
        // this is an array and not a pointer to a literal.
        char number[] = "5551234";
        ASSERT_TRUE(g_pCommM->Dial(number, 1, 3));
        ASSERT_TRUE(g_pCommM->IsOnline());
    }

    // The older site behind the modem: answers by the request it sees.
    void OnSiteData(const std::string& text)
    {
        std::lock_guard<std::mutex> g(m_siteLock);
        // A request may arrive in pieces, so bytes are kept until a carriage return ends it:
        // "PMS_VER" and then "SION\r" give the one key "PMS_VERSION".
        m_pending += text;
        size_t cr;
        while ((cr = m_pending.find('\r')) != std::string::npos)
        {
            std::string request = m_pending.substr(0, cr);
            m_pending.erase(0, cr + 1);
            // The whole request must match, without its carriage return. A request with no entry
            // is dropped silently, which is how tests play a site that does not answer.
            auto it = m_answers.find(request);
            // The answer runs with m_siteLock held, so it must not call Answer or AnswerWithFile,
            // which take the same non-recursive mutex.
            if (it != m_answers.end())
                it->second(request);
        }
    }
    void Answer(const std::string& request, const std::string& reply)
    {
        std::lock_guard<std::mutex> g(m_siteLock);
        // The reply is captured by value because the lambda outlives this call. A second Answer
        // for the same request replaces the first.
        m_answers[request] = [this, reply](const std::string&) { m_modem.Write(reply); };
    }
    // The site answers the request by sending a file with sz.
    void AnswerWithFile(const std::string& request, const std::string& name)
    {
        std::lock_guard<std::mutex> g(m_siteLock);
        m_answers[request] = [this, name](const std::string&)
        {
            // sz works on the same far end as the modem, so the modem is held before sz starts.
            // The test must release it with Hold(false) once sz has ended.
            m_modem.Hold(true);
            m_sz.Start(m_pair.Far(), m_dir + "/site", {"sz", "-q", name});
        };
    }
    // What the station sent after the given count of bytes.
    std::string SentSince(size_t from)
    {
        std::string data = m_modem.Data();
        // The check covers a start beyond the data, where substr would throw.
        return from < data.size() ? data.substr(from) : std::string();
    }
    void Site(const std::string& text) { m_modem.Write(text); }

    PtyPair m_pair;
    ScriptedModem m_modem;
    FakeConsole m_console;
    TempFolder m_tmp{"norvale-commm"};
    const std::string m_dir = m_tmp.String();
    std::mutex m_siteLock;
    std::string m_pending;
    std::map<std::string, std::function<void(const std::string&)>> m_answers;
    DeviceChild m_sz;
};

} // namespace

TEST_F(CommMTest, RequestTextsAreByteExact)
{
    Connect();
    std::tm local{};
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
    char login[64];
    // The number is the user's 42 plus the month from 1 to 12 plus the addend, padded to five
    // digits. In March tm_mon is 2, so the sum is 45 + OLDER_LOGIN_ADDEND.
    std::snprintf(login, sizeof(login), "PMS_PWORDsecret%.5d\r",
                  42 + local.tm_mon + 1 + OLDER_LOGIN_ADDEND);

    // No answers are set here, so login is expected twice: it repeats its text when no reply
    // comes. Padding does not count the sign, so -5 becomes "-00005". The pan tilt fields are four
    // digits, one digit and two digits: 12, 3, 4 give "0012", "3", "04".
    const struct
    {
        const char* name;
        std::function<void()> call;
        std::string expected;
    } cases[] = {
        {"restart", [] { g_pCommM->RestartSite(); }, "PMS_SITERESTART\r"},
        {"version", [] { g_pCommM->RequestVersion(); }, "PMS_VERSION\r"},
        {"now screen", [] { g_pCommM->SendNowScreen(42); }, "PMS_NOWSC00042\r"},
        {"now screen negative", [] { g_pCommM->SendNowScreen(-5); }, "PMS_NOWSC-00005\r"},
        {"pan tilt", [] { g_pCommM->PanTilt(12, 3, 4); }, "PMS_PTILT0012304\r"},
        {"pan tilt queued", [] { g_pCommM->PanTilt(-1, 9, 10); }, "PMS_PTILT-0001910\r"},
        {"ptz status", [] { g_pCommM->RequestPanTiltStatus(7); }, "PMS_PTCON07\r"},
        {"alarm data", [] { g_pCommM->RequestAlarmData(); }, "PMS_ADATA\r"},
        {"relay on", [] { EXPECT_TRUE(g_pCommM->ManualControl(3, TRUE)); }, "PMS_MNUAL03ON\r"},
        {"relay off", [] { g_pCommM->ManualControl(12, FALSE); }, "PMS_MNUAL12OFF\r"},
        {"jccls", [] { g_pCommM->SendJccls(); }, "PMS_JCCLS\r"},
        {"pm command", [] { g_pCommM->SendPmCommand("RESET"); }, "PM_RESET\r"},
        {"login", [] { g_pCommM->Login("secret", "42"); }, std::string(login) + login},
        {"alarm mode on", [] { g_pCommM->SetAlarmMode(TRUE); }, "PMS_BSANG\r"},
        {"alarm mode off", [] { g_pCommM->SetAlarmMode(FALSE); }, "PMS_NOMAL\r"},
        {"request now screen", [] { g_pCommM->RequestNowScreen("01"); }, "PMS_NOWSC01\r"},
        {"request file", [] { g_pCommM->RequestFile("LIST.TXT", "list.txt", TRUE); },
         "PMS_FSENDLIST.TXT\r"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        size_t from = m_modem.Data().size();
        c.call();
        EXPECT_TRUE(WaitUntil([&] { return SentSince(from).size() >= c.expected.size(); }));
        // The wait above ends as soon as enough bytes are there; this pause lets surplus bytes
        // arrive, so that the comparison also catches text sent once too often.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(c.expected, SentSince(from));
    }
}

TEST_F(CommMTest, RepliesAreParsed)
{
    Connect();
    Answer("PMS_VERSION", "\r\nVERSION40123\r\n");
    int version = 0;
    EXPECT_TRUE(g_pCommM->GetSiteVersion(&version));
    EXPECT_EQ(4012, version) << "at most four characters after the reply";

    // The dates end at the carriage return, so "tail" must not show up in the result.
    Answer("PMS_SEARCHDATE", "SEARCHDATE20261201,20261205\rtail");
    std::string dates;
    EXPECT_TRUE(g_pCommM->GetSearchDates(&dates));
    EXPECT_EQ("20261201,20261205", dates);

    Answer("PMS_BSANG", "MSGIN");
    EXPECT_TRUE(g_pCommM->SetAlarmMode(TRUE));

    // Without an answer a request that tries twice sends its text twice and fails.
    size_t from = m_modem.Data().size();
    EXPECT_FALSE(g_pCommM->Login("nobody", ""));
    std::string sent = SentSince(from);
    size_t first = sent.find("PMS_PWORDnobody");
    ASSERT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, sent.find("PMS_PWORDnobody", first + 1));
}

TEST_F(CommMTest, SiteMessageWhileWaitingCountsOnlyWhenItHoldsTheReply)
{
    Connect();
    char login[64];
    std::tm local{};
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
    // An empty second argument adds nothing to the number, leaving the month plus the addend. The
    // key has no carriage return because OnSiteData cuts it off.
    std::snprintf(login, sizeof(login), "PMS_PWORDpw%.5d", local.tm_mon + 1 + OLDER_LOGIN_ADDEND);
    Answer(login, "SITE_ADATA11000000");
    size_t from = m_modem.Data().size();
    EXPECT_FALSE(g_pCommM->Login("pw", ""));
    EXPECT_NE(std::string::npos, SentSince(from).find("SNDKIL"));
    {
        std::lock_guard<std::mutex> g(m_console.lock);
        ASSERT_FALSE(m_console.outputs.empty());
        // The login fails for lack of PASSIN, yet the message itself is still handled. The first
        // digit is bit 0, so 11000000 gives 1 + 2 = 3.
        EXPECT_EQ(3u, m_console.outputs.back());
    }
    Answer(login, "SITE_ADATA00000001 PASSIN");
    EXPECT_TRUE(g_pCommM->Login("pw", ""));
}

TEST_F(CommMTest, SiteMessagesThroughTheReceiveThread)
{
    Connect();
    std::ofstream(m_dir + "/data/msg3.wav") << "RIFF";
    g_pCommM->PauseReceive(FALSE);

    size_t from = m_modem.Data().size();
    Site("SITE_CONTI");
    EXPECT_TRUE(m_modem.WaitData("PMSNO\r", 3000)) << SentSince(from);

    from = m_modem.Data().size();
    Site("SITE_POWERABCDEFGHI");
    // The emergency is answered first.
    EXPECT_TRUE(WaitUntil([&] { return SentSince(from).find("PMSOK\r") != std::string::npos; }));
    // At most seven characters are taken as the code, so "HI" is left off.
    EXPECT_TRUE(WaitUntil([] { return g_pCommM->GetSiteCode() == "ABCDEFG"; }));
    EXPECT_TRUE(g_pCommM->IsEmergency());
    EXPECT_TRUE(
        WaitUntil([&] { return ::access((m_dir + "/Remote/ABCDEFG").c_str(), F_OK) == 0; }));
    // The call is answered too; that answer may still be on the line.
    EXPECT_TRUE(WaitUntil([&] { return SentSince(from) == "PMSOK\r"; })) << SentSince(from);
    from = m_modem.Data().size();
    Site("SITE_CONTI");
    // The same SITE_CONTI got PMSNO before the emergency and gets PMSOK while it lasts.
    EXPECT_TRUE(WaitUntil([&] { return SentSince(from) == "PMSOK\r"; })) << SentSince(from);

    Site("SITE_DOORS..");
    EXPECT_TRUE(WaitUntil([] { return g_pCommM->GetSiteCode().empty(); }))
        << "a code that is not a plain name is not taken";
    Site("SITE_BSANGAB");
    EXPECT_TRUE(WaitUntil([] { return g_pCommM->GetSiteCode() == "AB"; }));

    Site("SITE_ADATA10100001VERSION4012");
    EXPECT_TRUE(WaitUntil([&] { return m_console.version == 4012; }));
    {
        std::lock_guard<std::mutex> g(m_console.lock);
        ASSERT_FALSE(m_console.outputs.empty());
        // Digits 1, 3 and 8 are set in 10100001, giving 1 + 4 + 128 = 0x85.
        EXPECT_EQ(0x85u, m_console.outputs.back());
    }
    // Reset to a value no message here carries, so that a version read by mistake would show.
    m_console.version = -1;
    Site("SITE_PTCON031001VERSION4013");
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            std::lock_guard<std::mutex> g(m_console.lock);
            return !m_console.ptz.empty();
        }));
    // 03 is the number in the message, and the digits 1001 read as bits make 9.
    EXPECT_EQ("03:9", m_console.ptz.back());
    EXPECT_EQ(-1, m_console.version) << "PTCON decides; the version is not read";

    from = m_modem.Data().size();
    Site("SITE_SEN03");
    EXPECT_TRUE(WaitUntil([&] { return SentSince(from).find("MSGOK") != std::string::npos; }))
        << SentSince(from);
    {
        std::lock_guard<std::mutex> g(m_console.lock);
        ASSERT_FALSE(m_console.sounds.empty());
        EXPECT_NE(std::string::npos, m_console.sounds.back().find("msg3.wav"));
    }
    size_t sounds = m_console.sounds.size();
    Site("SITE_SEN04"); // no such file: nothing played, nothing sent
    Site("SITE_SEN09");
    // That nothing happens cannot be waited for, so the thread gets a fixed time to handle both
    // messages before the count is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sounds, m_console.sounds.size());

    // A message in the same read as a ZMODEM start only announces the file.
    Site(std::string("SITE_SEN03") + CCommM::ZMODEM_START);
    EXPECT_TRUE(WaitUntil([] { return g_pCommM->IsFileStart() == TRUE; }));
    EXPECT_EQ(sounds, m_console.sounds.size());

    Site("ZIDIRU-DIS");
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            std::lock_guard<std::mutex> g(m_console.lock);
            return !m_console.disconnects.empty();
        }));
}

TEST_F(CommMTest, NoCarrierResetsTheLine)
{
    Connect();
    g_pCommM->PauseReceive(FALSE);
    // A code is set first so that its clearing by NO CARRIER can be seen.
    Site("SITE_BSANG7654321");
    EXPECT_TRUE(WaitUntil([] { return g_pCommM->GetSiteCode() == "7654321"; }));
    Site("\r\nNO CARRIER\r\n");
    EXPECT_TRUE(WaitUntil([] { return !g_pCommM->IsOnline(); }));
    EXPECT_TRUE(g_pCommM->GetSiteCode().empty());
    EXPECT_FALSE(g_pCommM->IsEmergency());
}

TEST_F(CommMTest, DialModeOneDialsDigitsOnly)
{
    // Connect is not used because it passes 0 as the first argument, where this test needs 1.
    ASSERT_TRUE(g_pCommM->OpenPort(1, 1, 4, 9600));
    g_pCommM->PauseReceive(TRUE);
    char number[81] = "02-555 1234";
    EXPECT_TRUE(g_pCommM->Dial(number, 1, 3));
    EXPECT_STREQ("025551234", number);
    EXPECT_EQ("ATD025551234", m_modem.Commands().back());
    // Hanging up also closes the port, which the next check relies on.
    EXPECT_TRUE(g_pCommM->HangUp());
    EXPECT_FALSE(g_pCommM->IsPortOpen());
}

TEST_F(CommMTest, ClosedPortRefuses)
{
    // The port is never opened here. Each call must return its own failure value, -1 from
    // WaitString and 0 from ReadAvailable, and send nothing.
    EXPECT_FALSE(g_pCommM->ManualControl(3, TRUE));
    EXPECT_FALSE(g_pCommM->CheckModemReady());
    EXPECT_EQ(-1, g_pCommM->WaitString("PMS_VERSION\r", "VERSION", 1));
    char buffer[CCommM::RECEIVE_SIZE];
    EXPECT_EQ(0, g_pCommM->ReadAvailable(buffer));
    EXPECT_FALSE(g_pCommM->HangUp());
    EXPECT_TRUE(m_modem.Data().empty());
}

TEST_F(CommMTest, FetchFileReceivesWhatTheSiteSends)
{
    std::string data(50000, '\0');
    // Since 31 is odd, every run of 256 bytes holds all byte values, starting 7, 38, 69, so
    // control bytes that the transfer has to escape are covered too.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + 7);
    // The temporary stream closes at the end of this statement, so the file is complete before sz
    // reads it.
    std::ofstream(m_dir + "/site/cam01.jpg", std::ios::binary) << data;
    Connect();
    AnswerWithFile("PMS_JSENDcam01.jpg", "cam01.jpg");
    // The "*.*" in the target gives way to the file's own name, so the image lands in
    // station/cam01.jpg.
    EXPECT_TRUE(g_pCommM->FetchImage("cam01.jpg", (m_dir + "/station/*.*").c_str(), 1));
    EXPECT_EQ(0, m_sz.Wait(10000));
    m_modem.Hold(false);
    EXPECT_EQ(data, ReadAll(m_dir + "/station/cam01.jpg"));

    // A name that would leave the site's folder is not asked for.
    size_t from = m_modem.Data().size();
    EXPECT_FALSE(g_pCommM->ReceiveRemoteFile("../cam01.jpg", 1));
    EXPECT_EQ("", SentSince(from));
}
