#include "live/DDrawRenderer.h"

#include "afx/SingleLock.h"
#include "ddraw/DDraw.h"
#include "live/FrameScaler.h"
#include "live/OverlayCopy.h"
#include "qdb/QUtil.h"
#include "win/Registry.h"
#include "win/Time.h"
#include "win/Message.h"
#include "afx/WinUser.h"

#include <algorithm>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>

CCriticalSection g_csDirectDraw;

namespace
{
constexpr int kCellWidth = 320;
constexpr int kCellHeight = 240;
// Open sizes n * 320 x n * 240, largest first; the probe tries one step larger.
constexpr int kOpenMaxStep = 4;
constexpr int kProbeMaxStep = 6;
// The surface an area larger than 1280 x 960 gets.
constexpr int kLargeWidth = 1920;
constexpr int kLargeHeight = 1440;
constexpr int kNormalWidth = kOpenMaxStep * kCellWidth;
constexpr int kNormalHeight = kOpenMaxStep * kCellHeight;
// Frames wider than this count half for the grid fit test.
constexpr int kFitHalveAbove = 384;
// YUY2 black as written into an overlay: two pixels of luma 0, chroma 128.
constexpr DWORD kYuy2Black = 0x80008000u;
constexpr int kReleaseDcAttempts = 100;
// The off-screen video surface holds 32-bit pixels (the conversion writes them).
constexpr size_t kPixelBytes = 4;
// Parts of the picture surface a present composes one by one (a tile each); more changed parts
// than this are presented whole, which then costs no more.
constexpr size_t kMaxChangedParts = 64;
const char* const kSettingsKey = "SOFTWARE\\DAZ4\\SETTINGS\\";

struct SurfaceRelease
{
    void operator()(IDirectDrawSurface* p) const { p->Release(); }
};
using SurfacePtr = std::unique_ptr<IDirectDrawSurface, SurfaceRelease>;

struct WorkSurface
{
    int width;
    int height;
    IDirectDrawSurface* pSurface;
};

struct State
{
    IDirectDraw2* pDD = nullptr;
    IDirectDrawSurface* pPrimary = nullptr;
    IDirectDrawSurface* pPicture = nullptr; // the overlay or the off-screen video surface
    IDirectDrawSurface* pText = nullptr;
    WorkSurface work[3] = {{640, 240, nullptr}, {320, 240, nullptr}, {160, 120, nullptr}};
    // A picture shown alone at a size none of the three has (a 352 x 288 or 720 x 480 camera):
    // made on first need at that size and kept while pictures of the size come.
    WorkSurface own{0, 0, nullptr};
    std::atomic<bool> bOverlay{false};
    std::atomic<bool> bOffscreen{false};
    SIZE current{0, 0};
    SIZE largest{0, 0};
    RECT screen{};
    RECT source{};
    POINT origin[DDRAW_CHANNELS]{};
    std::atomic<DWORD> lastDraw[DDRAW_CHANNELS]{};
    // Draws of each channel, and changes of where the channels lie (surfaces, viewport, origins):
    // a draw prepared outside the caller's own lock is made only if neither moved since.
    DWORD draws[DDRAW_CHANNELS]{};
    DWORD layouts = 0;
    DWORD lastPresent = 0;
    // A present was held back by the interval (or asked for) and not made since; the notice
    // window has been told and not answered yet.
    bool bPresentOwed = false;
    std::atomic<bool> bOwedPosted{false};
    // The conversion failure was told to the notice window: pictures that keep failing (a
    // stream in a form libswscale does not take) would otherwise open a box each.
    std::atomic<bool> bSwsErrorPosted{false};

    // Presents made, and their count when the notice window was told of the owed one: a present
    // made since shows the delivering thread presenting at its own pace.
    DWORD nPresents = 0;
    DWORD nPresentsTold = 0;
    // What changed on the picture surface since the last present (its pixels; under the lock):
    // a present composes and shows only these parts. `bAllChanged` (set from any thread): all
    // of it, as after a new layout or a text pass. Shown with the mapping of the last present.
    std::vector<RECT> changed;
    std::atomic<bool> bAllChanged{true};
    RECT presentedScreen{};
    RECT presentedSource{};
    bool bUpScaling = true;
    bool bFullWidth = false;
    // The grid at the screen's own scale. Stretching the picture surface to the screen at every
    // present is a pass over each changed tile that the card would make for nothing; here it is
    // the processor's, so while the whole area is mapped onto the screen each grid tile is
    // converted straight into its screen rectangle of `pScreen` (the screen rectangle's size),
    // and the texts, stretched once per change into `pScreenText`, lie over it unscaled.
    // `bScreenHolds`: the grid's pictures are on `pScreen`, drawn under the mapping
    // `screenMapScreen` / `screenMapSource`, and the picture surface is behind.
    SurfacePtr pScreen;
    SurfacePtr pScreenText;
    bool bScreenHolds = false;
    RECT screenMapScreen{};
    RECT screenMapSource{};
    CFrameScaler scaler;
    std::atomic<HWND> hNotice{nullptr};
    // The text pass under way: the surface its context draws on and the context. The pass
    // ends on that surface even when the surfaces were made anew meanwhile (a delivering
    // thread's layout), which then leaves it to the pass (`bOsdLeft`) instead of releasing it.
    IDirectDrawSurface* pOsdText = nullptr;
    HDC hOsd = nullptr;
    bool bOsdLeft = false;
};

std::atomic<DWORD (*)()> g_tickSource{&GetTickCount};

State& S()
{
    // Never destroyed: surfaces still open at the program's end are not released after the
    // platform's own tables are gone.
    static State& s = *new State;
    return s;
}

template <class T> void ReleaseOf(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

BOOL OpenDirectDraw()
{
    State& s = S();
    if (DirectDrawCreate(nullptr, &s.pDD, nullptr) != DD_OK)
        return FALSE;
    if (s.pDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL) != DD_OK)
    {
        ReleaseOf(s.pDD);
        return FALSE;
    }
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (s.pDD->CreateSurface(&desc, &s.pPrimary, nullptr) != DD_OK)
    {
        ReleaseOf(s.pPrimary);
        ReleaseOf(s.pDD);
        return FALSE;
    }
    return TRUE;
}

void CloseDirectDraw()
{
    ReleaseOf(S().pPrimary);
    ReleaseOf(S().pDD);
}

BOOL DDrawOverlayAllowed()
{
    // The card is asked first: without overlays the setting is not read.
    DDCAPS caps{};
    caps.dwSize = sizeof(caps);
    if (!S().pDD || S().pDD->GetCaps(&caps, nullptr) != DD_OK ||
        (caps.dwCaps & DDCAPS_OVERLAY) == 0)
        return FALSE;
    return CQUtil::GetRegValueString(HKEY_LOCAL_MACHINE, kSettingsKey, "DisplayType") != "1";
}

BOOL DDrawCreateOverlay(int w, int h)
{
    State& s = S();
    const DDPIXELFORMAT formats[] = {
        {sizeof(DDPIXELFORMAT), DDPF_FOURCC, MakeFourCC('Y', 'U', 'Y', '2'), 0, 0, 0, 0, 0},
        {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0},
        {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0x7C00, 0x03E0, 0x001F, 0},
    };
    for (const DDPIXELFORMAT& format : formats)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
        desc.dwWidth = DWORD(w);
        desc.dwHeight = DWORD(h);
        desc.ddpfPixelFormat = format;
        if (s.pDD->CreateSurface(&desc, &s.pPicture, nullptr) == DD_OK)
            break;
    }
    if (!s.pPicture)
        return FALSE;
    DDSURFACEDESC got{};
    got.dwSize = sizeof(got);
    if (s.pPicture->GetSurfaceDesc(&got) != DD_OK)
    {
        ReleaseOf(s.pPicture);
        return FALSE;
    }
    return TRUE;
}

