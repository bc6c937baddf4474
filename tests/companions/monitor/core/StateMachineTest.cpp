/*
 * Checks the state a server record takes from replies, silence and the clock, and then the poll
 * packet, the state texts, the dispatch of replies and the poll schedule. FakeClock stands in for
 * the tick source, so hours of silence cost no time. Records open real sockets towards loopback,
 * but replies are handed straight to HandleReply or DispatchReply and none is awaited from the
 * network. A record needs OpenSocket before it can be polled; ageing then compares the current
 * tick with what was last heard.
 */
#include "monitor/PollSchedule.h"
#include "monitor/RSData.h"
#include "monitor/RemoteSystemRecType.h"

#include "win/Time.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using S = RemoteSystemRecType;

// The monitor's clock, moved by hand.
struct FakeClock
{
    DWORD now = 1000;
    FakeClock()
    {
        RSData::SetDefaults();
        // The function keeps a pointer to this object, so the clock must stay in place while
        // records use it. Changing now is enough to move time for the next call.
        RSData::TickCount = [this] { return now; };
    }
    ~FakeClock()
    {
        RSData::SetDefaults();
        // The real clock has to come back here, because the function set in the constructor would
        // otherwise read a destroyed object.
        RSData::TickCount = [] { return GetTickCount(); };
    }
};

// One step of a server's life: at a time, a reply, an ageing with a poll cycle, or a poll.
struct Step
{
    enum Kind
    {
        Poll,
        Reply,
        Age,
    } kind;
    DWORD at;
    const char* text; // the reply
    // Only Age steps pass this on. It is the time of one polling round, which is added to both
    // thresholds; 0 leaves them as they are.
    DWORD cycle;      // the poll cycle for Age
    // The state after the step, not before it.
    BYTE expect;
};

struct Case
{
    // This also becomes part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char* name;
    // The steps run in order on one record, so each starts from the state the last one left. A
    // limit counts as reached when silence equals it: a reply at 1000 keeps the server active at
    // 3999 and makes it unknown at 4000 and not seen at 6000. With a round of 3025 and a reply at
    // 100, the same changes come at 6125 and 8125. Across the wrap, 0x100 minus 0xFFFFFF00 is 512
    // ms in unsigned arithmetic.
    std::vector<Step> steps;
};

