/*
 * Drives the serial driver's calls over a pseudo-terminal pair, with the near end opened as
 * channel 0 and, where a test needs answers, a scripted modem on the far end. The fixture opens
 * the channel before each test and releases it afterwards. Device paths and the tick length are
 * set apart from any channel object, so they are put back after each test. Results are checked
 * from both sides: what the driver returns, and what the modem saw.
 */
#include "cdrv/Cdrv.h"

#include "SerialLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace cdrv;

namespace
{

class PortTest : public ::testing::Test
{
protected:
    // The order matters: the pair must be started before its near path is asked for, and the path
    // must be set before InitializePort opens the device.
    void SetUp() override
    {
        ASSERT_TRUE(m_pair.Start());
        CdrvSetPortDevice(0, m_pair.Near().c_str());
        CdrvSetTickMicroseconds(2000);
        ASSERT_EQ(0, InitializePort(0, 0, 0x3F8, 4, 9, 0, 1024, 1024, 0));
    }
    // Runs even when SetUp or the test stopped early, and also after ChannelsAndDevices has
    // already released channel 0, so a second release has to be harmless.
    void TearDown() override
    {
        CdrvReleasePort(0);
        CdrvSetPortDevice(0, nullptr);
        CdrvSetTickMicroseconds(0);
    }

    PtyPair m_pair;
};

// CdrvSendAndWait returns the index of the reply it found, so the order here fixes the numbers the
// tests expect: CONNECT is 0 and BUSY is 2. The nullptr ends the list.
const char* const kDialReplies[] = {"CONNECT",    "NO DIALTONE", "BUSY",
                                    "NO CARRIER", "ERROR",       nullptr};

} // namespace

TEST_F(PortTest, ChannelsAndDevices)
{
    // Zero means "cannot be used", which covers both a channel in use and an index outside 0 to
    // CdrvChannelCount() - 1.
    EXPECT_EQ(0, CdrvIsChannelFree(0));
    EXPECT_NE(0, CdrvIsChannelFree(1));
    EXPECT_EQ(0, CdrvIsChannelFree(-1));
    EXPECT_EQ(0, CdrvIsChannelFree(CdrvChannelCount()));
    EXPECT_NE(0, InitializePort(0, 0, 0x3F8, 4, 9, 0, 1024, 1024, 0)) << "channel in use";
    EXPECT_NE(0, InitializePort(1, 7, 0, 0, 9, 0, 1024, 1024, 0)) << "no such COM index";
    // A device that cannot be opened must not leave the channel taken, so channel 1 is still free
    // after the failure.
    CdrvSetPortDevice(1, "/nonexistent/tty");
    EXPECT_NE(0, InitializePort(1, 1, 0x2F8, 3, 9, 0, 1024, 1024, 0));
    EXPECT_NE(0, CdrvIsChannelFree(1));
    CdrvSetPortDevice(1, nullptr);
    EXPECT_EQ(0, CdrvReleasePort(0));
    EXPECT_NE(0, CdrvIsChannelFree(0));
    EXPECT_EQ(-1, CdrvReadByte(0));
    EXPECT_EQ(0, CdrvSendText(0, "AT\r"));
}

TEST_F(PortTest, SpeedCodesGiveLineRates)
{
    // Small codes select a rate from a list, with 7 and 12 both giving 9600, while 300 and 2400
    // stand for themselves. 56000 is not used as it is but comes out as 38400.
    const struct
    {
        int code;
        int rate;
    } cases[] = {{2400, 2400}, {7, 9600},   {12, 9600},   {8, 19200},     {13, 19200},
                 {9, 38400},   {10, 57600}, {11, 115200}, {56000, 38400}, {300, 300}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(0, SetPortCharacteristics(0, c.code, 0, 3, 0, 4)) << c.code;
        EXPECT_EQ(c.rate, CdrvGetPortSpeed(0)) << c.code;
    }
}

