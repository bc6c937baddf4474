// The simulator as a program: a raw TCP client on 127.0.0.1 checks its login answers and the
// faults it injects, independent of the station's own link code.
#include "RawSiteClient.h"
#include "SiteSimProcess.h"
#include "WaitUntil.h"

#include "protocol/KeyValueText.h"
#include "protocol/Packet.h"
#include "protocol/SiteCommands.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The code and password are parameters so that a test can spoil one of them and provoke a
// particular refusal.
std::string LoginText(const char* code, const char* password)
{
    CKeyValueText kv;
    kv.SetString("Version", "5.3.1838.1");
    kv.SetString("SiteCode", code);
    kv.SetString("Passwd", password);
    std::string text;
    kv.Build(text);
    return text;
}

// Part 1 is the first nPart1Length bytes of the body, and part 2 follows it. The checks here do
// not stop the caller: with a bad text it still gets an object, and its own key checks then fail
// as well.
CKeyValueText ReplyText(const tagPACKET_HEADER& h, const std::string& body)
{
    CKeyValueText kv;
    std::string text;
    EXPECT_TRUE(GetPart1Text(body.data(), h.nPart1Length, text));
    EXPECT_TRUE(kv.Parse(text)) << text;
    return kv;
}

// Logs in to the simulator with its default code and password; the accepted reply.
void LogIn(const SiteSimProcess& sim, tagPACKET_HEADER& h, std::string& body)
{
    // A failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test too.
    RawSiteClient client;
    ASSERT_TRUE(client.Connect(sim.ControlPort()));
    client.Send(SITE_CMD_LOGIN, LoginText("100-000", "8067"));
    ASSERT_TRUE(client.ReadPacket(h, body));
    ASSERT_EQ(h.nCommand, SITE_CMD_LOGIN_OK);
}

// Whether something listens on the port of 127.0.0.1.
bool Listens(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A completed connection is the proof of a listener; a port nobody listens on refuses it.
    // Nothing is sent, and the link is closed at once.
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Where a test process and the child it runs a statement in meet: named by the test's pid.
std::string MeetingFolder(pid_t test)
{
    return "/tmp/norvale-sim-orphan-" + std::to_string(test);
}

// Starts a simulator, tells its port and ends this process as an aborted test does, without
// stopping the simulator.
[[noreturn]] void StartSimulatorAndVanish()
{
    // This runs in the child of the death test, so the parent's pid here is the number the test
    // itself gets from getpid(). Both sides reach the same folder without passing anything between
    // them.
    const std::string folder = MeetingFolder(getppid());
    std::filesystem::create_directories(folder + "/data");
    SiteSimProcess sim;
    // Status 1 differs from the 3 the test expects, so a simulator that did not start is not taken
    // for a successful run.
    if (!sim.Start({"--data", folder + "/data"}))
        std::_Exit(1);
    // The file has to be written out here, because _Exit below does not flush open streams.
    std::ofstream(folder + "/port") << sim.ControlPort() << std::endl;
    // _Exit runs no destructors, so sim gets no chance to stop the simulator. That is the
    // situation the test wants.
    std::_Exit(3);
}
} // namespace

TEST(SiteSim, LoginAnswersAndRefusals)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* code;
        const char* password;
        int reply;
        const char* key; // a key of 201 that must be "1", or the refusal reason
    } cases[] = {
        {{}, "100-000", "8067", SITE_CMD_LOGIN_OK, nullptr},
        {{}, "100-000", "bad", SITE_CMD_LOGIN_REFUSED_1, "wrong password"},
        {{}, "999-999", "8067", SITE_CMD_LOGIN_REFUSED_2, "unknown site code"},
        {{"--busy"}, "100-000", "8067", SITE_CMD_LOGIN_REFUSED_3, "site busy"},
        {{"--in-setup"}, "100-000", "8067", SITE_CMD_LOGIN_OK, "SETUP"},
        {{"--no-modem"}, "100-000", "8067", SITE_CMD_LOGIN_OK, "NOMODEM"},
        {{"--max-users", "0"}, "100-000", "8067", SITE_CMD_LOGIN_OK, "OVERC"},
    };
    for (const auto& c : cases)
    {
        SiteSimProcess sim;
        ASSERT_TRUE(sim.Start(c.args));
        RawSiteClient client;
        ASSERT_TRUE(client.Connect(sim.ControlPort()));
        client.Send(SITE_CMD_LOGIN, LoginText(c.code, c.password));
        tagPACKET_HEADER h{};
        std::string body;
        ASSERT_TRUE(client.ReadPacket(h, body));
        EXPECT_EQ(h.nCommand, c.reply);
        CKeyValueText kv = ReplyText(h, body);
        std::string value;
        // A refusal is checked by its reason text; the keys and part 2 looked at below belong to
        // an accepted login.
        if (c.reply != SITE_CMD_LOGIN_OK)
        {
            EXPECT_TRUE(kv.GetString("Reason", value));
            EXPECT_EQ(value, c.key);
            continue;
        }
        EXPECT_TRUE(kv.GetString("SiteVersion", value));
        // Part 2 is 16 bytes long here; with --timezone it grows to 32, as
        // IdentityFromItsConfiguration shows.
        EXPECT_EQ(h.nPart2Length, 16);
        // The three flags are checked together, so an option must raise its own flag and leave the
        // others at 0. With --in-setup, SETUP is 1 while OVERC and NOMODEM are 0; a null key wants
        // three zeros. v starts at -1 so that a missing key does not pass for a 0.
        for (const char* key : {"OVERC", "SETUP", "NOMODEM"})
        {
            int v = -1;
            EXPECT_TRUE(kv.GetInt(key, v));
            EXPECT_EQ(v, c.key && std::strcmp(c.key, key) == 0 ? 1 : 0) << key;
        }
    }
}

