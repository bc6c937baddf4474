// The enlarged tile's geometry: the zoom rectangle's steps of a played picture and the size
// steps of an enlarged live picture on each right click.
#include "live/VideoViewDlg.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

TEST(EnlargedTileTest, ZoomStepsByTheTable)
{
    const RECT view{0, 0, 640, 480};
    struct Case
    {
        const char* what;
        SIZE picture;
        RECT zoom;
        POINT pt, lastDrag;
        int id;
        BOOL changed;
        RECT after;
    } cases[] = {
        {"in at the centre, wide picture: vertical steps halve",
         {640, 480},
         {0, 0, 640, 480},
         {320, 240},
         {},
         CVideoViewDlg::ZOOM_IN,
         TRUE,
         {32, 12, 608, 468}},
        {"in at the centre, narrow picture",
         {320, 240},
         {0, 0, 320, 240},
         {320, 240},
         {},
         CVideoViewDlg::ZOOM_IN,
         TRUE,
         {16, 12, 304, 228}},
        {"in left of centre: the rectangle moves left by at most a step",
         {640, 480},
         {0, 0, 640, 480},
         {0, 240},
         {},
         CVideoViewDlg::ZOOM_IN,
         TRUE,
         {0, 12, 576, 468}},
        {"in below centre",
         {640, 480},
         {0, 0, 640, 480},
         {320, 480},
         {},
         CVideoViewDlg::ZOOM_IN,
         TRUE,
         {32, 24, 608, 480}},
        {"in, 80 wide, wide picture: 8 and 3",
         {640, 480},
         {100, 100, 180, 160},
         {320, 240},
         {},
         CVideoViewDlg::ZOOM_IN,
         TRUE,
         {108, 103, 172, 157}},
        {"in, 80 wide, narrow picture: 4 and 3",
         {320, 240},
         {100, 100, 180, 160},
         {320, 240},
         {},
         CVideoViewDlg::ZOOM_IN,
         TRUE,
         {104, 103, 176, 157}},
        {"in, 56 wide: no further",
         {640, 480},
         {100, 100, 156, 142},
         {320, 240},
         {},
         CVideoViewDlg::ZOOM_IN,
         FALSE,
         {100, 100, 156, 142}},
        {"out of the whole picture: nothing",
         {640, 480},
         {0, 0, 640, 480},
         {320, 240},
         {},
         CVideoViewDlg::ZOOM_OUT,
         FALSE,
         {0, 0, 640, 480}},
        {"out at the left edge: shifted back inside",
         {640, 480},
         {0, 12, 576, 468},
         {},
         {},
         CVideoViewDlg::ZOOM_OUT,
         TRUE,
         {0, 0, 640, 480}},
        {"out, 47 wide: no further",
         {640, 480},
         {100, 100, 147, 135},
         {},
         {},
         CVideoViewDlg::ZOOM_OUT,
         FALSE,
         {100, 100, 147, 135}},
        {"drag of 3 x 2 pixels: nothing",
         {640, 480},
         {32, 12, 608, 468},
         {100, 100},
         {103, 102},
         CVideoViewDlg::ZOOM_DRAG,
         FALSE,
         {32, 12, 608, 468}},
        {"drag right: the picture follows, bounded by its edge",
         {640, 480},
         {32, 12, 608, 468},
         {200, 100},
         {100, 100},
         CVideoViewDlg::ZOOM_DRAG,
         TRUE,
         {0, 12, 576, 468}},
        {"drag up by 40",
         {640, 480},
         {32, 12, 608, 468},
         {100, 60},
         {100, 100},
         CVideoViewDlg::ZOOM_DRAG,
         TRUE,
         {32, 24, 608, 480}},
        {"other ids: nothing", {640, 480}, {0, 0, 640, 480}, {}, {}, 999, FALSE, {0, 0, 640, 480}},
    };
    for (const Case& c : cases)
    {
        RECT zoom = c.zoom;
        EXPECT_EQ(CVideoViewDlg::StepZoomRect(view, c.picture, &zoom, c.pt, c.lastDrag, c.id),
                  c.changed)
            << c.what;
        EXPECT_TRUE(Same(zoom, c.after)) << c.what << ": " << Text(zoom);
    }
}

// A 352 x 240 live picture enlarged over an 800 x 600 area: own size centred, then 80 x 60 more
// per click with title fonts 11, 12, ..., the whole area with 18 at the sixth, then again.
TEST(EnlargedTileTest, RightClicksStepTheLivePictureUpToTheAreaAndBack)
{
    const RECT area{0, 0, 800, 600};
    RECT view = area;
    int font = 18;
    struct Step
    {
        RECT view;
        int font;
    } steps[] = {
        {{224, 180, 576, 420}, 10}, {{184, 150, 616, 450}, 11}, {{144, 120, 656, 480}, 12},
        {{104, 90, 696, 510}, 13},  {{64, 60, 736, 540}, 14},   {{24, 30, 776, 570}, 15},
        {{0, 0, 800, 600}, 18},     {{224, 180, 576, 420}, 10},
    };
    for (const Step& s : steps)
    {
        CVideoViewDlg::StepEnlargedLiveRect(area, SIZE{352, 240}, &view, &font);
        EXPECT_TRUE(Same(view, s.view)) << Text(view);
        EXPECT_EQ(font, s.font) << Text(view);
    }
    // A field picture comes back at double height.
    view = area;
    CVideoViewDlg::StepEnlargedLiveRect(area, SIZE{720, 240}, &view, &font);
    EXPECT_TRUE(Same(view, RECT{40, 60, 760, 540})) << Text(view);
}
