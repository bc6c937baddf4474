// The frame budget of a capture board: channels served by their decoders, the budget a decoder
// shares, a channel that captures to its maximum, and the even spread.
#include "tools/CoordinatorFrames.h"

#include <gtest/gtest.h>

namespace
{
constexpr long kFrames = 30;

// Four channels on one decoder of a 30-frame budget.
CCoordinatorFrames OneDecoderBoard(long nDecoderMax = kFrames)
{
    CCoordinatorFrames board;
    EXPECT_TRUE(board.Initiate(2, 4));
    // Bits 0 to 3 of the mask stand for channels 0 to 3.
    board.SetVideoMaskedDecoder(0, 0xF);
    board.SetFrameMaxDecoder(0, nDecoderMax);
    board.EnableDecoder(0, true);
    for (long c = 0; c < 4; ++c)
    {
        board.EnableChannel(c, true);
        board.SetFrameMaxChannel(c, kFrames);
    }
    return board;
}
} // namespace

TEST(CoordinatorFramesTest, ChannelsShareTheirDecodersBudgetInTheOrderTheyAsk)
{
    CCoordinatorFrames board = OneDecoderBoard();
    for (long c = 0; c < 4; ++c)
        EXPECT_TRUE(board.Coordinate(c, 12));
    // The first two requests take 24 of the 30 frames, so channel 2 gets the remaining 6 and
    // channel 3 none. Coordinate returns true even for that empty grant.
    EXPECT_EQ(board.GetFrameChannelRecord(0), 12);
    EXPECT_EQ(board.GetFrameChannelRecord(1), 12);
    EXPECT_EQ(board.GetFrameChannelRecord(2), 6);
    EXPECT_EQ(board.GetFrameChannelRecord(3), 0);
    // A channel asking for less frees frames for the one asking next.
    board.Coordinate(0, 2);
    // The other channels now hold 2 + 12 + 6 = 20 frames, so the request for 50 is cut to the 10
    // that are left.
    board.Coordinate(3, 50);
    EXPECT_EQ(board.GetFrameChannelRecord(3), 10);
}

TEST(CoordinatorFramesTest, UnservedChannelsAreNotGranted)
{
    CCoordinatorFrames board = OneDecoderBoard();
    board.EnableChannel(2, false);
    EXPECT_EQ(board.GetDecoderAssociatedChannel(2), -1);
    EXPECT_FALSE(board.Coordinate(2, 10));
    EXPECT_EQ(board.GetFrameChannelRecord(2), 0);
    EXPECT_EQ(board.GetDecoderAssociatedChannel(7), -1); // beyond the channels
    // Channel 0 is still enabled here; switching off its decoder is enough to leave it unserved.
    board.EnableDecoder(0, false);
    EXPECT_EQ(board.GetDecoderAssociatedChannel(0), -1);
    CCoordinatorFrames fresh;
    EXPECT_FALSE(fresh.IsInitiated());
    EXPECT_FALSE(fresh.Coordinate(0, 10));
    EXPECT_FALSE(fresh.BalanceFrames());
}

TEST(CoordinatorFramesTest, ChannelsOfASharedMaskAreDealtOutOverTheDecoders)
{
    CCoordinatorFrames board;
    board.Initiate(2, 4);
    for (long d = 0; d < 2; ++d)
    {
        board.SetVideoMaskedDecoder(d, 0xF);
        board.SetFrameMaxDecoder(d, kFrames);
        board.EnableDecoder(d, true);
    }
    for (long c = 0; c < 4; ++c)
    {
        board.EnableChannel(c, true);
        board.SetFrameMaxChannel(c, kFrames);
    }
    // Both masks name all four channels, so the masks alone do not settle the choice: channels 0
    // and 2 go to decoder 0, channels 1 and 3 to decoder 1.
    const long expected[] = {0, 1, 0, 1};
    for (long c = 0; c < 4; ++c)
        EXPECT_EQ(board.GetDecoderAssociatedChannel(c), expected[c]) << c;
}

TEST(CoordinatorFramesTest, ACaptureToMaxChannelSharesNothingButKeepsItsDecodersLimit)
{
    CCoordinatorFrames board = OneDecoderBoard(10);
    for (long c = 0; c < 4; ++c)
        board.SetFrameChannelCaptureToMax(c, true);
    for (long c = 0; c < 4; ++c)
        board.Coordinate(c, 25);
    // Each request for 25 is cut to the decoder's 10, yet the grants add up to 40, because such
    // channels do not draw on a common budget.
    for (long c = 0; c < 4; ++c)
        EXPECT_EQ(board.GetFrameChannelRecord(c), 10) << c;
}

TEST(CoordinatorFramesTest, BalanceSpreadsEachDecodersBudgetEvenly)
{
    CCoordinatorFrames board = OneDecoderBoard();
    // Channel 0 takes the whole budget first, so balancing has to take frames back from it and not
    // just hand out free ones.
    board.Coordinate(0, 30);
    board.EnableChannel(3, false);
    ASSERT_TRUE(board.BalanceFrames());
    // With channel 3 disabled the budget is divided by three: 30 / 3 = 10.
    for (long c = 0; c < 3; ++c)
        EXPECT_EQ(board.GetFrameChannelRecord(c), 10) << c;
    EXPECT_EQ(board.GetFrameChannelRecord(3), 0);
}