// A stop signal that comes right after the ports are printed, before the simulator waits for
// it, must still end it; with a served link open too, so its threads are running.
TEST(SiteSim, StopsOnASignalAtAnyTime)
{
    // Four rounds cover the combinations: rounds 0 and 1 use SIGTERM, 2 and 3 SIGINT, and the odd
    // ones hold a link open. Twenty rounds run each combination five times, as the moment the
    // signal arrives varies.
    for (int i = 0; i < 20; ++i)
    {
        SiteSimProcess sim;
        ASSERT_TRUE(sim.Start());
        RawSiteClient client;
        if (i % 2)
        {
            ASSERT_TRUE(client.Connect(sim.ControlPort()));
        }
        EXPECT_TRUE(sim.Kill(i % 4 < 2 ? SIGTERM : SIGINT)) << "round " << i;
    }
}

TEST(SiteSim, IdentityFromItsConfiguration)
{
    SiteSimProcess sim;
    // The GUID and the time zone are 32 hex digits each, which is 16 bytes each in the reply.
    ASSERT_TRUE(sim.Start({"--version", "4.120 Alpha4", "--model", "7", "--overlay", "1", "--guid",
                           "00112233445566778899aabbccddeeff", "--timezone",
                           "0f0e0d0c0b0a09080706050403020100"}));
    tagPACKET_HEADER h{};
    std::string body;
    ASSERT_NO_FATAL_FAILURE(LogIn(sim, h, body));
    CKeyValueText kv = ReplyText(h, body);
    std::string version;
    int model = 0, overlay = 0, tz = 0;
    // The results of these calls are not looked at: the variables start empty or 0, and the
    // expected values differ from that, so a missing key fails the comparisons below.
    kv.GetString("SiteVersion", version);
    kv.GetInt("SiteModel", model);
    kv.GetInt("IsOverlay", overlay);
    kv.GetInt("TIMEZONE", tz);
    EXPECT_EQ(version, "4.120 Alpha4");
    EXPECT_EQ(model, 7);
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(tz, 1);
    ASSERT_EQ(h.nPart2Length, 32);
    // Part 2 holds the GUID in bytes 0 to 15 and the time zone in bytes 16 to 31. The first and
    // last byte of each show that the digits keep their written order. Unsigned bytes are needed
    // for 0xff to compare as 255.
    const auto* p2 = reinterpret_cast<const unsigned char*>(body.data() + h.nPart1Length);
    EXPECT_EQ(p2[0], 0x00);
    EXPECT_EQ(p2[15], 0xff);
    EXPECT_EQ(p2[16], 0x0f);
    EXPECT_EQ(p2[31], 0x00);
}

// The station takes a site's channel count from its model: without --model the model follows
// the cameras, so a 16-camera simulator is not read as an 8-channel site.
TEST(SiteSim, TheModelFollowsTheCamerasUnlessGiven)
{
    // Without --model the model is 1000 plus the number of cameras, and 16 cameras are the
    // default, hence 1016 for no options. A given model wins whether it stands before or after
    // --cameras.
    const struct
    {
        std::vector<std::string> args;
        int model;
    } cases[] = {{{}, 1016},
                 {{"--cameras", "4"}, 1004},
                 {{"--cameras", "8"}, 1008},
                 {{"--cameras", "16"}, 1016},
                 {{"--cameras", "32"}, 1032},
                 {{"--cameras", "32", "--model", "1"}, 1},
                 {{"--model", "4000", "--cameras", "8"}, 4000}};
    for (const auto& c : cases)
    {
        SiteSimProcess sim;
        ASSERT_TRUE(sim.Start(c.args));
        tagPACKET_HEADER h{};
        std::string body;
        ASSERT_NO_FATAL_FAILURE(LogIn(sim, h, body));
        int model = 0;
        EXPECT_TRUE(ReplyText(h, body).GetInt("SiteModel", model));
        EXPECT_EQ(model, c.model) << testing::PrintToString(c.args);
    }
}