// Thresholds are the defaults: 3000 ms delayed, 5000 ms non-responsive.
const Case kCases[] = {
    {"NeverPolledStaysUnknown", {{Step::Age, 100000, nullptr, 0, S::Unknown}}},
    {"SilenceCountsFromTheFirstPollNotFromTickZero",
     {{Step::Poll, 50000, nullptr, 0, S::Unknown},
      {Step::Age, 50001, nullptr, 0, S::Unknown},
      {Step::Age, 54999, nullptr, 0, S::Unknown},
      {Step::Age, 55000, nullptr, 0, S::NotSeen}}},
    {"OkThenSilentGoesUnknownThenNotSeen",
     {{Step::Poll, 0, nullptr, 0, S::Unknown},
      {Step::Reply, 1000, "DVROK", 0, S::Active},
      {Step::Age, 3999, nullptr, 0, S::Active},
      {Step::Age, 4000, nullptr, 0, S::Unknown},
      {Step::Age, 5999, nullptr, 0, S::Unknown},
      {Step::Age, 6000, nullptr, 0, S::NotSeen},
      {Step::Age, 90000, nullptr, 0, S::NotSeen},
      {Step::Reply, 90001, "DVROK", 0, S::Active}}},
    {"CamerasFailedThenSilentGoesUnknown",
     {{Step::Poll, 0, nullptr, 0, S::Unknown},
      {Step::Reply, 1000, "DVRCAMFAILED", 0, S::CamerasFailed},
      {Step::Age, 3999, nullptr, 0, S::CamerasFailed},
      {Step::Age, 4000, nullptr, 0, S::Unknown},
      {Step::Age, 6000, nullptr, 0, S::NotSeen}}},
    {"ShuttingDownThenSilentIsShutDownAndStays",
     {{Step::Poll, 0, nullptr, 0, S::Unknown},
      {Step::Reply, 1000, "DVRSHUTDOWN", 0, S::ShuttingDown},
      {Step::Age, 3999, nullptr, 0, S::ShuttingDown},
      {Step::Age, 4000, nullptr, 0, S::ShutDown},
      {Step::Age, 900000, nullptr, 0, S::ShutDown},
      {Step::Reply, 900001, "DVROK", 0, S::Active}}},
    {"OtherTextsAreUnknown",
     {{Step::Poll, 0, nullptr, 0, S::Unknown},
      {Step::Reply, 10, "DVROK", 0, S::Active},
      {Step::Reply, 20, "DVROK\r\n", 0, S::Unknown},
      {Step::Reply, 30, "DVRCAMFAILED", 0, S::CamerasFailed},
      {Step::Reply, 40, "dvrok", 0, S::Unknown},
      {Step::Reply, 50, "DVRSHUTDOWN", 0, S::ShuttingDown},
      {Step::Reply, 60, "DVROK ", 0, S::Unknown},
      {Step::Reply, 70, "", 0, S::Unknown}}},
    {"RepliesMoveEveryStateDirectly",
     {{Step::Poll, 0, nullptr, 0, S::Unknown},
      {Step::Reply, 1, "DVRSHUTDOWN", 0, S::ShuttingDown},
      {Step::Reply, 2, "DVRCAMFAILED", 0, S::CamerasFailed},
      {Step::Reply, 3, "DVROK", 0, S::Active},
      {Step::Reply, 4, "DVRSHUTDOWN", 0, S::ShuttingDown}}},
    // 55 servers polled every 55 ms: each hears its poll every 3025 ms, beyond the delayed
    // threshold; the round is added, so an answering server does not flap to unknown.
    {"ALongListDoesNotFlap",
     {{Step::Poll, 0, nullptr, 3025, S::Unknown},
      {Step::Reply, 100, "DVROK", 0, S::Active},
      {Step::Age, 3100, nullptr, 3025, S::Active},
      {Step::Age, 6124, nullptr, 3025, S::Active},
      {Step::Age, 6125, nullptr, 3025, S::Unknown},
      {Step::Age, 8124, nullptr, 3025, S::Unknown},
      {Step::Age, 8125, nullptr, 3025, S::NotSeen}}},
    {"TheTickCountWrapsWithoutHarm",
     {{Step::Poll, 0xFFFFF000u, nullptr, 0, S::Unknown},
      {Step::Reply, 0xFFFFFF00u, "DVROK", 0, S::Active},
      {Step::Age, 0x00000100u, nullptr, 0, S::Active},
      {Step::Age, 0xFFFFFF00u + 3000u, nullptr, 0, S::Unknown}}},
};

