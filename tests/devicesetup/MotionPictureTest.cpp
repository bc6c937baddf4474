// A decoded picture made drawable: its rows taken bottom-up, its colours kept, and drawn whole or
// stretched to the size the motion page shows.
#include "image/ImageScale.h"

#include "afx/AfxWin.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A picture of w x h pixels, R G B, rows bottom-up, where every pixel of row r (counted from
// the top as shown) has the colour of that row.
std::vector<BYTE> Rows(int w, int h, const std::vector<COLORREF>& topDown)
{
    std::vector<BYTE> rgb;
    for (int stored = 0; stored < h; ++stored)
    {
        const COLORREF colour = topDown[size_t(h - 1 - stored)];
        for (int x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {GetRValue(colour), GetGValue(colour), GetBValue(colour)});
    }
    return rgb;
}

TEST(MotionPictureComposeTest, APictureDrawsUprightInItsColoursWholeAndStretched)
{
    const std::vector<COLORREF> rows = {RGB(200, 10, 10), RGB(10, 200, 10), RGB(10, 10, 200),
                                        RGB(250, 250, 0)};
    const std::vector<BYTE> rgb = Rows(6, 4, rows);
    std::unique_ptr<CDibEx> picture = CImageScale::DibExCompose(rgb.data(), CSize(6, 4));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetDimensions(), CSize(6, 4));

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 40, 40));
    CBitmap* old = dc.SelectObject(&bitmap);
    const struct
    {
        CSize size;
        int scale;
    } cases[] = {{CSize(6, 4), 1}, {CSize(12, 8), 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        dc.FillSolidRect(0, 0, 40, 40, RGB(0, 0, 0));
        ASSERT_TRUE(picture->Draw(&dc, CPoint(2, 3), c.size, SRCCOPY));
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(dc.GetPixel(2 + c.scale, 3 + row * c.scale), rows[size_t(row)]) << row;
        EXPECT_EQ(dc.GetPixel(1, 3), RGB(0, 0, 0));
    }
    dc.SelectObject(old);

    EXPECT_EQ(CImageScale::DibExCompose(rgb.data(), CSize(0, 4)), nullptr);
    EXPECT_EQ(CImageScale::DibExCompose(nullptr, CSize(6, 4)), nullptr);
}
} // namespace