void ReleaseOffscreen()
{
    State& s = S();
    ReleaseOf(s.pPicture);
    if (s.pText && s.pText == s.pOsdText)
    {
        // A text pass draws on it: released when the pass ends.
        s.bOsdLeft = true;
        s.pText = nullptr;
    }
    ReleaseOf(s.pText);
    for (WorkSurface& w : s.work)
        ReleaseOf(w.pSurface);
    ReleaseOf(s.own.pSurface);
    s.own.width = s.own.height = 0;
    s.pScreen.reset();
    s.pScreenText.reset();
    s.bScreenHolds = false;
}

BOOL CreatePlain(int w, int h, DWORD extraCaps, IDirectDrawSurface** pp)
{
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | extraCaps;
    desc.dwWidth = DWORD(w);
    desc.dwHeight = DWORD(h);
    return S().pDD->CreateSurface(&desc, pp, nullptr) == DD_OK;
}

BOOL DDrawCreateOffscreen(int w, int h)
{
    State& s = S();
    DDCOLORKEY key{DDRAW_TEXT_KEY, DDRAW_TEXT_KEY};
    bool ok = CreatePlain(w, h, 0, &s.pPicture) && CreatePlain(w, h, 0, &s.pText) &&
              s.pText->SetColorKey(DDCKEY_SRCBLT, &key) == DD_OK;
    for (WorkSurface& work : s.work)
        ok = ok && CreatePlain(work.width, work.height, DDSCAPS_SYSTEMMEMORY, &work.pSurface);
    if (!ok)
        ReleaseOffscreen();
    return ok;
}

BOOL FillText(DWORD colour)
{
    State& s = S();
    if (!s.bOffscreen || !s.pText)
        return FALSE;
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = colour;
    s.bAllChanged = true;
    return s.pText->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx) == DD_OK;
}

// More than the interval after `last` (tick counts wrap).
bool Elapsed(DWORD now, DWORD last)
{
    return DWORD(now - last) > DDRAW_MIN_INTERVAL_MS;
}

// Under the lock: the work surface a picture shown alone is converted into, at its own size so
// that it fills the viewport of its size whole (a surface of another size would leave part of the
// viewport with what the grid had drawn there). Null when it cannot be had.
WorkSurface* SingleWorkSurface(int w, int h)
{
    State& s = S();
    for (WorkSurface& work : s.work)
        if (work.width == w && work.height == h)
            return &work;
    if (w <= 0 || h <= 0 || w > s.current.cx || h > s.current.cy)
        return nullptr;
    if (s.own.width != w || s.own.height != h || !s.own.pSurface)
    {
        ReleaseOf(s.own.pSurface);
        s.own.width = s.own.height = 0;
        if (!CreatePlain(w, h, DDSCAPS_SYSTEMMEMORY, &s.own.pSurface))
            return nullptr;
        s.own.width = w;
        s.own.height = h;
    }
    return &s.own;
}

// A tile's picture: packed YUY2 rows, or a decoder's planes converted from as they stand.
struct TileSource
{
    const BYTE* pPacked;
    const QPICTUREPLANES* pPlanes;
    int w;
    int h;
};

// Under the lock: a part of the picture surface to show with the next present.
void MarkChangedLocked(const RECT& part)
{
    State& s = S();
    if (s.bAllChanged)
        return;
    for (const RECT& known : s.changed)
        if (EqualRect(&known, &part))
            return;
    if (s.changed.size() >= kMaxChangedParts)
        s.bAllChanged = true;
    else
        s.changed.push_back(part);
}

// The first screen column (or row) at or after `at` whose source pixel, in the stretch of
// [from, from + length) to [to, to + toLength), lies at or after source pixel `edge`.
LONG ScreenEdge(LONG edge, LONG from, LONG length, LONG to, LONG toLength)
{
    const long long num = (long long)(edge - from) * toLength;
    return to + LONG((num + length - 1) / length);
}