// The case by its name in test output.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class StateMachineTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(StateMachineTest, MovesAsTheTableSays)
{
    FakeClock clock;
    S system("127.0.0.1", "loop");
    system.OpenSocket();
    ASSERT_TRUE(system.IsOpen());
    ASSERT_EQ(system.State, S::Unknown);
    int step = 0;
    for (const Step& s : GetParam().steps)
    {
        // Time must move before the call, since the record reads the tick while it handles the
        // step.
        clock.now = s.at;
        switch (s.kind)
        {
            case Step::Poll:
                system.SendHealthCheck();
                break;
            case Step::Reply:
                system.HandleReply(s.text);
                break;
            case Step::Age:
                system.AgeState(s.cycle);
                break;
        }
        // EXPECT lets the later steps run after a mismatch, and the index, counted from 0, tells
        // which row of the case differed.
        EXPECT_EQ(system.State, s.expect) << "step " << step;
        ++step;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StateMachineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StateMachine, ThresholdsAreReadAtEachCheck)
{
    FakeClock clock;
    // These come after the clock is made, because its constructor puts the defaults back.
    RSData::DelayedResponseThreshold = 100;
    RSData::NonResponsiveThreshold = 200;
    S system("127.0.0.1", "loop");
    system.OpenSocket();
    clock.now = 0;
    system.SendHealthCheck();
    system.HandleReply("DVROK");
    // Silence of exactly 100 ms already reaches the delayed limit, and 200 ms the non-responsive
    // one.
    clock.now = 100;
    system.AgeState();
    EXPECT_EQ(system.State, S::Unknown);
    clock.now = 200;
    system.AgeState();
    EXPECT_EQ(system.State, S::NotSeen);
}

TEST(StateMachine, StateChangesAreAnnouncedOnceWithThePreviousState)
{
    FakeClock clock;
    S system("127.0.0.1", "loop");
    std::vector<std::pair<BYTE, BYTE>> seen;
    system.OnStateChange = [&](S& sender, BYTE previous)
    {
        EXPECT_EQ(&sender, &system);
        seen.emplace_back(previous, sender.State);
    };
    system.OpenSocket(); // a reset raises nothing
    // Three replies give two announcements: Unknown to Active, nothing for the repeated text, then
    // Active to ShuttingDown.
    system.HandleReply("DVROK");
    system.HandleReply("DVROK");
    system.HandleReply("DVRSHUTDOWN");
    EXPECT_EQ(seen, (std::vector<std::pair<BYTE, BYTE>>{{S::Unknown, S::Active},
                                                        {S::Active, S::ShuttingDown}}));
}

TEST(StateMachine, AnAddressThatCannotBeResolvedIsNotPresentAndNeverAges)
{
    FakeClock clock;
    // The .invalid domain is reserved and never resolves, so the outcome does not depend on the
    // network's names.
    S system("no-such-host.invalid", "nowhere");
    system.OpenSocket();
    EXPECT_FALSE(system.IsOpen());
    EXPECT_EQ(system.State, S::NotPresent);
    EXPECT_EQ(system.ResolvedAddress, 0u);
    // Without a socket no poll is recorded, so LastPollTime stays 0 and the long wait that follows
    // has nothing to count from.
    system.SendHealthCheck();
    clock.now = 1000000;
    system.AgeState();
    EXPECT_EQ(system.State, S::NotPresent);
    EXPECT_EQ(system.LastPollTime.GetTime(), 0);
}

TEST(StateMachine, ResetForgetsTheSocketAndEverythingHeard)
{
    FakeClock clock;
    S system("127.0.0.1", "loop");
    system.OpenSocket();
    system.SendHealthCheck();
    system.HandleReply("DVROK");
    EXPECT_NE(system.ResolvedAddress, 0u);
    EXPECT_NE(system.LastPollTime.GetTime(), 0);
    // Even with the same address, setting it drops the socket and the history, so the record needs
    // OpenSocket again before it is polled. The clock stands at 1000, so a tick kept from the
    // reply could not pass for 0.
    system.SetAddress("127.0.0.1", "renamed");
    EXPECT_EQ(system.State, S::Unknown);
    EXPECT_FALSE(system.IsOpen());
    EXPECT_EQ(system.ResolvedAddress, 0u);
    EXPECT_EQ(system.LastReplyTick, 0u);
    EXPECT_EQ(system.LastPollTime.GetTime(), 0);
}

// Under a descriptor limit below the number of servers, a server whose socket cannot be had
// is not present and the next one is tried; the monitor keeps descriptors for everything else.
TEST(StateMachine, ServersBeyondTheDescriptorLimitFailTheirRowsAlone)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Room for some servers above what the test already holds, far fewer than the list.
    const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // open returns the lowest free descriptor, so its number serves as the base for the limit. If
    // it is 10, the limit becomes 210 and descriptors 10 to 209 can still be used.
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    constexpr rlim_t kRoom = 200;
    // Only the soft limit is lowered. The hard one keeps its value, so the process may raise the
    // soft limit again at the end.
    rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(lowestFree) + kRoom;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    {
        constexpr int kServers = 400;
        std::vector<std::unique_ptr<S>> servers;
        for (int i = 0; i < kServers; ++i)
        {
            servers.push_back(std::make_unique<S>("127.0.0.1", "loop"));
            servers.back()->OpenSocket();
        }
        int opened = 0;
        for (const auto& server : servers)
        {
            if (server->IsOpen())
                ++opened;
            else
                EXPECT_EQ(server->State, S::NotPresent);
        }
        EXPECT_GT(opened, 0);
        EXPECT_LT(opened, kServers);
        // Everything else still gets its descriptors: pipes, as an event loop makes them.
        int pipes[16][2];
        // The pipes need 32 descriptors while the servers still hold theirs, so opening servers
        // has to stop short of the limit.
        for (auto& p : pipes)
            EXPECT_EQ(pipe(p), 0);
        for (auto& p : pipes)
        {
            close(p[0]);
            close(p[1]);
        }
    }
    // The limit holds for the whole process and would affect later tests. The checks inside the
    // block are EXPECTs, which do not leave the function, so this line is still reached when one
    // fails.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
}

