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

// The steps at the edges of each width band, at the view's centre (so no shift): zooming in
// narrows by 32, 16, 8 and the last small step, zooming out widens by the same from one pixel
// lower; vertical steps halve for pictures wider than 320.
TEST(EnlargedTileTest, ZoomStepsAtTheEdgesOfEachBand)
{
    const RECT view{0, 0, 640, 480};
    const POINT centre{320, 240};
    const SIZE wide{640, 480}, narrow{320, 240};
    struct Case
    {
        SIZE picture;
        int id;
        RECT zoom;
        BOOL changed;
        RECT after;
    } cases[] = {
        {wide, CVideoViewDlg::ZOOM_IN, {0, 0, 321, 200}, TRUE, {32, 12, 289, 188}},
        {wide, CVideoViewDlg::ZOOM_IN, {0, 0, 320, 200}, TRUE, {16, 6, 304, 194}},
        {wide, CVideoViewDlg::ZOOM_IN, {0, 0, 161, 200}, TRUE, {16, 6, 145, 194}},
        {wide, CVideoViewDlg::ZOOM_IN, {0, 0, 160, 200}, TRUE, {8, 3, 152, 197}},
        {narrow, CVideoViewDlg::ZOOM_IN, {0, 0, 160, 200}, TRUE, {8, 6, 152, 194}},
        {wide, CVideoViewDlg::ZOOM_IN, {0, 0, 81, 200}, TRUE, {8, 3, 73, 197}},
        {wide, CVideoViewDlg::ZOOM_IN, {0, 0, 57, 200}, TRUE, {8, 3, 49, 197}},
        {narrow, CVideoViewDlg::ZOOM_IN, {0, 0, 57, 200}, TRUE, {4, 3, 53, 197}},
        {wide, CVideoViewDlg::ZOOM_IN, {0, 0, 56, 200}, FALSE, {0, 0, 56, 200}},
        {wide, CVideoViewDlg::ZOOM_OUT, {100, 100, 420, 300}, TRUE, {68, 88, 452, 312}},
        {wide, CVideoViewDlg::ZOOM_OUT, {100, 100, 419, 300}, TRUE, {84, 94, 435, 306}},
        {wide, CVideoViewDlg::ZOOM_OUT, {100, 100, 260, 300}, TRUE, {84, 94, 276, 306}},
        {wide, CVideoViewDlg::ZOOM_OUT, {100, 100, 259, 300}, TRUE, {92, 97, 267, 303}},
        {narrow, CVideoViewDlg::ZOOM_OUT, {100, 100, 259, 160}, TRUE, {92, 94, 267, 166}},
        {wide, CVideoViewDlg::ZOOM_OUT, {100, 100, 180, 300}, TRUE, {92, 97, 188, 303}},
        {wide, CVideoViewDlg::ZOOM_OUT, {100, 100, 179, 300}, TRUE, {92, 97, 187, 303}},
        {narrow, CVideoViewDlg::ZOOM_OUT, {100, 100, 179, 160}, TRUE, {96, 97, 183, 163}},
        {wide, CVideoViewDlg::ZOOM_OUT, {100, 100, 148, 300}, TRUE, {92, 97, 156, 303}},
        // The whole height already: nothing, however narrow.
        {wide, CVideoViewDlg::ZOOM_OUT, {0, 0, 600, 480}, FALSE, {0, 0, 600, 480}},
        // Past the right and top edges: moved back inside, the size kept.
        {wide, CVideoViewDlg::ZOOM_OUT, {100, 12, 640, 468}, TRUE, {36, 0, 640, 480}},
    };
    for (const Case& c : cases)
    {
        RECT zoom = c.zoom;
        const std::string what = Text(c.zoom) + (c.id == CVideoViewDlg::ZOOM_IN ? " in" : " out") +
                                 " of " + std::to_string(c.picture.cx);
        EXPECT_EQ(CVideoViewDlg::StepZoomRect(view, c.picture, &zoom, centre, POINT{}, c.id),
                  c.changed)
            << what;
        EXPECT_TRUE(Same(zoom, c.after)) << what << ": " << Text(zoom);
    }

    // A drag moves the rectangle by the distance scaled from view to zoom rectangle; 5 pixels
    // across is enough, 4 x 3 is not.
    struct Drag
    {
        POINT from, to;
        BOOL changed;
        RECT after;
    } drags[] = {
        {{200, 150}, {100, 100}, TRUE, {150, 125, 470, 365}},
        {{105, 100}, {100, 100}, TRUE, {102, 100, 422, 340}},
        {{104, 103}, {100, 100}, FALSE, {100, 100, 420, 340}},
    };
    for (const Drag& d : drags)
    {
        RECT zoom{100, 100, 420, 340};
        EXPECT_EQ(
            CVideoViewDlg::StepZoomRect(view, wide, &zoom, d.to, d.from, CVideoViewDlg::ZOOM_DRAG),
            d.changed);
        EXPECT_TRUE(Same(zoom, d.after)) << Text(zoom);
    }
}

// Where a clicked tile is enlarged: a played picture at its own size centred in the playback
// area (a field picture at double height), a live one over the whole live area, and in full
// screen where the view already is.
TEST(EnlargedTileTest, TheEnlargedViewByModeAndPictureSize)
{
    const RECT live{0, 0, 800, 600}, playback{100, 50, 740, 530}, now{0, 0, 1024, 768};
    struct Case
    {
        int mode;
        BOOL fullScreen;
        SIZE picture;
        RECT view;
    } cases[] = {
        {2, FALSE, {320, 240}, {260, 170, 580, 410}},
        {2, FALSE, {640, 480}, {100, 50, 740, 530}},
        {2, FALSE, {720, 240}, {60, 50, 780, 530}}, // a field picture
        {2, FALSE, {352, 288}, {244, 146, 596, 434}},
        {2, FALSE, {384, 240}, {228, 170, 612, 410}}, // not wider than 384: own height
        {1, FALSE, {320, 240}, live},
        {0, FALSE, {720, 240}, live},
        {2, TRUE, {320, 240}, now},
        {1, TRUE, {320, 240}, now},
    };
    for (const Case& c : cases)
    {
        const RECT view =
            CVideoViewDlg::EnlargedViewRect(c.mode, c.fullScreen, live, playback, now, c.picture);
        EXPECT_TRUE(Same(view, c.view)) << c.mode << " " << c.fullScreen << " " << c.picture.cx
                                        << "x" << c.picture.cy << ": " << Text(view);
    }
}