// The screen rectangle showing the surface part when the source rectangle is shown on `scr`.
RECT ScreenUnder(const RECT& part, const RECT& src, const RECT& scr)
{
    const LONG sw = src.right - src.left, sh = src.bottom - src.top;
    const LONG dw = scr.right - scr.left, dh = scr.bottom - scr.top;
    return RECT{ScreenEdge(part.left, src.left, sw, scr.left, dw),
                ScreenEdge(part.top, src.top, sh, scr.top, dh),
                ScreenEdge(part.right, src.left, sw, scr.left, dw),
                ScreenEdge(part.bottom, src.top, sh, scr.top, dh)};
}

// Under the lock: the screen rectangle showing the surface part under the present's mapping.
RECT ScreenOf(const RECT& part)
{
    return ScreenUnder(part, S().source, S().screen);
}

// The same on the screen surfaces, which hold the screen rectangle `scr` from their corner.
RECT ScreenSurfacePart(const RECT& part, const RECT& src, const RECT& scr)
{
    RECT r = ScreenUnder(part, src, scr);
    OffsetRect(&r, -scr.left, -scr.top);
    return r;
}

// Copies each cell of the area from one surface to the other, at the rectangles `fromRect` and
// `toRect` give it: cell by cell, so each cell's edges fall where a picture drawn at the target's
// scale puts them (one stretch of the whole would move them by a pixel here and there).
template <class FromRect, class ToRect>
void CopyCells(IDirectDrawSurface* pTo, IDirectDrawSurface* pFrom, const RECT& area,
               FromRect fromRect, ToRect toRect)
{
    for (LONG y = area.top; y < area.bottom; y += kCellHeight)
        for (LONG x = area.left; x < area.right; x += kCellWidth)
        {
            const RECT cell{x, y, std::min<LONG>(x + kCellWidth, area.right),
                            std::min<LONG>(y + kCellHeight, area.bottom)};
            RECT to = toRect(cell), from = fromRect(cell);
            if (!IsRectEmpty(&to) && !IsRectEmpty(&from))
                pTo->Blt(&to, pFrom, &from, DDBLT_WAIT, nullptr);
        }
}

// A present's copies never wait: the text surface is held by a text pass and the screen by a
// paint only for a moment, and the delivering thread goes on with its tiles meanwhile; what it
// could not show stays changed for the next present.
constexpr DWORD kTextOverFlags = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_DONOTWAIT;

// Under the lock: the present's mapping puts the whole area, from the surface's corner, onto a
// screen rectangle within the screen's size, as the grid is shown.
bool WholeAreaMappedLocked()
{
    const State& s = S();
    const SIZE primary = DDrawGetScreenSize();
    const LONG w = s.screen.right - s.screen.left, h = s.screen.bottom - s.screen.top;
    return s.bOffscreen && s.source.left == 0 && s.source.top == 0 && s.source.right > 0 &&
           s.source.bottom > 0 && s.source.right <= s.current.cx &&
           s.source.bottom <= s.current.cy && w > 0 && h > 0 && w <= primary.cx && h <= primary.cy;
}

bool HasSize(IDirectDrawSurface* p, LONG w, LONG h)
{
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    return p && p->GetSurfaceDesc(&desc) == DD_OK && LONG(desc.dwWidth) == w &&
           LONG(desc.dwHeight) == h;
}

// Under the lock: a picture and a keyed text surface of w x h, both or neither. In system
// memory: they stand for the card's own scaling, not for memory the probe measured.
bool MakeScreenSurfaces(LONG w, LONG h, SurfacePtr* pPicture, SurfacePtr* pText)
{
    IDirectDrawSurface* picture = nullptr;
    IDirectDrawSurface* text = nullptr;
    const bool made = CreatePlain(w, h, DDSCAPS_SYSTEMMEMORY, &picture) &&
                      CreatePlain(w, h, DDSCAPS_SYSTEMMEMORY, &text);
    pPicture->reset(picture);
    pText->reset(text);
    DDCOLORKEY key{DDRAW_TEXT_KEY, DDRAW_TEXT_KEY};
    return made && (*pText)->SetColorKey(DDCKEY_SRCBLT, &key) == DD_OK;
}

// Under the lock: the grid's pictures go back onto the picture surface (scaled to their cells),
// which a present of another mapping or a picture shown alone takes from.
void LeaveScreenLocked()
{
    State& s = S();
    if (!s.bScreenHolds)
        return;
    s.bScreenHolds = false;
    s.bAllChanged = true;
    if (!s.pPicture || !s.pScreen)
        return;
    const RECT src = s.screenMapSource, scr = s.screenMapScreen;
    CopyCells(
        s.pPicture, s.pScreen.get(), src,
        [&](const RECT& cell) { return ScreenSurfacePart(cell, src, scr); },
        [](const RECT& cell) { return cell; });
}

// Under the lock: the screen surfaces made anew at w x h for the present mapping, the pictures
// they held (the same area) rescaled into them.
bool ResizeScreenLocked(LONG w, LONG h)
{
    State& s = S();
    SurfacePtr picture, text;
    if (!MakeScreenSurfaces(w, h, &picture, &text))
        return false;
    if (s.bScreenHolds)
        CopyCells(
            picture.get(), s.pScreen.get(), s.source,
            [&](const RECT& cell)
            { return ScreenSurfacePart(cell, s.screenMapSource, s.screenMapScreen); },
            [&](const RECT& cell) { return ScreenSurfacePart(cell, s.source, s.screen); });
    s.pScreen = std::move(picture);
    s.pScreenText = std::move(text);
    return true;
}

