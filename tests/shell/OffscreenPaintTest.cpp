// The double-buffer drawing context and the picture brightness levels.
#include "shell/BrightnessAdjust.h"
#include "shell/OffscreenPaintDC.h"

#include "afx/AfxQt.h"
#include "afx/AfxWin.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A memory target of 64 x 48 filled with one colour.
struct Target
{
    // The fill (9, 9, 9) and the background colour (200, 0, 0) differ on purpose, so a test can
    // tell untouched pixels from an area cleared to the background.
    Target()
    {
        CClientDC screen(nullptr);
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, 64, 48);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 64, 48, RGB(9, 9, 9));
        dc.SetBkColor(RGB(200, 0, 0));
    }
    // Members are destroyed in reverse order, bitmap before dc, so the bitmap must be deselected
    // here or it would be deleted while still selected.
    ~Target() { dc.SelectObject(old); }
    // Takes the bitmap out of the DC while its image is read and selects it again, so drawing can
    // go on afterwards. The mask drops alpha, leaving 0xRRGGBB.
    QRgb Pixel(int x, int y)
    {
        dc.SelectObject(old);
        const QRgb p = AfxBitmapImage(HBITMAP(bitmap))->pixel(x, y);
        dc.SelectObject(&bitmap);
        return p & 0xFFFFFF;
    }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};
} // namespace

TEST(OffscreenPaintDC, DrawsIntoMemoryAndCopiesTheAreaInOnePieceAtTheEnd)
{
    Target t;
    const CRect area(10, 8, 40, 30);
    {
        // The inner scope matters: the copy to the target happens when paint is destroyed.
        COffscreenPaintDC paint(&t.dc, &area);
        EXPECT_TRUE(paint.IsOffscreen());
        paint.FillSolidRect(20, 10, 5, 5, RGB(0, 0, 255));
        EXPECT_EQ(t.Pixel(21, 11), 0x090909u); // nothing reaches the target while drawing
    }
    EXPECT_EQ(t.Pixel(21, 11), 0x0000FFu);
    EXPECT_EQ(t.Pixel(12, 9), 0xC80000u); // the area starts in the target's background colour
    EXPECT_EQ(t.Pixel(5, 5), 0x090909u);  // outside the area nothing changes
}

TEST(OffscreenPaintDC, AnEmptyClipBoxCopiesNothing)
{
    Target t;
    const CRect empty(20, 20, 20, 20);
    {
        COffscreenPaintDC paint(&t.dc, &empty);
        EXPECT_TRUE(paint.GetArea().IsRectEmpty());
        // The fill covers the whole target, so anything copied despite the empty box would turn
        // (20, 20) green.
        paint.FillSolidRect(0, 0, 64, 48, RGB(0, 255, 0));
    }
    EXPECT_EQ(t.Pixel(20, 20), 0x090909u);
}

TEST(OffscreenPaintDC, PrintingDrawsStraightIntoThePrinterAndLeavesItValid)
{
    Target t;
    t.dc.m_bPrinting = TRUE;
    {
        COffscreenPaintDC paint(&t.dc, nullptr);
        EXPECT_FALSE(paint.IsOffscreen());
        EXPECT_EQ(paint.m_hDC, t.dc.m_hDC);
        paint.FillSolidRect(1, 1, 3, 3, RGB(0, 255, 0));
    }
    t.dc.m_bPrinting = FALSE;
    EXPECT_EQ(t.Pixel(2, 2), 0x00FF00u);
    // Fails if the destructor of paint released or detached the handle it shared with the target.
    t.dc.FillSolidRect(30, 30, 2, 2, RGB(1, 2, 3)); // still usable
    EXPECT_EQ(t.Pixel(30, 30), 0x010203u);
}

TEST(BrightnessAdjust, LevelsMoveLumaBy40AndLeaveChroma)
{
    struct Case
    {
        BYTE luma;
        int level;
        BYTE expected;
    };
    // Each level adds 40 and the result is clamped to a byte: 200 + 80 = 280 gives 255, 50 - 80 =
    // -30 gives 0.
    const Case cases[] = {{200, 2, 255}, {50, -2, 0},   {16, 1, 56}, {16, 0, 16},
                          {128, -1, 88}, {255, 1, 255}, {0, -1, 0}};
    CBrightnessAdjust adjust;
    for (const Case& c : cases)
    {
        // Two by two pixels at two bytes each, luma first; the chroma bytes all differ, so a
        // swapped one shows.
        const std::vector<BYTE> source = {c.luma, 0x80, c.luma, 0x11, c.luma, 0x22, c.luma, 0x33};
        // 0xEE is no expected value, so a byte left unwritten fails.
        std::vector<BYTE> dest(source.size(), 0xEE);
        adjust.Apply(source.data(), dest.data(), 2, 2, c.level);
        for (size_t i = 0; i < dest.size(); i += 2)
        {
            EXPECT_EQ(dest[i], c.expected) << int(c.luma) << " level " << c.level;
            EXPECT_EQ(dest[i + 1], source[i + 1]);
        }
    }
}