TEST_F(PortTest, SendAndWaitFindsTheFirstReplyAndLeavesTheRest)
{
    ScriptedModem modem;
    modem.SetDialReply("555", "BUSY");
    ASSERT_TRUE(modem.Start(m_pair.Far()));
    EXPECT_EQ(2, CdrvSendAndWait(0, 500, "ATDT555\r", kDialReplies));
    // The modem answers CONNECT with seven more bytes behind it. The check below waits for all
    // seven and falls back to -2, so a short wait can be told from the -1 of an empty
    // CdrvReadByte.
    EXPECT_EQ(0, CdrvSendAndWait(0, 500, "ATD123\r", kDialReplies));
    // The bytes after the reply (" 9600\r\n") stay for the byte reader.
    EXPECT_EQ(' ', CdrvWaitReceived(0, 7, 500) >= 7 ? CdrvReadByte(0) : -2);
    std::string rest;
    for (int c; (c = CdrvReadByte(0)) >= 0;)
        rest.push_back(static_cast<char>(c));
    EXPECT_EQ("9600\r\n", rest);
    EXPECT_EQ((std::vector<std::string>{"ATDT555", "ATD123"}), modem.Commands());
}

TEST_F(PortTest, SendAndWaitTimesOutAndTheHookCanEndTheWait)
{
    ScriptedModem modem;
    modem.SetDialReply("777", "");
    ASSERT_TRUE(modem.Start(m_pair.Far()));
    EXPECT_EQ(-1, CdrvSendAndWait(0, 20, "ATDT777\r", kDialReplies));

    // Static, because a lambda that converts to a plain function pointer cannot capture. It is
    // reset on its own line, since a static keeps its value if the test is repeated in one
    // process.
    static int calls;
    calls = 0;
    // Returns 1 on the first two calls and 0 on the third, which ends the wait. The final count of
    // 3 shows that the hook is not called again after its 0.
    auto hook = [](int) -> int { return ++calls < 3 ? 1 : 0; };
    ASSERT_EQ(0, CdrvSetTimeoutFunction(0, hook));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, CdrvSendAndWait(0, 100000, "ATDT777\r", kDialReplies));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(3, calls);
    EXPECT_EQ(-1, CdrvSetTimeoutFunction(5, nullptr));
}

TEST_F(PortTest, HangUpEscapesAndSendsATH)
{
    ScriptedModem modem;
    ASSERT_TRUE(modem.Start(m_pair.Far()));
    // The modem has to be connected first; otherwise the later check that it is no longer
    // connected would prove nothing.
    ASSERT_EQ(0, CdrvSendAndWait(0, 500, "ATD1\r", kDialReplies));
    ASSERT_TRUE(modem.Connected());
    EXPECT_EQ(0, CdrvHangUpModem(0));
    EXPECT_FALSE(modem.Connected());
    EXPECT_EQ("ATH0", modem.Commands().back());
}

TEST_F(PortTest, LineModesAndBlocks)
{
    EXPECT_EQ(0, CdrvSetLineMode(0, 2));
    EXPECT_EQ(2, CdrvGetLineMode(0));
    // A refused mode must leave the earlier one in force.
    EXPECT_NE(0, CdrvSetLineMode(0, 1));
    EXPECT_EQ(2, CdrvGetLineMode(0));

    ScriptedModem modem;
    ASSERT_TRUE(modem.Start(m_pair.Far()));
    ASSERT_EQ(0, CdrvSendAndWait(0, 500, "ATD1\r", kDialReplies));
    // Empties the rest of the connect reply, so that the counts of 3 below include nothing but
    // "abc".
    while (CdrvWaitReceived(0, 1, 20) > 0)
        CdrvReadByte(0);
    const BYTE bytes[] = {0, 1, 2, 0xff};
    EXPECT_EQ(4, CdrvWriteBytes(0, 4, bytes));
    ASSERT_TRUE(modem.WaitData(std::string("\0\1\2\xff", 4), 2000));
    modem.Write("abc");
    EXPECT_EQ(3, CdrvWaitReceived(0, 3, 500));
    // Asking for the count takes nothing out: the block read still gets all three bytes, and
    // returns 3 although 8 were asked for.
    EXPECT_EQ(3, CdrvQueryPort(0));
    BYTE got[8] = {};
    EXPECT_EQ(3, CdrvReadBlock(0, 8, got));
    EXPECT_EQ(std::string("abc"), std::string(reinterpret_cast<char*>(got), 3));
}