// Under the lock: the screen surfaces at the size of the mapping's screen rectangle, holding
// what was shown: rescaled when only the screen rectangle changed, else taken from the picture
// surface. False when they cannot be had (the picture surface holds the grid then).
bool EnterScreenLocked()
{
    State& s = S();
    if (s.bScreenHolds && EqualRect(&s.screen, &s.screenMapScreen) &&
        EqualRect(&s.source, &s.screenMapSource))
        return true;
    // Another area lays the cells out anew: the pictures are placed from the surface.
    if (!EqualRect(&s.source, &s.screenMapSource))
        LeaveScreenLocked();
    const LONG w = s.screen.right - s.screen.left, h = s.screen.bottom - s.screen.top;
    if (!HasSize(s.pScreen.get(), w, h) && !ResizeScreenLocked(w, h))
    {
        LeaveScreenLocked();
        return false;
    }
    if (!s.bScreenHolds)
        CopyCells(
            s.pScreen.get(), s.pPicture, s.source, [](const RECT& cell) { return cell; },
            [&](const RECT& cell) { return ScreenSurfacePart(cell, s.source, s.screen); });
    s.bScreenHolds = true;
    s.screenMapScreen = s.screen;
    s.screenMapSource = s.source;
    // The texts are stretched anew and the screen shown whole.
    s.bAllChanged = true;
    return true;
}

// Where a tile's picture is converted to: a rectangle of a surface, whose size it is given.
struct TileTarget
{
    IDirectDrawSurface* pSurface;
    RECT rect;
};

// Under the lock: the cell's screen rectangle on the screen surface when the grid is shown at
// the screen's scale (an empty one for a cell outside the area, which is not shown), else the
// cell on the picture surface.
TileTarget TileTargetLocked(const RECT& cell, bool single)
{
    State& s = S();
    if (single || !WholeAreaMappedLocked() || !EnterScreenLocked())
    {
        LeaveScreenLocked();
        return TileTarget{s.pPicture, cell};
    }
    RECT inside{};
    if (!IntersectRect(&inside, &cell, &s.source) || !EqualRect(&inside, &cell))
        return TileTarget{s.pScreen.get(), RECT{}};
    return TileTarget{s.pScreen.get(), ScreenSurfacePart(cell, s.source, s.screen)};
}

// Under the lock: the picture converted into the target's rectangle (the surface locked without
// waiting: a busy surface drops the picture). DDERR_SURFACEBUSY, DDERR_GENERIC when the scaler
// failed, or DD_OK.
HRESULT ConvertTileLocked(const TileSource& src, const TileTarget& target)
{
    const int w = target.rect.right - target.rect.left, h = target.rect.bottom - target.rect.top;
    if (w <= 0 || h <= 0)
        return DD_OK;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    if (target.pSurface->Lock(nullptr, &desc, DDLOCK_DONOTWAIT, nullptr) != DD_OK)
        return DDERR_SURFACEBUSY;
    BYTE* pTile = static_cast<BYTE*>(desc.lpSurface) + size_t(target.rect.top) * desc.lPitch +
                  size_t(target.rect.left) * kPixelBytes;
    CFrameScaler& scaler = S().scaler;
    const BOOL scaled =
        src.pPlanes ? scaler.ScalePlanes(*src.pPlanes, src.w, src.h, pTile, desc.lPitch, w, h)
                    : scaler.Scale(src.pPacked, src.w, src.h, pTile, desc.lPitch, w, h);
    target.pSurface->Unlock(nullptr);
    return scaled ? DD_OK : DDERR_GENERIC;
}

// Under the lock: the channel's draws and the layouts, as DDrawTileStamp gives them.
DWORD64 TileStampLocked(int i)
{
    return DWORD64(S().layouts) << 32 | S().draws[i];
}

// `always`: drawn even within the interval of the channel's last picture. `pStamp`: only if the
// channel was not drawn and the layout did not change since the stamp was taken (FALSE then).
BOOL DDrawScaleTile(const TileSource& src, int i, bool single, bool always = false,
                    const DWORD64* pStamp = nullptr)
{
    State& s = S();
    if (!s.bOffscreen)
        return FALSE;
    const DWORD now = DDrawTickCount();
    // Checked before the lock, so a frame within the interval costs no lock.
    if (!always && !Elapsed(now, s.lastDraw[i]))
        return TRUE;
    CSingleLock lock(&g_csDirectDraw, TRUE);
    if (pStamp && *pStamp != TileStampLocked(i))
        return FALSE;
    ++s.draws[i];
    s.lastDraw[i] = now;
    if (!s.pPicture)
        return FALSE;
    WorkSurface* pWork = single ? SingleWorkSurface(src.w, src.h) : &s.work[1];
    if (!pWork)
        return FALSE;
    if (!pWork->pSurface)
        return FALSE;
    // Converted straight into the tile's rectangle: a work surface and its copy would cost a
    // whole extra pass over the tile.
    const int x = s.origin[i].x, y = s.origin[i].y;
    if (x < 0 || y < 0 || x + pWork->width > s.current.cx || y + pWork->height > s.current.cy)
        return FALSE;
    const RECT cell{x, y, x + pWork->width, y + pWork->height};
    const HRESULT hr = ConvertTileLocked(src, TileTargetLocked(cell, single));
    if (hr == DDERR_SURFACEBUSY)
        return FALSE;
    const BOOL scaled = hr == DD_OK;
    MarkChangedLocked(cell);
    if (!scaled)
    {
        // Shown on the user-interface thread: a message box here would hold the lock.
        const HWND hNotice = s.hNotice;
        if (hNotice && !s.bSwsErrorPosted.exchange(true))
            PostMessage(hNotice, WM_DDRAW_SWS_ERROR, 0, 0);
        return FALSE;
    }
    return TRUE;
}

