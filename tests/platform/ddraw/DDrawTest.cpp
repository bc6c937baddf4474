// Memory surfaces: locking with pitch and without waiting, fills, blits with stretching and the
// source colour key, descriptions, video memory, a device context and the primary's presenter.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/WinGdi.h"
#include "afx/WinUser.h"
#include "ddraw/DDraw.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace
{
struct Releaser
{
    template <class T> void operator()(T* p) const { p->Release(); }
};
using Surface = std::unique_ptr<IDirectDrawSurface, Releaser>;
using Draw = std::unique_ptr<IDirectDraw2, Releaser>;

Draw Open()
{
    IDirectDraw2* p = nullptr;
    EXPECT_EQ(DirectDrawCreate(nullptr, &p, nullptr), DD_OK);
    return Draw(p);
}

Surface Make(IDirectDraw2* dd, DWORD caps, int w = 0, int h = 0, HRESULT* pResult = nullptr)
{
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | (w ? DDSD_WIDTH | DDSD_HEIGHT : 0);
    d.ddsCaps.dwCaps = caps;
    d.dwWidth = DWORD(w);
    d.dwHeight = DWORD(h);
    IDirectDrawSurface* s = nullptr;
    const HRESULT hr = dd->CreateSurface(&d, &s, nullptr);
    if (pResult)
        *pResult = hr;
    return Surface(s);
}

DWORD Pixel(IDirectDrawSurface* s, int x, int y)
{
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    const DWORD v =
        reinterpret_cast<const DWORD*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch)[x];
    s->Unlock(nullptr);
    return v & 0xFFFFFF;
}

void Fill(IDirectDrawSurface* s, DWORD colour, RECT* r = nullptr)
{
    DDBLTFX fx{sizeof(DDBLTFX), colour};
    ASSERT_EQ(s->Blt(r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
}
// Every pixel of the surface set to its own value, so a blit shows which pixel went where.
void Number(IDirectDrawSurface* s)
{
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (DWORD y = 0; y < d.dwHeight; ++y)
        for (DWORD x = 0; x < d.dwWidth; ++x)
            reinterpret_cast<DWORD*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch)[x] =
                0xFF000000u | (y << 8) | x;
    s->Unlock(nullptr);
}
} // namespace

TEST(DDrawTest, SurfacesDescribeThemselvesAndLockWithTheirPitch)
{
    Draw dd = Open();
    Surface s = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 320, 240);
    ASSERT_TRUE(s);
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 320u);
    EXPECT_EQ(d.dwHeight, 240u);
    EXPECT_EQ(d.lPitch, 320 * 4);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 32u);
    EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);

    // Locked on another thread: a lock without waiting answers busy at once.
    DDSURFACEDESC held{};
    ASSERT_EQ(s->Lock(nullptr, &held, DDLOCK_WAIT, nullptr), DD_OK);
    HRESULT other = DD_OK;
    std::thread(
        [&]
        {
            DDSURFACEDESC t{};
            other = s->Lock(nullptr, &t, DDLOCK_DONOTWAIT, nullptr);
        })
        .join();
    EXPECT_EQ(other, DDERR_SURFACEBUSY);
    s->Unlock(nullptr);
    DDSURFACEDESC again{};
    EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_DONOTWAIT, nullptr), DD_OK);
    s->Unlock(nullptr);
}