TEST(SiteSim, FaultsShapeTheReply)
{
    SiteSimProcess sim;
    // The faults are used up one per login in the order given here, so the blocks below must stay
    // in this order.
    ASSERT_TRUE(sim.Start({"--fault", "oversized@200", "--fault", "negative@200", "--fault",
                           "no-nul@200", "--fault", "short-reply@200", "--fault",
                           "unknown-first@200", "--fault", "close-mid-body@200"}));
    auto login = [&](tagPACKET_HEADER& h, std::string& body, RawSiteClient& client)
    {
        ASSERT_TRUE(client.Connect(sim.ControlPort()));
        client.Send(SITE_CMD_LOGIN, LoginText("100-000", "8067"));
        // The result of the read is left alone because some of these replies cannot be read whole;
        // the blocks judge the header that came.
        client.ReadPacket(h, body);
    };
    tagPACKET_HEADER h{};
    std::string body;
    {
        RawSiteClient c;
        login(h, body, c);
        // The announced length is far beyond what a packet may have, and the station's own header
        // check must turn it down.
        EXPECT_EQ(h.nPart2Length, 0x7ffffff0);
        EXPECT_FALSE(IsValidPacketHeader(h));
    }
    {
        RawSiteClient c;
        login(h, body, c);
        EXPECT_EQ(h.nPart1Length, -1);
    }
    {
        RawSiteClient c;
        login(h, body, c);
        std::string text;
        EXPECT_GT(h.nPart1Length, 0);
        // The text has a length but no NUL at its end, which GetPart1Text does not accept.
        EXPECT_FALSE(GetPart1Text(body.data(), h.nPart1Length, text));
    }
    {
        RawSiteClient c;
        login(h, body, c);
        // A normal reply has 16 bytes here.
        EXPECT_EQ(h.nPart2Length, 8);
    }
    {
        RawSiteClient c;
        login(h, body, c);
        // A packet with an unknown command comes ahead of the real reply, which then follows on
        // the same link.
        EXPECT_EQ(h.nCommand, 9999);
        ASSERT_TRUE(c.ReadPacket(h, body));
        EXPECT_EQ(h.nCommand, SITE_CMD_LOGIN_OK);
    }
    {
        RawSiteClient c;
        ASSERT_TRUE(c.Connect(sim.ControlPort()));
        c.Send(SITE_CMD_LOGIN, LoginText("100-000", "8067"));
        // The header is read by hand, since the body it announces does not come whole. It is 12
        // bytes: the command and the two part lengths, four bytes each.
        std::string head = c.Read(12);
        ASSERT_EQ(head.size(), 12u);
        std::memcpy(&h, head.data(), 12);
        size_t announced = size_t(h.nPart1Length) + h.nPart2Length;
        std::string rest = c.Read(announced);
        EXPECT_LT(rest.size(), announced); // the link closed in the middle of the body
    }
}

TEST(SiteSim, ClosesALinkThatSendsABadHeader)
{
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start());
    // One length is below zero and the other one byte past the limit.
    for (int32_t bad : {-5, PACKET_MAX_BODY + 1})
    {
        RawSiteClient c;
        ASSERT_TRUE(c.Connect(sim.ControlPort()));
        tagPACKET_HEADER h{SITE_CMD_LOGIN, bad, 0};
        // Only the header goes out, so the simulator has to decide from the lengths without
        // waiting for a body. MSG_NOSIGNAL turns a closed link into an error return instead of a
        // signal that would end the test program.
        ASSERT_EQ(send(c.fd, &h, sizeof h, MSG_NOSIGNAL), 12);
        EXPECT_EQ(c.Read(1), ""); // closed, nothing answered
    }
    // The simulator keeps serving others.
    RawSiteClient c;
    ASSERT_TRUE(c.Connect(sim.ControlPort()));
    c.Send(SITE_CMD_LOGIN, LoginText("100-000", "8067"));
    tagPACKET_HEADER h{};
    std::string body;
    ASSERT_TRUE(c.ReadPacket(h, body));
    EXPECT_EQ(h.nCommand, SITE_CMD_LOGIN_OK);
}

TEST(SiteSimProcess, TheSimulatorEndsWithTheTestThatStartedIt)
{
    // In this style the child starts the test program anew and runs this test up to the
    // EXPECT_EXIT. It shares no variables with the parent, which is why the port travels through a
    // file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartSimulatorAndVanish(), ::testing::ExitedWithCode(3), "");
    const std::string folder = MeetingFolder(getpid());
    int port = 0;
    // EXPECT_EXIT has waited for the child to end, so the file is complete. If it is missing, port
    // is still not above 0 and the next line stops the test.
    std::ifstream(folder + "/port") >> port;
    ASSERT_GT(port, 0);
    // The simulator is not a child of this process, so its end cannot be waited for directly; the
    // port is polled until it refuses a connection.
    EXPECT_TRUE(WaitUntil([&] { return !Listens(port); }));
    std::filesystem::remove_all(folder);
}