BOOL DDrawPresentOverlay()
{
    State& s = S();
    if (!s.pDD || !s.pPrimary || !s.pPicture)
        return FALSE;
    DDCAPS caps{};
    caps.dwSize = sizeof(caps);
    if (s.pDD->GetCaps(&caps, nullptr) != DD_OK)
        return FALSE;
    DWORD flags = DDOVER_SHOW;
    DDOVERLAYFX fx{};
    fx.dwSize = sizeof(fx);
    if (caps.dwCKeyCaps & DDCKEYCAPS_DESTOVERLAY)
    {
        flags |= DDOVER_KEYDESTOVERRIDE;
        fx.dckDestColorkey = {DDRAW_OVERLAY_KEY, DDRAW_OVERLAY_KEY};
    }
    return s.pPicture->UpdateOverlay(&s.source, s.pPrimary, &s.screen, flags, &fx) == DD_OK;
}

// Under the lock: the end of a whole present; a busy surface leaves it owed.
HRESULT WholeShownLocked(HRESULT hr)
{
    State& s = S();
    if (hr == DDERR_SURFACEBUSY)
    {
        s.bAllChanged = true;
        return hr;
    }
    s.changed.clear();
    s.presentedScreen = s.screen;
    s.presentedSource = s.source;
    return hr;
}

// Under the lock: the texts over the whole source rectangle, and it to the screen.
HRESULT BlitOffscreenWhole()
{
    State& s = S();
    HRESULT hr = s.pPicture->BltFast(0, 0, s.pText, &s.source, kTextOverFlags);
    if (hr == DD_OK)
        hr = s.pPrimary->Blt(&s.screen, s.pPicture, &s.source, DDBLT_DONOTWAIT, nullptr);
    return WholeShownLocked(hr);
}

// Under the lock: the texts over one changed part of the pictures, and it to the screen.
HRESULT BlitOffscreenPart(RECT part)
{
    State& s = S();
    if (!IntersectRect(&part, &part, &s.source))
        return DD_OK;
    RECT textPart = part;
    const HRESULT hr =
        s.pPicture->BltFast(DWORD(part.left), DWORD(part.top), s.pText, &textPart, kTextOverFlags);
    if (hr != DD_OK)
        return hr;
    return DDrawBltClipped(s.pPrimary, &s.screen, s.pPicture, &s.source, ScreenOf(part),
                           DDBLT_DONOTWAIT);
}

// Under the lock: the texts stretched anew to the screen's scale and laid over the grid's
// pictures there, and all of it to the screen unscaled.
HRESULT BlitScreenWhole()
{
    State& s = S();
    RECT area = s.source;
    HRESULT hr = s.pScreenText->Blt(nullptr, s.pText, &area, DDBLT_DONOTWAIT, nullptr);
    if (hr == DD_OK)
        hr = s.pScreen->BltFast(0, 0, s.pScreenText.get(), nullptr, kTextOverFlags);
    if (hr == DD_OK)
        hr = s.pPrimary->Blt(&s.screen, s.pScreen.get(), nullptr, DDBLT_DONOTWAIT, nullptr);
    return WholeShownLocked(hr);
}

// Under the lock: the same for the screen rectangle of one changed part.
HRESULT BlitScreenPart(RECT part)
{
    State& s = S();
    if (!IntersectRect(&part, &part, &s.source))
        return DD_OK;
    const RECT shown = ScreenOf(part);
    RECT local = shown;
    OffsetRect(&local, -s.screen.left, -s.screen.top);
    const HRESULT hr = s.pScreen->BltFast(DWORD(local.left), DWORD(local.top), s.pScreenText.get(),
                                          &local, kTextOverFlags);
    if (hr != DD_OK)
        return hr;
    return DDrawBltClipped(s.pPrimary, &s.screen, s.pScreen.get(), nullptr, shown, DDBLT_DONOTWAIT);
}

// Under the lock: each changed part shown by `blitPart`; the parts a busy surface held back stay
// changed.
HRESULT BlitChangedParts(HRESULT (*blitPart)(RECT))
{
    State& s = S();
    HRESULT result = DD_OK;
    for (size_t done = 0; done < s.changed.size(); ++done)
    {
        const HRESULT hr = blitPart(s.changed[done]);
        if (hr == DDERR_SURFACEBUSY)
        {
            s.changed.erase(s.changed.begin(), s.changed.begin() + long(done));
            return hr;
        }
        if (hr != DD_OK)
            result = hr;
    }
    s.changed.clear();
    return result;
}

// Under the lock: the texts over the pictures, and the source rectangle to the screen; only the
// parts changed since the last present when it mapped the same rectangles (a grid of 36 tiles
// changes a part of them between two presents). DDERR_SURFACEBUSY: held elsewhere, still owed.
HRESULT BlitOffscreen()
{
    State& s = S();
    if (!s.pDD || !s.pPrimary || !s.pPicture)
        return DDERR_INVALIDOBJECT;
    // A grid held at the screen's scale follows a new screen rectangle of the whole area, and
    // goes back to the picture surface for any other mapping.
    if (s.bScreenHolds && (!WholeAreaMappedLocked() || !EnterScreenLocked()))
        LeaveScreenLocked();
    const bool sameMapping = EqualRect(&s.screen, &s.presentedScreen) &&
                             EqualRect(&s.source, &s.presentedSource) && s.source.left == 0 &&
                             s.source.top == 0 && s.source.right > 0 && s.source.bottom > 0 &&
                             s.screen.right > s.screen.left && s.screen.bottom > s.screen.top;
    if (s.bAllChanged.exchange(false) || !sameMapping)
        return s.bScreenHolds ? BlitScreenWhole() : BlitOffscreenWhole();
    return BlitChangedParts(s.bScreenHolds ? &BlitScreenPart : &BlitOffscreenPart);
}

