// The renderer's overlay copies: which copy a frame gets, what each writes and where the
// surface edge cuts them.
#include "live/OverlayCopy.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A w x h YUY2 picture whose luma is x + 10 * y and chroma U = 100 + pair, V = 200 + pair.
std::vector<BYTE> Picture(int w, int h)
{
    std::vector<BYTE> p(size_t(w) * h * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            BYTE* px = &p[(size_t(y) * w + x) * 2];
            px[0] = BYTE(x + 10 * y);
            px[1] = BYTE((x % 2 == 0 ? 100 : 200) + x / 2);
        }
    return p;
}

struct Target
{
    Target(int w, int h) : w(w), h(h), bytes(size_t(w) * 2 * h + kGuard, 0xEE) {}
    OVERLAYTARGET Get() { return OVERLAYTARGET{bytes.data(), LONG(w * 2), w, h}; }
    BYTE Y(int x, int y) const { return bytes[size_t(y) * w * 2 + x * 2]; }
    BYTE C(int x, int y) const { return bytes[size_t(y) * w * 2 + x * 2 + 1]; }
    bool GuardIntact() const
    {
        for (size_t i = size_t(w) * 2 * h; i < bytes.size(); ++i)
            if (bytes[i] != 0xEE)
                return false;
        return true;
    }
    static constexpr size_t kGuard = 64;
    int w, h;
    std::vector<BYTE> bytes;
};
} // namespace

TEST(OverlayCopyTest, TheCopyFollowsTheFlagsAndTheFrameWidth)
{
    struct Case
    {
        bool up, full;
        int w, h;
        OverlayCopy copy;
        SIZE written;
    } cases[] = {
        {true, false, 176, 120, OverlayCopy::Doubled, {352, 240}},
        {true, false, 191, 120, OverlayCopy::Doubled, {382, 240}},
        {true, false, 192, 144, OverlayCopy::Direct, {192, 144}},
        {true, false, 352, 240, OverlayCopy::Direct, {352, 240}},
        {true, false, 384, 288, OverlayCopy::Direct, {384, 288}},
        {true, false, 704, 240, OverlayCopy::HalvedAcross, {352, 240}},
        {true, true, 704, 240, OverlayCopy::Direct, {704, 240}},
        {false, false, 352, 240, OverlayCopy::HalvedBoth, {176, 120}},
        {false, true, 176, 120, OverlayCopy::HalvedBoth, {88, 60}},
    };
    for (const Case& c : cases)
    {
        const OverlayCopy copy = DDrawChooseOverlayCopy(c.up, c.full, c.w);
        EXPECT_EQ(copy, c.copy) << c.w;
        const SIZE s = DDrawOverlayCopySize(copy, c.w, c.h);
        EXPECT_EQ(s.cx, c.written.cx) << c.w;
        EXPECT_EQ(s.cy, c.written.cy) << c.w;
    }
}

TEST(OverlayCopyTest, DirectAndHalvedCopiesTakeTheRightBytes)
{
    const std::vector<BYTE> p = Picture(8, 4);
    Target direct(16, 8);
    ASSERT_TRUE(DDrawCopyOverlay(direct.Get(), 4, 2, OverlayCopy::Direct, p.data(), 8, 4));
    EXPECT_EQ(direct.Y(4, 2), 0);
    EXPECT_EQ(direct.Y(11, 5), 7 + 30);
    EXPECT_EQ(direct.Y(3, 2), 0xEE);

    Target across(16, 8);
    ASSERT_TRUE(DDrawCopyOverlay(across.Get(), 0, 0, OverlayCopy::HalvedAcross, p.data(), 8, 4));
    // Each group of four pixels keeps its first pair.
    EXPECT_EQ(across.Y(0, 1), 10);
    EXPECT_EQ(across.Y(1, 1), 11);
    EXPECT_EQ(across.Y(2, 1), 14);
    EXPECT_EQ(across.Y(4, 1), 0xEE);

    Target both(16, 8);
    ASSERT_TRUE(DDrawCopyOverlay(both.Get(), 0, 0, OverlayCopy::HalvedBoth, p.data(), 8, 4));
    // Rows 0 and 2; bytes 0, 1, 4, 3 of each group: Y0 U Y2 V.
    EXPECT_EQ(both.Y(0, 1), 20);
    EXPECT_EQ(both.Y(1, 1), 22);
    EXPECT_EQ(both.C(1, 1), 200); // V of the first pair
    EXPECT_EQ(both.Y(0, 2), 0xEE);
}

TEST(OverlayCopyTest, DoubledCopyInterpolatesBetweenRowsAndColumns)
{
    const std::vector<BYTE> p = Picture(8, 2);
    Target t(16, 4);
    ASSERT_TRUE(DDrawCopyOverlay(t.Get(), 0, 0, OverlayCopy::Doubled, p.data(), 8, 2));
    // Upper row: Y0 h0 Y1 h1 ...; lower row: the means with the next source row.
    EXPECT_EQ(t.Y(0, 0), 0);
    EXPECT_EQ(t.Y(1, 0), 0); // (0 + 1) / 2
    EXPECT_EQ(t.Y(2, 0), 1);
    EXPECT_EQ(t.Y(0, 1), 5); // (0 + 10) / 2
    EXPECT_EQ(t.Y(1, 1), 5); // (m0 + m1) / 2 = (5 + 6) / 2
    // The last source row is its own neighbour below; the right edge repeats Y3.
    EXPECT_EQ(t.Y(0, 3), 10);
    EXPECT_EQ(t.Y(15, 2), 17);
    EXPECT_EQ(t.Y(15, 3), 17);
    EXPECT_EQ(t.C(0, 0), 100);
    EXPECT_TRUE(t.GuardIntact());
}

TEST(OverlayCopyTest, CopiesAreCutAtTheSurfaceEdges)
{
    const std::vector<BYTE> p = Picture(16, 8);
    for (OverlayCopy copy : {OverlayCopy::Direct, OverlayCopy::HalvedAcross,
                             OverlayCopy::HalvedBoth, OverlayCopy::Doubled})
    {
        Target t(20, 10);
        // Crosses both the right and the bottom edge.
        EXPECT_TRUE(DDrawCopyOverlay(t.Get(), 12, 6, copy, p.data(), 16, 8));
        EXPECT_TRUE(t.GuardIntact()) << int(copy);
        EXPECT_EQ(t.Y(11, 6), 0xEE) << int(copy);
        // Origins outside the surface write nothing.
        EXPECT_FALSE(DDrawCopyOverlay(t.Get(), 20, 0, copy, p.data(), 16, 8));
        EXPECT_FALSE(DDrawCopyOverlay(t.Get(), 0, 10, copy, p.data(), 16, 8));
        EXPECT_FALSE(DDrawCopyOverlay(t.Get(), -2, 0, copy, p.data(), 16, 8));
        EXPECT_TRUE(t.GuardIntact()) << int(copy);
    }
    Target t(20, 10);
    EXPECT_FALSE(DDrawCopyOverlay(t.Get(), 0, 0, OverlayCopy::Direct, nullptr, 16, 8));
}