TEST(DDrawTest, ANewSurfaceIsOpaqueBlackHoweverItIsFirstUsed)
{
    Draw dd = Open();
    auto whole = [](IDirectDrawSurface* s)
    {
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        const DWORD v =
            *reinterpret_cast<const DWORD*>(static_cast<BYTE*>(d.lpSurface) + 5 * d.lPitch + 7 * 4);
        s->Unlock(nullptr);
        return v;
    };
    // Locked first.
    Surface a = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 64, 48);
    EXPECT_EQ(whole(a.get()), 0xFF000000u);
    // A part filled first: the rest is black.
    Surface b = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 64, 48);
    RECT corner{0, 0, 4, 4};
    Fill(b.get(), 0x123456, &corner);
    EXPECT_EQ(whole(b.get()), 0xFF000000u);
    EXPECT_EQ(Pixel(b.get(), 1, 1), 0x123456u);
    // Blitted from first: the target gets its black.
    Surface c = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 64, 48);
    Fill(a.get(), 0xABCDEF);
    ASSERT_EQ(a->Blt(nullptr, c.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(whole(a.get()), 0xFF000000u);
    // Drawn on through its device context first: what is not drawn stays black.
    Surface d = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 64, 48);
    HDC hdc = nullptr;
    ASSERT_EQ(d->GetDC(&hdc), DD_OK);
    EXPECT_EQ(GetPixel(hdc, 7, 5), RGB(0, 0, 0));
    ASSERT_EQ(d->ReleaseDC(hdc), DD_OK);
    EXPECT_EQ(whole(d.get()), 0xFF000000u);
}

TEST(DDrawTest, NoOverlayIsOfferedAndVideoMemoryIsCounted)
{
    Draw dd = Open();
    DDCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(dd->GetCaps(&caps, nullptr), DD_OK);
    EXPECT_FALSE(caps.dwCaps & DDCAPS_OVERLAY);
    HRESULT hr = DD_OK;
    EXPECT_FALSE(Make(dd.get(), DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY, 320, 240, &hr));
    EXPECT_EQ(hr, DDERR_NOOVERLAYHW);

    DWORD total = 0, before = 0, after = 0;
    DDSCAPS vid{DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY};
    ASSERT_EQ(dd->GetAvailableVidMem(&vid, &total, &before), DD_OK);
    {
        Surface s = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 640, 480);
        Surface sys = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 640, 480);
        dd->GetAvailableVidMem(&vid, &total, &after);
        EXPECT_EQ(before - after, 640u * 480 * 4); // system memory is not the card's
    }
    dd->GetAvailableVidMem(&vid, &total, &after);
    EXPECT_EQ(after, before);

    // A card too small for the request refuses it.
    DDrawSetVideoMemory(1u << 20);
    EXPECT_FALSE(Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 1920, 1440, &hr));
    EXPECT_EQ(hr, DDERR_OUTOFVIDEOMEMORY);
    EXPECT_TRUE(Make(dd.get(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 1920, 1440));
    DDrawSetVideoMemory(64u << 20);
}