// Under the lock: a present is owed; the notice window is told once until it answers.
void OwePresentLocked()
{
    State& s = S();
    s.bPresentOwed = true;
    if (s.bOwedPosted)
        return;
    s.nPresentsTold = s.nPresents;
    const HWND hNotice = s.hNotice;
    if (hNotice && !s.bOwedPosted.exchange(true) &&
        !PostMessage(hNotice, WM_DDRAW_PRESENT_OWED, 0, 0))
        s.bOwedPosted = false;
}

// Under the lock: the off-screen present, counted for the interval.
BOOL PresentNowLocked(DWORD now)
{
    State& s = S();
    s.lastPresent = now;
    s.bPresentOwed = false;
    ++s.nPresents;
    const HRESULT hr = BlitOffscreen();
    if (hr == DDERR_SURFACEBUSY)
    {
        OwePresentLocked();
        return TRUE;
    }
    return hr == DD_OK;
}

BOOL DDrawPresentOffscreen()
{
    State& s = S();
    const DWORD now = DDrawTickCount();
    if (!Elapsed(now, s.lastPresent))
    {
        // Held back, not dropped: the newest picture is presented once the interval is over.
        OwePresentLocked();
        return TRUE;
    }
    return PresentNowLocked(now);
}

BOOL PresentLocked()
{
    if (S().bOverlay)
        return DDrawPresentOverlay();
    if (S().bOffscreen)
        return DDrawPresentOffscreen();
    return FALSE;
}

// Writes YUY2 black over w x h pixels from (x, y) of the overlay, cut at its edges.
BOOL FillOverlayBlack(int x, int y, int w, int h)
{
    State& s = S();
    CSingleLock lock(&g_csDirectDraw, TRUE);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    if (!s.pPicture || s.pPicture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK)
        return FALSE;
    const int pairs = std::min(w, int(desc.dwWidth) - x) / 2;
    const int rows = std::min(h, int(desc.dwHeight) - y);
    const LONG pitch = desc.lPitch & ~3;
    for (int r = 0; r < rows && x >= 0 && y >= 0; ++r)
    {
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(desc.lpSurface) +
                                             size_t(y + r) * pitch + size_t(x) * 2);
        std::fill(row, row + std::max(pairs, 0), kYuy2Black);
    }
    s.pPicture->Unlock(nullptr);
    return TRUE;
}

bool ValidChannel(int i)
{
    return i >= 0 && i < DDRAW_CHANNELS;
}
} // namespace

void DDrawResetState()
{
    State& s = S();
    s.bOverlay = false;
    s.bOffscreen = false;
    s.screen = RECT{};
    s.source = RECT{};
    s.current = SIZE{0, 0};
    for (int i = 0; i < DDRAW_CHANNELS; ++i)
    {
        s.origin[i] = POINT{0, 0};
        s.lastDraw[i] = 0;
    }
    ++s.layouts;
    // A present of surfaces closed before does not hold back the first of these.
    s.lastPresent = 0;
    s.bPresentOwed = false;
    s.bOwedPosted = false;
    s.bSwsErrorPosted = false;
    s.changed.clear();
    s.bAllChanged = true;
    s.bScreenHolds = false;
    s.screenMapScreen = RECT{};
    s.screenMapSource = RECT{};
    s.bUpScaling = true;
    s.scaler.Reset();
}

int DDrawProbeMaxSurface()
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    State& s = S();
    if (s.pDD)
        return DDRAW_PROBE_RENDERER_OPEN;
    s.largest = SIZE{0, 0};
    if (!OpenDirectDraw())
        return DDRAW_PROBE_NO_DIRECTDRAW;
    if (DDrawOverlayAllowed())
    {
        for (int n = kProbeMaxStep; n >= 1; --n)
        {
            if (DDrawCreateOverlay(n * kCellWidth, n * kCellHeight))
            {
                s.largest = SIZE{n * kCellWidth, n * kCellHeight};
                ReleaseOf(s.pPicture);
                CloseDirectDraw();
                return DDRAW_PROBE_OK;
            }
        }
    }
    for (int n = kProbeMaxStep; n >= 1; --n)
    {
        if (DDrawCreateOffscreen(n * kCellWidth, n * kCellHeight))
        {
            s.largest = SIZE{n * kCellWidth, n * kCellHeight};
            ReleaseOffscreen();
            CloseDirectDraw();
            return DDRAW_PROBE_OK;
        }
    }
    CloseDirectDraw();
    return DDRAW_PROBE_NO_SURFACE;
}

BOOL DDrawOpenSurfaces()
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    State& s = S();
    DDrawResetState();
    if (!s.pDD && !OpenDirectDraw())
        return FALSE;
    if (DDrawOverlayAllowed())
    {
        for (int n = kOpenMaxStep; n >= 1; --n)
        {
            s.current = SIZE{n * kCellWidth, n * kCellHeight};
            if (DDrawCreateOverlay(s.current.cx, s.current.cy))
            {
                s.bOverlay = true;
                return TRUE;
            }
        }
    }
    for (int n = kOpenMaxStep; n >= 1; --n)
    {
        s.current = SIZE{n * kCellWidth, n * kCellHeight};
        if (DDrawCreateOffscreen(s.current.cx, s.current.cy))
        {
            s.bOffscreen = true;
            break;
        }
    }
    return s.bOffscreen;
}

BOOL DDrawCloseSurfaces()
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    State& s = S();
    if (s.bOverlay && s.pPicture)
    {
        s.pPicture->UpdateOverlay(nullptr, s.pPrimary, nullptr, DDOVER_HIDE, nullptr);
        ReleaseOf(s.pPicture);
    }
    if (s.bOffscreen)
        ReleaseOffscreen();
    s.bOverlay = false;
    s.bOffscreen = false;
    ++s.layouts;
    CloseDirectDraw();
    return TRUE;
}

