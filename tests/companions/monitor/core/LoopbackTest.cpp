// The monitor's protocol against fake recorders on loopback, over real UDP.
#include "fakerecorder/FakeRecorder.h"
#include "monitor/PollSchedule.h"
#include "monitor/RSData.h"
#include "monitor/ReplySocket.h"

#include "win/Message.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace
{
using S = RemoteSystemRecType;

// Runs the poll timer's ticks and the socket notices on this thread until done() holds. The
// limit only keeps a broken build from hanging.
bool PollUntil(CPollSchedule& schedule, const RemoteSystemList& list,
               const std::function<bool()>& done)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        schedule.Tick(list);
        DWORD until = GetTickCount() + kPollIntervalMs;
        MSG msg;
        while (static_cast<LONG>(until - GetTickCount()) > 0)
        {
            if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            else
                MsgWaitForMultipleObjects(0, nullptr, FALSE, until - GetTickCount(), QS_ALLINPUT);
        }
    }
    return true;
}

class LoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RSData::SetDefaults();
        // Short thresholds, yet long beside a poll round: only the order of events matters.
        RSData::DelayedResponseThreshold = 1000;
        RSData::NonResponsiveThreshold = 1500;
        ASSERT_TRUE(m_reply.Open(0));
        CString address;
        UINT port = 0;
        ASSERT_TRUE(m_reply.GetSockName(address, port));
        RSData::ResponsePort = static_cast<int>(port);
    }
    void TearDown() override { RSData::SetDefaults(); }

    // Fake recorders on 127.0.0.2, 127.0.0.3, ... all at one poll port, one record each.
    void AddRecorders(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto fake = std::make_unique<FakeRecorder>();
            std::string address = "127.0.0." + std::to_string(i + 2);
            uint16_t port = m_fakes.empty() ? 0 : m_fakes.front()->Port(); // the first picks
            ASSERT_TRUE(fake->Start(address, port));
            RSData::PollPort = fake->Port();
            m_fakes.push_back(std::move(fake));
            m_list.push_back(std::make_unique<S>(address.c_str(), ("recorder " + address).c_str()));
        }
        for (auto& system : m_list)
            system->OpenSocket();
        m_schedule.Reset();
    }

    RemoteSystemList m_list;
    std::vector<std::unique_ptr<FakeRecorder>> m_fakes;
    CPollSchedule m_schedule;
    CReplySocket m_reply{[this](DWORD sender, const char* data, int length)
                         { DispatchReply(m_list, sender, data, length); }};
};

TEST_F(LoopbackTest, EachRecordersAnswerBecomesItsState)
{
    AddRecorders(5);
    m_fakes[0]->SetReply("DVROK");
    m_fakes[1]->SetReply("DVRCAMFAILED");
    m_fakes[2]->SetReply("DVRSHUTDOWN");
    m_fakes[3]->SetReply("HELLO");
    m_fakes[4]->SetSilent();
    ASSERT_TRUE(PollUntil(m_schedule, m_list,
                          [&]
                          {
                              return m_list[0]->State == S::Active &&
                                     m_list[1]->State == S::CamerasFailed &&
                                     m_list[2]->State == S::ShuttingDown &&
                                     m_list[4]->State == S::NotSeen && m_fakes[3]->Polls() > 1;
                          }));
    EXPECT_EQ(m_list[3]->State, S::Unknown);
    EXPECT_EQ(m_fakes[0]->LastReplyPort(), RSData::ResponsePort);

    // A shutting-down recorder that goes quiet is shut down; a working one that goes quiet
    // is unknown, then not seen; an answer brings it back.
    m_fakes[0]->SetSilent();
    m_fakes[2]->SetSilent();
    ASSERT_TRUE(PollUntil(
        m_schedule, m_list,
        [&] { return m_list[0]->State == S::NotSeen && m_list[2]->State == S::ShutDown; }));
    m_fakes[0]->SetReply("DVROK");
    ASSERT_TRUE(PollUntil(m_schedule, m_list, [&] { return m_list[0]->State == S::Active; }));
}

TEST_F(LoopbackTest, AChangedResponsePortIsCarriedByTheNextPoll)
{
    AddRecorders(1);
    m_fakes[0]->SetSilent();
    ASSERT_TRUE(PollUntil(m_schedule, m_list, [&] { return m_fakes[0]->Polls() > 0; }));
    EXPECT_EQ(m_fakes[0]->LastReplyPort(), RSData::ResponsePort);
    RSData::ResponsePort = 4321;
    int seen = m_fakes[0]->Polls();
    ASSERT_TRUE(PollUntil(m_schedule, m_list, [&] { return m_fakes[0]->Polls() > seen; }));
    EXPECT_EQ(m_fakes[0]->LastReplyPort(), 4321);
}
} // namespace