TEST(DDrawTest, FillsAndBlitsAreClippedAndStretch)
{
    Draw dd = Open();
    Surface src = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 4, 2);
    Surface dst = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 16, 8);
    Fill(dst.get(), 0x000000);
    RECT left{0, 0, 2, 2}, right{2, 0, 4, 2};
    Fill(src.get(), 0x112233, &left);
    Fill(src.get(), 0x445566, &right);
    // Doubled both ways into the top-left 8 x 4.
    RECT d{0, 0, 8, 4};
    ASSERT_EQ(dst->Blt(&d, src.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixel(dst.get(), 3, 3), 0x112233u);
    EXPECT_EQ(Pixel(dst.get(), 4, 0), 0x445566u);
    EXPECT_EQ(Pixel(dst.get(), 8, 0), 0x000000u);
    // A fast blit crossing the right edge is cut there, not wrapped into the next row.
    ASSERT_EQ(dst->BltFast(14, 6, src.get(), nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(Pixel(dst.get(), 15, 7), 0x112233u);
    EXPECT_EQ(Pixel(dst.get(), 0, 7), 0x000000u);
    // A fill rectangle beyond the surface is clipped.
    RECT beyond{12, 4, 40, 40};
    Fill(dst.get(), 0x0000FF, &beyond);
    EXPECT_EQ(Pixel(dst.get(), 15, 7), 0x0000FFu);
}

TEST(DDrawTest, FastBlitLeavesOutTheSourceKeyColour)
{
    Draw dd = Open();
    Surface text = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 8, 8);
    Surface video = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 8, 8);
    DDCOLORKEY key{0xFF0099, 0xFF0099};
    ASSERT_EQ(text->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    Fill(text.get(), 0xFF0099);
    RECT spot{2, 2, 4, 4};
    Fill(text.get(), 0xFFFFFF, &spot);
    Fill(video.get(), 0x204060);
    ASSERT_EQ(video->BltFast(0, 0, text.get(), nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT),
              DD_OK);
    EXPECT_EQ(Pixel(video.get(), 0, 0), 0x204060u);
    EXPECT_EQ(Pixel(video.get(), 3, 3), 0xFFFFFFu);
    // Without the key flag everything is copied.
    ASSERT_EQ(video->BltFast(0, 0, text.get(), nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(Pixel(video.get(), 0, 0), 0xFF0099u);
}

// Texts stretched into a keyed surface (to another scale) are copied by a keyed blit as they
// now lie, together with what the rows held beside the stretched part, and nothing of what the
// stretch wrote in the key colour.
TEST(DDrawTest, AKeyedSurfaceStretchedIntoIsCopiedByItsNewPixels)
{
    Draw dd = Open();
    Surface text = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 16, 8);
    Surface scaled = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 32, 8);
    Surface video = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 32, 8);
    DDCOLORKEY key{0xFF0099, 0xFF0099};
    ASSERT_EQ(text->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    ASSERT_EQ(scaled->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    Fill(text.get(), 0xFF0099);
    RECT spot{2, 2, 4, 4};
    Fill(text.get(), 0xFFFFFF, &spot);
    // Row 2 of the scaled surface has a mark beyond the part the stretch writes; row 6 a mark
    // the stretch covers with key colour.
    Fill(scaled.get(), 0xFF0099);
    RECT beside{28, 2, 30, 3}, covered{4, 6, 6, 7};
    Fill(scaled.get(), 0x00FF00, &beside);
    Fill(scaled.get(), 0x0000FF, &covered);
    RECT part{0, 0, 24, 8}; // one and a half times as wide: source columns 2, 3 are 3 to 5
    ASSERT_EQ(scaled->Blt(&part, text.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    Fill(video.get(), 0x204060);
    ASSERT_EQ(video->BltFast(0, 0, scaled.get(), nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT),
              DD_OK);
    const struct
    {
        int x, y;
        DWORD shown;
    } cases[] = {{3, 2, 0xFFFFFF},  {5, 3, 0xFFFFFF}, {2, 2, 0x204060},  {6, 3, 0x204060},
                 {28, 2, 0x00FF00}, {4, 6, 0x204060}, {20, 2, 0x204060}, {31, 7, 0x204060}};
    for (const auto& c : cases)
        EXPECT_EQ(Pixel(video.get(), c.x, c.y), c.shown) << c.x << "," << c.y;
}

// A fresh surface is black all over before anything is written to it: keyed on black it hides
// everything, keyed on another colour it covers everything.
TEST(DDrawTest, AFreshKeyedSurfaceBlitsAsBlack)
{
    Draw dd = Open();
    const struct
    {
        DWORD key;
        DWORD shown; // at (5, 5) of the destination after the keyed blit
    } cases[] = {{0x000000, 0x204060}, {0xFF0099, 0x000000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        Surface text = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 8, 8);
        Surface video = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 8, 8);
        DDCOLORKEY key{c.key, c.key};
        ASSERT_EQ(text->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        Fill(video.get(), 0x204060);
        ASSERT_EQ(video->BltFast(0, 0, text.get(), nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT),
                  DD_OK);
        EXPECT_EQ(Pixel(video.get(), 5, 5), c.shown);
        // Written afterwards, the surface's new pixels count.
        RECT spot{2, 2, 4, 4};
        Fill(text.get(), 0xFFFFFF, &spot);
        ASSERT_EQ(video->BltFast(0, 0, text.get(), nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT),
                  DD_OK);
        EXPECT_EQ(Pixel(video.get(), 3, 3), 0xFFFFFFu);
    }
}

TEST(DDrawTest, DeviceContextDrawsOnTheSurfacePixels)
{
    Draw dd = Open();
    Surface s = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 64, 32);
    Fill(s.get(), 0xFF0099);
    HDC hdc = nullptr;
    ASSERT_EQ(s->GetDC(&hdc), DD_OK);
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    RECT r{10, 10, 20, 20};
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
    // Blits go on while the context is out.
    DDSURFACEDESC d{};
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_DONOTWAIT, nullptr), DD_OK);
    s->Unlock(nullptr);
    ASSERT_EQ(s->ReleaseDC(hdc), DD_OK);
    EXPECT_EQ(Pixel(s.get(), 15, 15), 0x00FF00u);
    EXPECT_EQ(Pixel(s.get(), 0, 0), 0xFF0099u);
    EXPECT_EQ(s->ReleaseDC(hdc), DDERR_NOTFOUND);
}

TEST(DDrawTest, BlitsToThePrimaryReachItsPresenter)
{
    DDrawSetScreenSize(800, 600);
    Draw dd = Open();
    Surface primary = Make(dd.get(), DDSCAPS_PRIMARYSURFACE);
    ASSERT_TRUE(primary);
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    primary->GetSurfaceDesc(&d);
    EXPECT_EQ(d.dwWidth, 800u);
    std::vector<RECT> shown;
    DDrawSetPrimaryPresenter([&](const RECT& r) { shown.push_back(r); });
    Surface src = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 10, 10);
    Fill(src.get(), 0x010203);
    RECT to{700, 500, 900, 700}; // half off the screen
    ASSERT_EQ(primary->Blt(&to, src.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].right, 800);
    EXPECT_EQ(shown[0].bottom, 600);
    DWORD seen = 0;
    EXPECT_TRUE(
        DDrawReadPrimary([&](const BYTE* bits, LONG pitch, int, int)
                         { seen = reinterpret_cast<const DWORD*>(bits + 550 * pitch)[750]; }));
    EXPECT_EQ(seen & 0xFFFFFF, 0x010203u);
    DDrawSetPrimaryPresenter(nullptr);
    primary.reset();
    EXPECT_FALSE(DDrawReadPrimary([](const BYTE*, LONG, int, int) {}));
    DDrawSetScreenSize(1920, 1200);
}