BOOL DDrawCanFitTiles(int c, int w, int h)
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    const SIZE largest = S().largest;
    if (largest.cx <= 0 || largest.cy <= 0)
        return FALSE;
    if (w > kFitHalveAbove)
        w /= 2;
    const int f = c <= 4 ? 2 : c <= 9 ? 3 : c <= 16 ? 4 : 6;
    return w * f <= largest.cx && h * f <= largest.cy;
}

void DDrawSetTileOrigin(int nChannel, int x, int y)
{
    if (!ValidChannel(nChannel))
        return;
    CSingleLock lock(&g_csDirectDraw, TRUE);
    State& s = S();
    if (s.origin[nChannel].x != x || s.origin[nChannel].y != y)
        ++s.layouts;
    s.origin[nChannel] = POINT{x, y};
}

BOOL DDrawSetViewport(int l, int t, int r, int b, int W, int H, int, int, BYTE bUpScaling,
                      BYTE bFullWidth)
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    State& s = S();
    SIZE next{0, 0};
    if (W <= kNormalWidth && H <= kNormalHeight)
    {
        if (s.current.cx > kNormalWidth && s.current.cy > kNormalHeight)
            next = SIZE{kNormalWidth, kNormalHeight};
    }
    else if (s.current.cx <= kNormalWidth && s.current.cy <= kNormalHeight)
        next = SIZE{kLargeWidth, kLargeHeight};
    if (next.cx > 0 && s.pDD)
    {
        if (s.bOverlay)
        {
            ReleaseOf(s.pPicture);
            s.bOverlay = DDrawCreateOverlay(next.cx, next.cy);
        }
        else if (s.bOffscreen)
        {
            ReleaseOffscreen();
            s.bOffscreen = DDrawCreateOffscreen(next.cx, next.cy);
            FillText(DDRAW_TEXT_KEY);
        }
        s.current = next;
    }
    // A new layout: the texts and logos of the one before would otherwise be laid into the new
    // layout's pictures by every present until the next text pass.
    if (s.bOffscreen)
        FillText(DDRAW_TEXT_KEY);
    ++s.layouts;
    s.screen = RECT{l, t, r, b};
    s.source = RECT{0, 0, W, H};
    s.bUpScaling = bUpScaling != 0;
    s.bFullWidth = bFullWidth != 0;
    return TRUE;
}

BOOL DDrawPresent(int l, int t, int r, int b, int W, int H)
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    S().screen = RECT{l, t, r, b};
    S().source = RECT{0, 0, W, H};
    return PresentLocked();
}

BOOL DDrawPresentRect(int l, int t, int r, int b, int, int, int sl, int st, int sr, int sb)
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    S().screen = RECT{l, t, r, b};
    S().source = RECT{sl, st, sr, sb};
    return PresentLocked();
}

BOOL DDrawShowTileAlone(const BYTE* p, int i, int w, int h)
{
    State& s = S();
    if (!ValidChannel(i))
        return FALSE;
    CSingleLock lock(&g_csDirectDraw, TRUE);
    const RECT area = s.source;
    if (s.bOverlay)
    {
        if (!p || !DDrawDrawTile(p, i, w, h, TRUE))
            FillOverlayBlack(area.left, area.top, area.right - area.left, area.bottom - area.top);
        return DDrawPresentOverlay();
    }
    if (!s.bOffscreen || !s.pPicture || !s.pText)
        return FALSE;
    LeaveScreenLocked();
    // The grid's texts would stand over the picture until the next text pass.
    FillText(DDRAW_TEXT_KEY);
    if (!p || !DDrawScaleTile(TileSource{p, nullptr, w, h}, i, true, true))
    {
        RECT r = area;
        DDBLTFX fx{};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = 0;
        s.pPicture->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        s.bAllChanged = true;
    }
    return PresentNowLocked(DDrawTickCount());
}

void DDrawOwePresent()
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    if (S().bOffscreen)
        OwePresentLocked();
}

BOOL DDrawPresentOwed()
{
    State& s = S();
    // Cleared first: a present held back from now on tells the window again.
    s.bOwedPosted = false;
    CSingleLock lock(&g_csDirectDraw, TRUE);
    if (!s.bPresentOwed || !s.bOffscreen)
        return FALSE;
    if (s.nPresents != s.nPresentsTold)
    {
        // The delivering thread presented since the window was told: it goes on at its own pace
        // and its next present takes this picture along. One more present here would compose
        // the whole surface twice per interval and hold the delivering thread from its tiles.
        // The window is told again, for the case that no picture follows.
        OwePresentLocked();
        return FALSE;
    }
    // The window waited out the interval: made whatever the test clock says.
    return PresentNowLocked(DDrawTickCount());
}

RECT* DDrawGetSourceRect(RECT* pRect)
{
    // The delivering thread's presents change the source rectangle under the same lock.
    CSingleLock lock(&g_csDirectDraw, TRUE);
    if (pRect)
        *pRect = S().source;
    return pRect;
}

BOOL DDrawGetVideoMemory(DWORD* pdwTotal, DWORD* pdwFree)
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    if (!S().pDD)
        return FALSE;
    DDSCAPS caps{DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM};
    return S().pDD->GetAvailableVidMem(&caps, pdwTotal, pdwFree) == DD_OK;
}

