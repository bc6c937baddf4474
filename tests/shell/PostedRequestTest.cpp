// The console's posted site requests: the latest request wins, an answer runs on the window's
// thread only for the latest request, and a cancelled request's answer never runs.
#include "PumpUntil.h"

#include "ctrl/GenericWnd.h"
#include "shell/PostedRequest.h"
#include "win/Sync.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
constexpr UINT kAnswerMessage = WM_APP + 1;

class PostedRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CRect rc(0, 0, 10, 10);
        ASSERT_TRUE(m_window.Create("posted", "PostedRequestTest", WS_POPUP, 0, 0, &rc, nullptr));
        m_hStarted = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        m_hRelease = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override
    {
        SetEvent(m_hRelease);
        m_request.reset();
        CloseHandle(m_hStarted);
        CloseHandle(m_hRelease);
        m_window.Destroy();
    }
    // A job that notes its run on the request's thread and its answer on the window's; job 1
    // holds the request's thread until it is released.
    CPostedRequest::Job Job(int n)
    {
        return [this, n]() -> CPostedRequest::Answer
        {
            if (n == 1)
            {
                SetEvent(m_hStarted);
                WaitForSingleObject(m_hRelease, INFINITE);
            }
            const std::thread::id worker = std::this_thread::get_id();
            return [this, n, worker]
            {
                EXPECT_NE(std::this_thread::get_id(), worker);
                m_answered.push_back(n);
            };
        };
    }
    // Takes the answers announced for the numbers until the request waits for none.
    bool TakeUntilAnswered(const std::vector<ULONG>& numbers)
    {
        return PumpUntil(
            [&]
            {
                for (ULONG number : numbers)
                    m_request->Take(number);
                return !m_request->IsWaiting();
            });
    }

    CGenericWnd m_window;
    std::unique_ptr<CPostedRequest> m_request;
    HANDLE m_hStarted = nullptr;
    HANDLE m_hRelease = nullptr;
    std::vector<int> m_answered; // the window's thread
};

TEST_F(PostedRequestTest, TheLatestRequestWinsAndOnlyItsAnswerRuns)
{
    m_request = std::make_unique<CPostedRequest>(m_window.m_hWnd, kAnswerMessage);
    const ULONG first = m_request->Request(Job(1));
    ASSERT_EQ(WaitForSingleObject(m_hStarted, 10000), WAIT_OBJECT_0);
    // While the first runs, the second waits and is replaced by the third.
    const ULONG second = m_request->Request(Job(2));
    const ULONG third = m_request->Request(Job(3));
    EXPECT_TRUE(m_request->IsWaiting());
    SetEvent(m_hRelease);
    ASSERT_TRUE(TakeUntilAnswered({first, second, third}));
    EXPECT_EQ(m_answered, std::vector<int>{3});
}

TEST_F(PostedRequestTest, ACancelledRequestsAnswerNeverRuns)
{
    m_request = std::make_unique<CPostedRequest>(m_window.m_hWnd, kAnswerMessage);
    const ULONG first = m_request->Request(Job(1));
    ASSERT_EQ(WaitForSingleObject(m_hStarted, 10000), WAIT_OBJECT_0);
    m_request->Cancel();
    EXPECT_FALSE(m_request->IsWaiting());
    SetEvent(m_hRelease);
    // A later request is answered; the cancelled one's answer, taken after it, runs nothing.
    const ULONG next = m_request->Request(Job(4));
    ASSERT_TRUE(TakeUntilAnswered({first, next}));
    m_request->Take(first);
    EXPECT_EQ(m_answered, std::vector<int>{4});
}

TEST_F(PostedRequestTest, StopEndsAfterTheJobUnderWayAndDropsTheWaitingOne)
{
    m_request = std::make_unique<CPostedRequest>(m_window.m_hWnd, kAnswerMessage);
    const ULONG first = m_request->Request(Job(1));
    ASSERT_EQ(WaitForSingleObject(m_hStarted, 10000), WAIT_OBJECT_0);
    const ULONG waiting = m_request->Request(Job(2));
    std::thread release([this] { SetEvent(m_hRelease); });
    m_request->Stop();
    release.join();
    EXPECT_FALSE(m_request->IsWaiting());
    m_request->Take(first);
    m_request->Take(waiting);
    EXPECT_TRUE(m_answered.empty());
}
} // namespace