// A stretch blit made in parts, each clipped to one rectangle, writes nothing outside its part
// and inside it the very pixels the whole blit writes, whatever the scale.
TEST(DDrawTest, AClippedBlitIsThePartOfTheWholeBlit)
{
    Draw dd = Open();
    Surface src = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 30, 20);
    Number(src.get());
    RECT to{3, 2, 48, 37}, from{1, 1, 29, 19}; // 28 x 18 to 45 x 35
    Surface whole = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 50, 40);
    Fill(whole.get(), 0x123456);
    ASSERT_EQ(whole->Blt(&to, src.get(), &from, DDBLT_WAIT, nullptr), DD_OK);
    const RECT clips[] = {{0, 0, 50, 40},   {10, 5, 20, 30}, {40, 30, 60, 60}, {-5, -5, 4, 3},
                          {20, 20, 20, 25}, {3, 2, 4, 3},    {47, 36, 48, 37}};
    for (const RECT& clip : clips)
    {
        SCOPED_TRACE(::testing::Message()
                     << clip.left << "," << clip.top << " " << clip.right << "," << clip.bottom);
        Surface part = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 50, 40);
        Fill(part.get(), 0x123456);
        ASSERT_EQ(DDrawBltClipped(part.get(), &to, src.get(), &from, clip), DD_OK);
        int differ = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
            {
                const bool inside =
                    x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                const DWORD want = inside ? Pixel(whole.get(), x, y) : 0x123456u;
                differ += Pixel(part.get(), x, y) != want ? 1 : 0;
            }
        EXPECT_EQ(differ, 0);
    }
    EXPECT_EQ(DDrawBltClipped(nullptr, &to, src.get(), &from, clips[0]), DDERR_INVALIDPARAMS);
}

