#include "session/TransferRateCalculator.h"

#include "session/SessionMessages.h"
#include "win/Message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

constexpr LONGLONG kFrequency = 1000; // counter ticks per second: one tick is a millisecond

// A message-only window of the test's thread that collects the rate notices.
class RateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "RateTestWindow";
        RegisterClass(&wc);
        m_hWnd = CreateWindowEx(0, "RateTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        m_calc = std::make_shared<TransferRateCalculator>(
            m_hWnd, [this] { return m_now.load(); }, kFrequency);
    }
    void TearDown() override { DestroyWindow(m_hWnd); }

    // Rate notices posted since the last call; each must carry the calculator.
    int TakeNotices()
    {
        int n = 0;
        MSG msg;
        while (PeekMessage(&msg, m_hWnd, WM_TRANSFER_RATE, WM_TRANSFER_RATE, PM_REMOVE))
        {
            EXPECT_EQ(msg.wParam, 0u);
            EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(m_calc.get()));
            ++n;
        }
        return n;
    }

    // Closes one window of `ms` milliseconds holding `bytes` bytes.
    void Window(LONGLONG ms, int bytes)
    {
        m_now += ms;
        m_calc->AddBytes(bytes);
    }

    HWND m_hWnd = nullptr;
    std::atomic<LONGLONG> m_now{0};
    std::shared_ptr<TransferRateCalculator> m_calc;
};

} // namespace

TEST_F(RateTest, OneRateASecond)
{
    EXPECT_EQ(m_calc->Average(), 0.0f);

    // 4096-byte pieces every 100 ms for 1.5 s: exactly 1 s does not close the window, the
    // first piece after it does, and the next window starts there.
    for (int i = 1; i <= 10; ++i)
    {
        m_now = i * 100;
        m_calc->AddBytes(4096);
    }
    EXPECT_EQ(TakeNotices(), 0);
    EXPECT_EQ(m_calc->Average(), 0.0f);
    m_now = 1100;
    m_calc->AddBytes(4096);
    EXPECT_EQ(TakeNotices(), 1);
    EXPECT_FLOAT_EQ(m_calc->Average(), 11 * 4096 / 1.1f);
    for (int i = 12; i <= 15; ++i)
    {
        m_now = i * 100;
        m_calc->AddBytes(4096);
    }
    EXPECT_EQ(TakeNotices(), 0);
    // The second window began at 1.1 s and holds only what came after it.
    m_now = 2200;
    m_calc->AddBytes(0);
    EXPECT_EQ(TakeNotices(), 1);
    EXPECT_FLOAT_EQ(m_calc->Average(), (11 * 4096 / 1.1f + 4 * 4096 / 1.1f) / 2);
}

TEST_F(RateTest, AnEmptyWindowStoresZeroAndTheAverageStopsThere)
{
    Window(2000, 0);
    EXPECT_EQ(TakeNotices(), 1);
    EXPECT_EQ(m_calc->Average(), 0.0f); // entry 0 is empty

    Window(2000, 4000);
    EXPECT_EQ(TakeNotices(), 1);
    EXPECT_EQ(m_calc->Average(), 0.0f); // still stops at entry 0
}

TEST_F(RateTest, TheRingKeepsTheLastFive)
{
    // Rates 1000, 2000, ... 7000 bytes per second, each over a 2-second window.
    for (int r = 1; r <= 5; ++r)
        Window(2000, r * 2000);
    EXPECT_FLOAT_EQ(m_calc->Average(), 3000.0f);
    Window(2000, 6 * 2000);
    Window(2000, 7 * 2000);
    EXPECT_EQ(TakeNotices(), 7);
    // Entries: 6000, 7000, 3000, 4000, 5000.
    EXPECT_FLOAT_EQ(m_calc->Average(), 5000.0f);
    // The eighth lands in entry 2; an empty one there cuts the average after two entries.
    Window(2000, 0);
    EXPECT_FLOAT_EQ(m_calc->Average(), 6500.0f);
}

TEST_F(RateTest, ReceiveThreadsAddTogether)
{
    // Four receive threads add 1000 pieces of 100 bytes each inside one window.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [this]
            {
                for (int i = 0; i < 1000; ++i)
                    m_calc->AddBytes(100);
            });
    for (auto& t : threads)
        t.join();
    Window(2000, 0);
    EXPECT_FLOAT_EQ(m_calc->Average(), 4 * 1000 * 100 / 2.0f);
    EXPECT_EQ(TakeNotices(), 1);
}