TEST(PollPacket, IsTheReplyPortTheTextAndAZero)
{
    // 8095 is 0x1F9F, sent as four bytes with the lowest first: 9F 1F 00 00. Eleven letters and
    // the closing zero make 16 bytes.
    std::vector<BYTE> packet = BuildPollPacket(8095, "HEALTHCHECK");
    const BYTE expected[16] = {0x9F, 0x1F, 0,   0,   'H', 'E', 'A', 'L',
                               'T',  'H',  'C', 'H', 'E', 'C', 'K', 0};
    ASSERT_EQ(packet.size(), 16u);
    EXPECT_EQ(std::vector<BYTE>(expected, expected + 16), packet);
    // 70000 is 0x11170, giving 70 11 01 00: the field is four bytes wide and the number is not cut
    // to 16 bits.
    EXPECT_EQ(BuildPollPacket(70000, "X"), (std::vector<BYTE>{0x70, 0x11, 0x01, 0, 'X', 0}));
}

TEST(StateLooks, EveryStateHasATextAndColours)
{
    EXPECT_STREQ(LookOfState(S::Active).text, "XRT Active");
    EXPECT_EQ(LookOfState(S::NotSeen).cell, RGB(255, 0, 0));
    // The loop relies on states being numbered from 0 without gaps up to kStateCount.
    for (BYTE state = 0; state < S::kStateCount; ++state)
        EXPECT_GT(strlen(LookOfState(state).text), 0u) << int(state);
    EXPECT_STRNE(LookOfState(S::ShutDown).text, LookOfState(S::ShuttingDown).text);
}

TEST(ReplyDispatch, GoesToTheFirstRecordWithTheSendersAddressUpToTheFirstZero)
{
    FakeClock clock;
    RemoteSystemList list;
    list.push_back(std::make_unique<S>("127.0.0.2", "first"));
    list.push_back(std::make_unique<S>("127.0.0.2", "twin"));
    list.push_back(std::make_unique<S>("127.0.0.3", "other"));
    for (auto& s : list)
        s->OpenSocket();
    DWORD two = inet_addr("127.0.0.2");
    const char reply[] = "DVROK\0junk";
    // sizeof counts the terminator the compiler adds, so 10 bytes are passed: DVROK, a zero and
    // "junk". Taken whole they would match no known text and give Unknown instead of Active.
    DispatchReply(list, two, reply, sizeof reply - 1);
    EXPECT_EQ(list[0]->State, S::Active);
    EXPECT_EQ(list[1]->State, S::Unknown);
    EXPECT_EQ(list[2]->State, S::Unknown);
    DispatchReply(list, inet_addr("127.0.0.9"), "DVROK", 5); // nobody's: dropped
    DispatchReply(list, inet_addr("127.0.0.3"), "", 0);      // empty: dropped
    EXPECT_EQ(list[2]->State, S::Unknown);
    // A record whose address could not be resolved holds 0, so a search for 0 must not find one.
    EXPECT_EQ(FindSystemByAddress(list, 0), nullptr);
}

TEST(PollScheduleTest, PollsOneServerPerTickAndAgesEveryTwentiethTick)
{
    FakeClock clock;
    RemoteSystemList list;
    for (int i = 0; i < 3; ++i)
        list.push_back(std::make_unique<S>("127.0.0.1", "s"));
    for (auto& s : list)
        s->OpenSocket();
    CPollSchedule schedule;
    schedule.Reset();
    schedule.Tick(list);
    EXPECT_NE(list[0]->LastPollTime.GetTime(), 0);
    EXPECT_EQ(list[1]->LastPollTime.GetTime(), 0);
    schedule.Tick(list);
    schedule.Tick(list);
    EXPECT_NE(list[2]->LastPollTime.GetTime(), 0);
    // The index is left one past the server just polled. The fourth tick finds it at the end of
    // the list, starts again with the first server and leaves 1.
    EXPECT_EQ(schedule.PollIndex, 3u);
    schedule.Tick(list);
    EXPECT_EQ(schedule.PollIndex, 1u);

    // Every server polled at tick 1000; ageing runs on ticks 0, 20, 40...: move the clock far
    // and see the states change only on the twentieth tick.
    clock.now = 1000 + 5000 + 3 * kPollIntervalMs;
    // Ticks 0 to 3 have run, so this loop covers 4 to 19. Each server has by now been silent for
    // 5000 ms plus a round of three intervals, exactly the not-seen limit, yet the state holds
    // until ageing runs.
    for (int tick = 4; tick < 20; ++tick)
        schedule.Tick(list);
    EXPECT_EQ(list[0]->State, S::Unknown);
    schedule.Tick(list); // tick 20
    EXPECT_EQ(list[0]->State, S::NotSeen);

    // The schedule still carries its position from the list of three, which must not be used as an
    // index into an empty one.
    RemoteSystemList empty;
    schedule.Tick(empty); // nothing to do, no harm
}
} // namespace