// A window shown over the primary surface paints the surface's pixels under its client area
// itself, from the screen point it was given; what lies beyond the surface, or everything once
// it lets go, is the window's own picture.
TEST(DDrawTest, AWindowPaintsThePrimaryStraightFromItsPixels)
{
    AfxEnsureApplication();
    DDrawSetScreenSize(800, 600);
    Draw dd = Open();
    Surface primary = Make(dd.get(), DDSCAPS_PRIMARYSURFACE);
    ASSERT_TRUE(primary);
    Number(primary.get());
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "shown primary", WS_POPUP | WS_VISIBLE,
                                0, 0, 100, 80, nullptr, nullptr));
    const HWND hWnd = window.m_hWnd;
    const POINT origin{700, 550}; // the lowest 30 rows lie below the screen
    ASSERT_TRUE(DDrawShowPrimaryIn(hWnd, &origin));
    QImage shot = AfxGrabWindow(hWnd).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(100, 80));
    const auto numbered = [&](QPoint p)
    { return (DWORD(origin.y + p.y()) << 8 | DWORD(origin.x + p.x())) & 0xFFFFFF; };
    for (QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(37, 21), QPoint(99, 49)})
        EXPECT_EQ(shot.pixel(p) & 0xFFFFFF, numbered(p)) << p.x() << "," << p.y();
    const QRgb own = shot.pixel(10, 70);
    EXPECT_NE(own & 0xFFFFFF, numbered(QPoint(10, 70)));
    // Let go: the window's own picture everywhere.
    ASSERT_TRUE(DDrawShowPrimaryIn(hWnd, nullptr));
    InvalidateRect(hWnd, nullptr, TRUE);
    shot = AfxGrabWindow(hWnd).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(10, 10), own);
    EXPECT_FALSE(DDrawShowPrimaryIn(nullptr, &origin));
    window.DestroyWindow();
    primary.reset();
    DDrawSetScreenSize(1920, 1200);
}

// A blit told not to wait leaves a surface that another thread holds alone: it answers busy
// and writes nothing, whichever of its surfaces is held; once let go, the same blit is made.
TEST(DDrawTest, ABlitThatMayNotWaitLeavesAHeldSurfaceAlone)
{
    Draw dd = Open();
    Surface src = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 8, 8);
    Surface dst = Make(dd.get(), DDSCAPS_OFFSCREENPLAIN, 8, 8);
    Fill(src.get(), 0x445566);
    DDBLTFX fx{sizeof(DDBLTFX), 0x778899};
    const RECT all{0, 0, 8, 8};
    const std::function<HRESULT()> blits[] = {
        [&] { return dst->Blt(nullptr, src.get(), nullptr, DDBLT_DONOTWAIT, nullptr); },
        [&]
        { return DDrawBltClipped(dst.get(), nullptr, src.get(), nullptr, all, DDBLT_DONOTWAIT); },
        [&] { return dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_DONOTWAIT, &fx); },
    };
    for (IDirectDrawSurface* held : {src.get(), dst.get()})
        for (size_t b = 0; b < std::size(blits); ++b)
        {
            SCOPED_TRACE(::testing::Message()
                         << (held == src.get() ? "source" : "destination") << " held, blit " << b);
            const bool fill = b == 2;
            if (fill && held == src.get())
                continue; // a fill reads no source
            Fill(dst.get(), 0x000000);
            std::promise<void> locked, release;
            std::thread holder(
                [&]
                {
                    DDSURFACEDESC d{};
                    d.dwSize = sizeof(d);
                    held->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
                    locked.set_value();
                    release.get_future().wait();
                    held->Unlock(nullptr);
                });
            locked.get_future().wait();
            EXPECT_EQ(blits[b](), DDERR_SURFACEBUSY);
            release.set_value();
            holder.join();
            EXPECT_EQ(Pixel(dst.get(), 3, 3), 0x000000u) << "nothing written";
            EXPECT_EQ(blits[b](), DD_OK);
            EXPECT_EQ(Pixel(dst.get(), 3, 3), fill ? 0x778899u : 0x445566u);
        }
}