namespace
{
BOOL DrawTile(const BYTE* p, int i, int w, int h, BYTE bSingle, bool always)
{
    State& s = S();
    if (!ValidChannel(i))
        return FALSE;
    if (!s.bOverlay)
    {
        // The surface is looked at under the lock: another thread's layout may be making it
        // anew.
        if (!p)
            return FALSE;
        return DDrawScaleTile(TileSource{p, nullptr, w, h}, i, bSingle != 0, always);
    }
    CSingleLock lock(&g_csDirectDraw, TRUE);
    if (!s.pPicture)
        return FALSE;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    if (s.pPicture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK)
        return FALSE;
    if (p)
    {
        const OVERLAYTARGET target{static_cast<BYTE*>(desc.lpSurface), desc.lPitch,
                                   int(desc.dwWidth), int(desc.dwHeight)};
        DDrawCopyOverlay(target, s.origin[i].x, s.origin[i].y,
                         DDrawChooseOverlayCopy(s.bUpScaling, s.bFullWidth, w), p, w, h);
    }
    s.pPicture->Unlock(nullptr);
    return TRUE;
}

// A picture's planes into the channel's tile whatever its interval (off-screen only); with a
// stamp, only while it holds.
BOOL DrawTilePlanes(const QPICTUREPLANES& planes, int i, int w, int h, BYTE bSingle,
                    const DWORD64* pStamp)
{
    if (!ValidChannel(i) || S().bOverlay)
        return FALSE;
    return DDrawScaleTile(TileSource{nullptr, &planes, w, h}, i, bSingle != 0, true, pStamp);
}
} // namespace

BOOL DDrawDrawTile(const BYTE* p, int i, int w, int h, BYTE bSingle)
{
    return DrawTile(p, i, w, h, bSingle, false);
}

BOOL DDrawDrawTileNow(const BYTE* p, int i, int w, int h, BYTE bSingle)
{
    return DrawTile(p, i, w, h, bSingle, true);
}

BOOL DDrawDrawTilePlanesNow(const QPICTUREPLANES& planes, int i, int w, int h, BYTE bSingle)
{
    return DrawTilePlanes(planes, i, w, h, bSingle, nullptr);
}

DWORD64 DDrawTileStamp(int nChannel)
{
    if (!ValidChannel(nChannel))
        return 0;
    CSingleLock lock(&g_csDirectDraw, TRUE);
    return TileStampLocked(nChannel);
}

BOOL DDrawDrawTilePlanesSince(const QPICTUREPLANES& planes, int i, int w, int h, BYTE bSingle,
                              DWORD64 stamp)
{
    return DrawTilePlanes(planes, i, w, h, bSingle, &stamp);
}

BOOL DDrawClearTile(int i, int w, int h)
{
    State& s = S();
    if (!ValidChannel(i) || w <= 0 || h <= 0)
        return FALSE;
    CSingleLock lock(&g_csDirectDraw, TRUE);
    if (s.bOverlay)
        return FillOverlayBlack(s.origin[i].x, s.origin[i].y, w, h);
    if (!s.bOffscreen || !s.pText)
        return FALSE;
    RECT r{s.origin[i].x, s.origin[i].y, s.origin[i].x + w, s.origin[i].y + h};
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0;
    s.bAllChanged = true; // the texts lie over the pictures: a rare change, presented whole
    return s.pText->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx) == DD_OK;
}

BOOL DDrawClearTileSize(int nChannel, const SIZE* pSize)
{
    return pSize ? DDrawClearTile(nChannel, pSize->cx, pSize->cy) : FALSE;
}

BOOL DDrawClearAll()
{
    State& s = S();
    CSingleLock lock(&g_csDirectDraw, TRUE);
    if (s.bOverlay)
        return FillOverlayBlack(0, 0, INT_MAX, INT_MAX);
    return FillText(0);
}

BOOL DDrawIsOverlay()
{
    return S().bOverlay;
}

BOOL DDrawGetOsdDC(HDC* phDC)
{
    // Under the lock: a delivering thread's layout may be making the surfaces anew.
    CSingleLock lock(&g_csDirectDraw, TRUE);
    State& s = S();
    if (!phDC || !s.bOffscreen || !s.pText || s.pOsdText)
        return FALSE;
    if (!FillText(DDRAW_TEXT_KEY) || s.pText->GetDC(phDC) != DD_OK)
        return FALSE;
    s.pOsdText = s.pText;
    s.hOsd = *phDC;
    s.bOsdLeft = false;
    return TRUE;
}

void DDrawReleaseOsdDC(HDC hDC)
{
    bool released = false;
    {
        CSingleLock lock(&g_csDirectDraw, TRUE);
        State& s = S();
        IDirectDrawSurface* pSurface = s.pOsdText;
        if (!pSurface || hDC != s.hOsd)
            return;
        for (int i = 0; i < kReleaseDcAttempts && !released; ++i)
            released = pSurface->ReleaseDC(hDC) == DD_OK;
        s.pOsdText = nullptr;
        s.hOsd = nullptr;
        // A surface made anew meanwhile goes now: its texts are of the layout before. (One
        // whose context could not be given back keeps it, and is not released under it.)
        if (s.bOsdLeft && released)
            pSurface->Release();
        else if (released)
            s.bAllChanged = true;
        s.bOsdLeft = false;
    }
    // Shown with the lock let go: the box waits for the operator.
    if (!released)
        MessageBox(nullptr, "Unable to release DC", nullptr, MB_OK);
}

void DDrawSetNoticeWindow(HWND hWnd)
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    State& s = S();
    s.hNotice = hWnd;
    // A notice posted to the window before went with it, unanswered: the new window is told of
    // a present still owed, or no held present would ever be told again.
    s.bOwedPosted = false;
    if (s.bPresentOwed)
        OwePresentLocked();
}

SIZE DDrawGetSurfaceSize()
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    return S().current;
}

SIZE DDrawGetMaxSurface()
{
    CSingleLock lock(&g_csDirectDraw, TRUE);
    return S().largest;
}

POINT DDrawGetTileOrigin(int nChannel)
{
    return ValidChannel(nChannel) ? S().origin[nChannel] : POINT{0, 0};
}

void DDrawSetTickSource(DWORD (*pTickSource)())
{
    g_tickSource = pTickSource ? pTickSource : &GetTickCount;
}

DWORD DDrawTickCount()
{
    return g_tickSource.load()();
}
