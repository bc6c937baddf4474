// The cached-font text helpers: a font is made only when its values change, outlined text needs
// x and y above 0, and each face is drawn in its own face.
#include "shell/CachedFontText.h"

#include "afx/AfxQt.h"
#include "afx/AfxWin.h"

#include <gtest/gtest.h>

#include <QImage>

namespace
{
constexpr int kWidth = 120;
constexpr int kHeight = 40;
// Drawn() compares against this colour as the literal 0x090909, so the two must change together.
// Equal channels make the value the same in COLORREF and QImage byte order.
constexpr COLORREF kGround = RGB(9, 9, 9);

// A memory target filled with the ground colour.
struct Target
{
    Target()
    {
        // The bitmap is made compatible with the screen, since a new memory DC holds a monochrome
        // bitmap and would give a monochrome one.
        CClientDC screen(nullptr);
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kWidth, kHeight, kGround);
    }
    // Members are destroyed in reverse order, bitmap before dc, so the bitmap must be out of the
    // DC by then.
    ~Target() { dc.SelectObject(old); }
    QImage Image()
    {
        // The bitmap is out of the DC while its pixels are copied, then selected again so that a
        // test can go on drawing.
        dc.SelectObject(old);
        const QImage image = AfxBitmapImage(HBITMAP(bitmap))->copy();
        dc.SelectObject(&bitmap);
        return image;
    }
    // Pixels that are no longer the ground colour.
    int Drawn()
    {
        const QImage image = Image();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) != 0x090909u;
        return n;
    }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};
} // namespace

TEST(CachedFontText, AFontIsMadeOnlyWhenItsValuesChange)
{
    Target t;
    DrawCachedFontText(&t.dc, 2, 2, "12:00", 15, 0, FW_NORMAL, RGB(0, 220, 0), "Arial",
                       TRANSPARENT);
    // Counted after the first draw, so fonts made earlier in the process do not matter.
    const int made = GetCachedFontsMade();
    for (int i = 0; i < 5; ++i)
        DrawCachedFontText(&t.dc, 2, 2, "12:00", 15, 0, FW_NORMAL, RGB(0, 220, 0), "Arial",
                           TRANSPARENT);
    EXPECT_EQ(GetCachedFontsMade(), made);
    EXPECT_GT(t.Drawn(), 0);
    DrawCachedFontText(&t.dc, 2, 2, "12:00", 16, 0, FW_NORMAL, RGB(0, 220, 0), "Arial",
                       TRANSPARENT);
    EXPECT_EQ(GetCachedFontsMade(), made + 1);
    // The outlined forms share their own cache, whatever the quality.
    DrawOutlinedText(&t.dc, 2, 2, "A", 12, 0, FW_BOLD, 0, RGB(255, 255, 255), "Arial", TRANSPARENT);
    DrawOutlinedTextProof(&t.dc, 2, 2, "A", 12, 0, FW_BOLD, 0, RGB(255, 255, 255), "Arial",
                          TRANSPARENT);
    // One for size 16 and one for both outlined calls together.
    EXPECT_EQ(GetCachedFontsMade(), made + 2);
    // Null text has no expectation of its own; the call only has to return.
    DrawCachedFontText(&t.dc, 2, 2, nullptr, 16, 0, FW_NORMAL, 0, "Arial", TRANSPARENT);
}

TEST(CachedFontText, OutlinedTextNeedsBothCoordinatesAboveZero)
{
    const struct
    {
        int x, y;
        bool drawn;
    } cases[] = {{0, 5, false}, {5, 0, false}, {-3, 5, false}, {5, 5, true}};
    for (const auto& c : cases)
    {
        // A new target for each case, so pixels drawn by one cannot count for the next.
        Target t;
        DrawOutlinedText(&t.dc, c.x, c.y, "Site 1", 14, 0, FW_BOLD, RGB(0, 0, 0),
                         RGB(255, 255, 255), "Arial", TRANSPARENT);
        EXPECT_EQ(t.Drawn() > 0, c.drawn) << c.x << "," << c.y;
    }
}

TEST(CachedFontText, EachFaceIsDrawnInItsOwnFace)
{
    Target serif, sans;
    DrawCachedFontText(&serif.dc, 2, 2, "Wide Mm", 20, 0, FW_NORMAL, RGB(255, 255, 255),
                       "DejaVu Serif", TRANSPARENT);
    DrawCachedFontText(&sans.dc, 2, 2, "Wide Mm", 20, 0, FW_NORMAL, RGB(255, 255, 255),
                       "DejaVu Sans Mono", TRANSPARENT);
    // The calls differ only in the face name, so if both names fell back to one font the images
    // would match and this would fail.
    EXPECT_NE(serif.Image(), sans.Image());
}
