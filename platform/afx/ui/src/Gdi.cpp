// GDI over Qt's raster painter. Handles are pointers to the objects of GdiInternal.h, checked
// against a table of live objects so that a stale or foreign handle fails instead of crashing.
#include "GdiInternal.h"

#include "afx/AfxQt.h"
#include "win/File.h"
#include "win/System.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <unordered_map>

using namespace afxgdi;

// Implements GDI calls by drawing with QPainter, or by writing pixels directly, on a bitmap's
// QImage or another Qt paint device. Create functions register objects in a shared live table, and
// later calls check handles there before casting them. A device context keeps the selected
// objects, colours, origins and clip; drawing calls turn logical coordinates into device ones and
// reuse one lazily opened painter. Code that changes the target or the clip must end that painter
// first. Selection counts keep objects from being deleted while a context holds them, and stock
// objects are never freed.
uint64_t afxgdi::NextGdiSerial()
{
    // Starts at 1, so 0 stays free to mean "no object", as ReadyPainter uses it. Relaxed order is
    // enough because the numbers only have to differ from each other; they publish no other data.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace
{

// Largest side of a bitmap; beyond it creation fails as out of memory would.
constexpr int kMaxSide = 32767;
// Limits the total as well as each side. 16384 x 16384 is exactly 2^28 and passes, while 32767 x
// 32767 is refused although both sides are allowed.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// Guards LiveTable. It is not recursive, so code that holds it must not call TrackObject,
// UntrackObject or LiveType, nor be the first to call StockObjects, which takes it too.
std::mutex g_lock;
std::unordered_map<const void*, DWORD>& LiveTable()
{
    // Never destroyed: handles stay valid (and reachable) through the end of the process.
    static auto* table = new std::unordered_map<const void*, DWORD>;
    return *table;
}

// Counts the handles that left the table: a handle each thread found live stays known as live
// until the next one leaves, which spares the lock and the table on every drawing call.
std::atomic<uint64_t> g_removals{0};

// One slot of a thread's private cache of handle types. It is trusted only while the removal count
// it was filled under is still the current one.
struct KnownHandle
{
    const void* handle = nullptr;
    DWORD type = 0;
    // The value of g_removals when the slot was filled. The removal of any handle, not just this
    // one, makes the slot stale.
    uint64_t removals = 0;
};

// Enters a finished object under its own address, which then serves as the handle. The type is
// copied into the table, so a later check need not read memory that may already be freed.
template <class T> T* TrackObject(T* obj)
{
    std::lock_guard<std::mutex> guard(g_lock);
    LiveTable()[obj] = obj->type;
    return obj;
}

// Must run before the object is deleted. If the memory were freed first, a new object could get
// the same address and this call would then erase the newcomer's entry.
void UntrackObject(const void* h)
{
    std::lock_guard<std::mutex> guard(g_lock);
    LiveTable().erase(h);
    // Raised after the erase and still under the lock, so a thread that sees the new count and
    // goes to the table cannot find the old entry there.
    g_removals.fetch_add(1, std::memory_order_release);
}

// The type of a live handle, 0 for any other.
DWORD LiveType(const void* h)
{
    // One slot per hash value; a handle that lands on a taken slot simply replaces it on the next
    // table lookup.
    thread_local KnownHandle known[64];
    const auto bits = reinterpret_cast<uintptr_t>(h);
    // The lowest four bits are dropped because heap addresses are aligned and they hardly vary.
    // For the address 0x1230 the index is (0x123 ^ 0x4) & 63 = 0x27, slot 39.
    KnownHandle& k = known[((bits >> 4) ^ (bits >> 10)) & 63];
    // Read before the table is searched. A removal that slips in between leaves the slot marked
    // with an older count, which costs one more lookup; reading the count afterwards could mark a
    // dead handle as current.
    const uint64_t removals = g_removals.load(std::memory_order_acquire);
    if (k.handle == h && k.removals == removals)
        return k.type;
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = LiveTable().find(h);
    // A miss is not cached: adding an object does not change g_removals, so a remembered miss
    // would hide a new object created later at the same address.
    if (it == LiveTable().end())
        return 0;
    k = {h, it->second, removals};
    return it->second;
}

// Resolves handles of everything except device contexts. Null, unknown and deleted handles give
// null without the pointer being followed.
GdiObj* LookupObject(const void* h)
{
    if (!h)
        return nullptr;
    const DWORD type = LiveType(h);
    // A GdiDC shares the table but is not handled as a GdiObj, so casting one here would read the
    // wrong fields.
    if (type == 0 || type == OBJ_DC)
        return nullptr;
    // The table holds the address of the derived object, so this cast relies on the GdiObj part
    // lying at its very start.
    return static_cast<GdiObj*>(const_cast<void*>(h));
}

// The type tag is compared before the downcast, so a pen handle passed where a brush is wanted
// gives null instead of a misread object.
template <class T> T* LookupObjectAs(const void* h, DWORD type)
{
    GdiObj* obj = LookupObject(h);
    return obj && obj->type == type ? static_cast<T*>(obj) : nullptr;
}

GdiDC* LookupDc(HDC h)
{
    if (!h || LiveType(h) != OBJ_DC)
        return nullptr;
    return reinterpret_cast<GdiDC*>(h);
}

// Rejects zero and negative sizes too. The product is taken in 64 bits, since two sides that pass
// the first tests are multiplied before the total is limited.
bool ValidSize(int w, int h)
{
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && qint64(w) * h <= kMaxPixels;
}

QColor ToQColor(COLORREF c)
{
    return AfxQColor(c);
}

// Swaps the byte order: a COLORREF keeps red in its low byte, a QRgb keeps blue there. RGB(255, 0,
// 0) is 0x000000FF and becomes 0xFFFF0000, with the alpha byte set to opaque.
QRgb ToQRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// ---- stock objects ----
struct Stock
{
    // Indexed by the numbers GetStockObject takes; a number without an object stays null, which is
    // why the registration loop tests each entry.
    GdiObj* objects[20] = {};
    // One brush for each GetSysColor entry. The count 25 is repeated in BrushOf, DeleteObject,
    // GetSysColor and GetSysColorBrush, and all of them must change together.
    GdiBrush* sysBrushes[25] = {};
    GdiBitmap* defaultBitmap = nullptr; // the 1x1 bitmap of a new memory context
};

// Builds the Qt pen that MakePen stores with the object. A missing pen and PS_NULL both give a pen
// that draws nothing.
QPen ToQPen(const GdiPen* p)
{
    if (!p || p->style == PS_NULL)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(p->color));
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transform. Widths of 1 and less map
    // to it, and MakePen recognises its hairlines by it; a width of 3 stays 3.
    pen.setWidth(p->width <= 1 ? 0 : p->width);
    switch (p->style)
    {
        case PS_DASH:
            pen.setStyle(Qt::DashLine);
            break;
        case PS_DOT:
            pen.setStyle(Qt::DotLine);
            break;
        case PS_DASHDOT:
            pen.setStyle(Qt::DashDotLine);
            break;
        case PS_DASHDOTDOT:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            // Styles without a case of their own are drawn solid.
            pen.setStyle(Qt::SolidLine);
            break;
    }
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// A brush that is neither null nor hatched becomes a solid fill of its colour, whatever its style
// says.
QBrush ToQBrush(const GdiBrush* b)
{
    if (!b || b->style == BS_NULL)
        return QBrush(Qt::NoBrush);
    if (b->style == BS_HATCHED)
    {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                 Qt::FDiagPattern, Qt::BDiagPattern,
                                                 Qt::CrossPattern, Qt::DiagCrossPattern};
        // The table follows the order of the HS_ hatch numbers. The clamp keeps a caller's number
        // inside it: a hatch of 9 is drawn as entry 5, the diagonal cross.
        return QBrush(ToQColor(b->color), hatches[std::clamp(b->hatch, 0, 5)]);
    }
    return QBrush(ToQColor(b->color));
}

GdiBrush* MakeBrush(int style, COLORREF c, int hatch = 0)
{
    auto* b = new GdiBrush;
    b->style = style;
    b->color = c;
    b->hatch = hatch;
    // The Qt brush is built once here and reused by the drawing calls. Code that changed style,
    // colour or hatch later would have to rebuild it.
    b->qbrush = ToQBrush(b);
    return b;
}

GdiPen* MakePen(int style, int width, COLORREF c)
{
    auto* p = new GdiPen;
    p->style = style;
    p->width = width;
    p->color = c;
    p->qpen = ToQPen(p);
    // Marks the pens whose straight lines LineTo may draw as a fill: solid and cosmetic. A dashed
    // pen of width 1 is not one, because its gaps need the line stroker.
    p->hairline = p->qpen.style() == Qt::SolidLine && p->qpen.width() == 0;
    return p;
}

GdiFont* MakeFont(const LOGFONTA& lf)
{
    auto* f = new GdiFont;
    f->lf = lf;
    // The caller's face name may fill the whole array without a terminator; ending it here lets
    // the name be read as a C string.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return f;
}

LOGFONTA LogFont(int height, int weight, const char* face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the last
    // byte stays the terminator.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Builds the shared objects on first use and keeps them for the life of the process. The static
// initialiser runs once even when several threads arrive together, and the others wait for it.
Stock& StockObjects()
{
    static Stock* s = []
    {
        auto* st = new Stock;
        st->objects[WHITE_BRUSH] = MakeBrush(BS_SOLID, RGB(255, 255, 255));
        st->objects[LTGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(192, 192, 192));
        st->objects[GRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(128, 128, 128));
        st->objects[DKGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(64, 64, 64));
        st->objects[BLACK_BRUSH] = MakeBrush(BS_SOLID, RGB(0, 0, 0));
        st->objects[NULL_BRUSH] = MakeBrush(BS_NULL, 0);
        st->objects[WHITE_PEN] = MakePen(PS_SOLID, 1, RGB(255, 255, 255));
        st->objects[BLACK_PEN] = MakePen(PS_SOLID, 1, RGB(0, 0, 0));
        st->objects[NULL_PEN] = MakePen(PS_NULL, 1, 0);
        st->objects[OEM_FIXED_FONT] = MakeFont(LogFont(12, FW_NORMAL, "Courier New"));
        st->objects[ANSI_FIXED_FONT] = MakeFont(LogFont(13, FW_NORMAL, "Courier New"));
        st->objects[ANSI_VAR_FONT] = MakeFont(LogFont(13, FW_NORMAL, "MS Sans Serif"));
        st->objects[SYSTEM_FONT] = MakeFont(LogFont(16, FW_BOLD, "System"));
        st->objects[DEVICE_DEFAULT_FONT] = MakeFont(LogFont(16, FW_BOLD, "System"));
        st->objects[SYSTEM_FIXED_FONT] = MakeFont(LogFont(15, FW_NORMAL, "Courier New"));
        st->objects[DEFAULT_GUI_FONT] = MakeFont(LogFont(-11, FW_NORMAL, "MS Sans Serif"));
        st->objects[DC_BRUSH] = MakeBrush(BS_SOLID, RGB(255, 255, 255));
        st->objects[DC_PEN] = MakePen(PS_SOLID, 1, 0);
        auto* pal = new GdiPalette;
        // The 20 static colours of the default palette.
        static const BYTE rgb[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        for (auto& c : rgb)
            pal->entries.push_back({c[0], c[1], c[2], 0});
        st->objects[DEFAULT_PALETTE] = pal;
        for (int i = 0; i < 25; ++i)
            st->sysBrushes[i] = MakeBrush(BS_SOLID, GetSysColor(i));
        // One bitmap shared by all new memory contexts. PainterOf refuses to draw on it and
        // SelectObject lets any number of contexts hold it, both because of its stock flag.
        st->defaultBitmap = new GdiBitmap;
        st->defaultBitmap->image = QImage(1, 1, QImage::Format_RGB32);
        st->defaultBitmap->image.fill(Qt::black);
        st->defaultBitmap->stock = true;
        // Taken only once the objects exist. They are entered in the table by hand because
        // TrackObject would try to take this same lock again and hang.
        std::lock_guard<std::mutex> guard(g_lock);
        LiveTable()[st->defaultBitmap] = OBJ_BITMAP;
        for (GdiObj* o : st->objects)
            if (o)
            {
                // The flag makes DeleteObject report success without freeing the object, and keeps
                // it out of AfxGdiObjectCount.
                o->stock = true;
                LiveTable()[o] = o->type;
            }
        for (GdiBrush* b : st->sysBrushes)
        {
            b->stock = true;
            LiveTable()[b] = b->type;
        }
        return st;
    }();
    return *s;
}

// ---- drawing helpers ----
QImage* TargetImage(GdiDC* dc)
{
    // A selected bitmap takes precedence over the device. The result is null when the target is
    // not an image, as with a printer; callers then have to go through the painter, since there
    // are no pixels to read or write.
    if (dc->s.bitmap)
        return &dc->s.bitmap->image;
    if (dc->device && dc->device->devType() == QInternal::Image)
        return static_cast<QImage*>(dc->device);
    return nullptr;
}

// Differs from TargetImage in that it also returns devices that are not images. It is null when
// the context has neither a bitmap nor a device.
QPaintDevice* TargetDevice(GdiDC* dc)
{
    if (dc->s.bitmap)
        return &dc->s.bitmap->image;
    return dc->device;
}

// QPainter cannot draw on images with a palette or with one bit per pixel, so these formats are
// turned away before a painter is opened on them.
bool Paintable(const QImage& img)
{
    return !img.isNull() && img.format() != QImage::Format_Indexed8 &&
           img.format() != QImage::Format_Mono && img.format() != QImage::Format_MonoLSB;
}

// Closes the painter so that the target can be read, replaced or destroyed. Calling it without an
// open painter does no harm.
void EndPainter(GdiDC* dc)
{
    if (dc->painter)
    {
        dc->painter->end();
        dc->painter.reset();
    }
    // A new painter starts with Qt's defaults, so the record of what was set on the old one must
    // go as well; otherwise ReadyPainter would skip setting the pen and brush.
    dc->applied = {};
}

// Opens a painter on first need and keeps it for the following calls, which spares a begin and end
// per shape. Returns null when there is nothing to draw on, and callers report that as failure.
QPainter* PainterOf(GdiDC* dc)
{
    if (dc->painter)
        return dc->painter.get();
    QPaintDevice* dev = TargetDevice(dc);
    if (!dev)
        return nullptr;
    if (dc->s.bitmap && dc->s.bitmap->stock)
        return nullptr; // nothing draws into the shared 1x1 bitmap
    if (QImage* img = TargetImage(dc); img && !Paintable(*img))
        return nullptr;
    auto p = std::make_unique<QPainter>();
    if (!p->begin(dev))
        return nullptr;
    // The clip is set only here, when the painter is opened. A change of clip therefore has to end
    // the painter, as SetClip does.
    if (dc->s.hasClip)
        p->setClipRegion(dc->s.clip);
    p->setRenderHint(QPainter::Antialiasing, false);
    dc->painter = std::move(p);
    dc->applied = {};
    return dc->painter.get();
}

// Skips the call when the mode is already set. This holds only while composition modes are changed
// through here; a direct setCompositionMode must be undone by save and restore, as in DrawTextA.
void SetMode(GdiDC* dc, QPainter* p, QPainter::CompositionMode mode)
{
    if (dc->applied.mode != int(mode))
    {
        p->setCompositionMode(mode);
        dc->applied.mode = int(mode);
    }
}

// Logical to device coordinates, by translation only and never by scaling. With window origin
// (100, 50) and viewport origin (10, 10), the logical point (120, 60) becomes (30, 20).
QPoint ToDevice(GdiDC* dc, int x, int y)
{
    return QPoint(x, y) - dc->s.windowOrg + dc->s.viewportOrg;
}

// Puts the edges in order before translating. Left 20 and right 10 give a rectangle starting at 10
// with width 10; the right and bottom edges themselves stay outside it.
QRect ToDeviceRect(GdiDC* dc, int l, int t, int r, int b)
{
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    QPoint o = ToDevice(dc, l, t);
    return QRect(o.x(), o.y(), r - l, b - t);
}

QRect DeviceBounds(GdiDC* dc)
{
    QPaintDevice* dev = TargetDevice(dc);
    return dev ? QRect(0, 0, dev->width(), dev->height()) : QRect();
}

// Brush handles may also be a system colour index plus one, as window classes give them.
GdiBrush* BrushOf(HBRUSH h)
{
    auto v = reinterpret_cast<uintptr_t>(h);
    // Small numbers cannot be addresses of real objects, so the two kinds of value do not collide.
    // The value 6, for instance, is system colour 5, at sysBrushes[5].
    if (v > 0 && v <= 25)
        return StockObjects().sysBrushes[v - 1];
    return LookupObjectAs<GdiBrush>(h, OBJ_BRUSH);
}

// Only the XOR and NOT pen modes have a raster counterpart here; every other mode paints over the
// destination.
QPainter::CompositionMode Rop2Mode(int rop2)
{
    switch (rop2)
    {
        case R2_XORPEN:
            return QPainter::RasterOp_SourceXorDestination;
        case R2_NOT:
            return QPainter::RasterOp_NotDestination;
        default:
            return QPainter::CompositionMode_SourceOver;
    }
}

// PainterOf plus the context's pen, brush and drawing mode, for the shape calls. Fills and text
// use PainterOf alone because they bring their own colours.
QPainter* ReadyPainter(GdiDC* dc)
{
    QPainter* p = PainterOf(dc);
    if (!p)
        return nullptr;
    SetMode(dc, p, Rop2Mode(dc->s.rop2));
    // Compared by serial and not by address: a new pen can be allocated where a deleted one was,
    // and an address test would then keep the old pen on the painter.
    const uint64_t pen = dc->s.pen ? dc->s.pen->serial : 0;
    if (dc->applied.pen != pen)
    {
        p->setPen(dc->s.pen ? dc->s.pen->qpen : QPen(Qt::NoPen));
        dc->applied.pen = pen;
    }
    const uint64_t brush = dc->s.brush ? dc->s.brush->serial : 0;
    if (dc->applied.brush != brush)
    {
        p->setBrush(dc->s.brush ? dc->s.brush->qbrush : QBrush(Qt::NoBrush));
        dc->applied.brush = brush;
    }
    return p;
}

// A context without a font falls back to the stock system font, so text code need not test for
// null.
GdiFont* FontOf(GdiDC* dc)
{
    return dc->s.font ? dc->s.font : static_cast<GdiFont*>(StockObjects().objects[SYSTEM_FONT]);
}

// One raster operation on whole pixels: bit i of the code is the result for pattern bit
// (i>>2)&1, source bit (i>>1)&1 and destination bit i&1.
inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    // The common codes are answered directly, since this runs once per pixel; the loop below gives
    // the same results for them, only more slowly.
    switch (code)
    {
        case 0xCC:
            return s;
        case 0x88:
            return s & d;
        case 0xEE:
            return s | d;
        case 0x66:
            return s ^ d;
        case 0x33:
            return ~s;
        case 0x55:
            return ~d;
        case 0xF0:
            return p;
        case 0x5A:
            return p ^ d;
        case 0x00:
            return 0;
        case 0xFF:
            return 0xFFFFFFFFu;
        default:
            break;
    }
    // Adds up one term per set bit of the code. For 0x22, bits 1 and 5 are set: both want source 0
    // and destination 1, one with pattern 0 and one with 1, so the sum is ~s & d.
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (code & (1 << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// The source matters if flipping its bit changes the result, so each code bit is compared with the
// one two places higher. 0xCC gives 0x33 ^ 0xCC, which hits the mask; 0x55 gives 0x15 ^ 0x55 =
// 0x40, which the mask 0x33 drops.
bool RopNeedsSource(DWORD rop)
{
    return (((rop >> 2) ^ rop) & 0x330000u) != 0;
}

// The part of the area that lies both on the target and inside the clip, in device coordinates.
// Pixel loops rely on it to stay within the image.
QRegion ClipOf(GdiDC* dc, const QRect& area)
{
    QRegion r(area & DeviceBounds(dc));
    if (dc->s.hasClip)
        r &= dc->s.clip;
    return r;
}

// Fills a device rectangle with an opaque colour within the clip. Images of 32-bit pixels are
// written directly: the raster painter draws at once, so its own drawing and these writes
// keep their order, and a plain fill needs none of its machinery.
void FillSolid(GdiDC* dc, QPainter* p, const QRect& r, COLORREF c)
{
    // The painter stays open here, unlike in BlitImage; only its composition mode is touched, and
    // that only when the fill goes through it.
    QImage* img = TargetImage(dc);
    const bool direct =
        img && (img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32 ||
                img->format() == QImage::Format_ARGB32_Premultiplied);
    if (!direct)
    {
        SetMode(dc, p, QPainter::CompositionMode_SourceOver);
        p->fillRect(r, ToQColor(c));
        return;
    }
    // Half-open bounds in 64 bits: a rectangle far outside cannot overflow.
    struct Span
    {
        // x1 and y1 are the first column and row outside, so a span is empty when x0 >= x1 or y0
        // >= y1. QRect's own right() and bottom() would be one less.
        qint64 x0, y0, x1, y1;
        Span meet(const QRect& k) const
        {
            return {std::max(x0, qint64(k.x())), std::max(y0, qint64(k.y())),
                    std::min(x1, qint64(k.x()) + k.width()),
                    std::min(y1, qint64(k.y()) + k.height())};
        }
    };
    const Span area =
        Span{r.x(), r.y(), qint64(r.x()) + r.width(), qint64(r.y()) + r.height()}.meet(
            QRect(0, 0, img->width(), img->height()));
    if (area.x0 >= area.x1 || area.y0 >= area.y1)
        return;
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    // wmemset stores 32-bit units (wchar_t on Linux) with the C library's vector code.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    // The pixel value has alpha 255, so the same 32 bits are right for all three direct formats,
    // premultiplied or not.
    const auto unit = static_cast<wchar_t>(ToQRgb(c));
    auto fill = [&](const Span& part)
    {
        if (part.x0 >= part.x1)
            return;
        for (qint64 y = part.y0; y < part.y1; ++y)
            std::wmemset(reinterpret_cast<wchar_t*>(bits + y * stride) + part.x0, unit,
                         size_t(part.x1 - part.x0));
    };
    // The painter would clip by itself, but these writes bypass it, so the clip is applied by
    // hand: none, a single rectangle, or each rectangle of a complex region in turn.
    if (!dc->s.hasClip)
        fill(area);
    else if (dc->s.clip.rectCount() == 1)
        fill(area.meet(dc->s.clip.boundingRect()));
    else
        for (const QRect& k : dc->s.clip)
            fill(area.meet(k));
}

// Copies `src` (at srcPos, the size of dst) onto the device rectangle dst with a raster
// operation. Parts of the source outside its image are left out, as the transfer clips.
bool BlitImage(GdiDC* dc, QRect dst, const QImage* src, QPoint srcPos, DWORD rop)
{
    // An empty rectangle counts as success, as does a source that lies wholly outside its image:
    // there is nothing to copy.
    if (dst.isEmpty())
        return TRUE;
    if (src)
    {
        QRect srcRect(srcPos, dst.size());
        QRect visible = srcRect & src->rect();
        if (visible.isEmpty())
            return TRUE;
        // The destination shrinks together with the source. With srcPos (-3, 0) and an 8 x 8
        // destination at (10, 10), only source columns 0 to 4 exist, so dst becomes 5 wide and
        // starts at x = 13.
        dst = QRect(dst.topLeft() + (visible.topLeft() - srcPos), visible.size());
        srcPos = visible.topLeft();
    }
    // The operation's truth table is the third byte of the code: SRCCOPY, 0x00CC0020, gives 0xCC.
    const uint8_t code = uint8_t(rop >> 16);
    QImage* img = TargetImage(dc);
    // Copies, and all operations on a device that is not an image, go through the painter. The
    // pixel loop below needs a destination it can read back.
    const bool plain = code == 0xCC || (img == nullptr);
    if (plain || (img && !Paintable(*img)))
    {
        if (img && !Paintable(*img))
            return FALSE;
        QPainter* p = PainterOf(dc);
        if (!p)
            return FALSE;
        // Source mode replaces pixels, alpha included, instead of blending them over the old ones.
        SetMode(dc, p, QPainter::CompositionMode_Source);
        // Blackness, whiteness and pattern codes, and calls without a source, become a fill with a
        // single colour: black, white or the brush's colour.
        if (code == 0xF0 || code == 0x00 || code == 0xFF || !src)
        {
            QColor c = code == 0x00   ? QColor(0, 0, 0)
                       : code == 0xFF ? QColor(255, 255, 255)
                                      : ToQColor(dc->s.brush ? dc->s.brush->color : 0);
            p->fillRect(dst, c);
        }
        else if (src == img)
            p->drawImage(dst.topLeft(), src->copy(QRect(srcPos, dst.size())));
        else
            p->drawImage(dst.topLeft(), *src, QRect(srcPos, dst.size()));
        SetMode(dc, p, QPainter::CompositionMode_SourceOver);
        return TRUE;
    }
    // The pixels are changed without the context's painter from here on, and the second painter
    // opened at the end could not begin while another is active on the same image.
    EndPainter(dc);
    // Raster operations work on 32-bit pixels; other targets go through a copy of the area.
    const bool direct =
        img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32;
    // Limits the temporary copy to the part of the destination that is on the image; work
    // therefore starts at area's corner, not at dst's.
    const QRect area = dst & img->rect();
    if (area.isEmpty())
        return TRUE;
    QImage work = direct ? QImage() : img->copy(area).convertToFormat(QImage::Format_RGB32);
    QImage srcPart;
    // Exactly the size of dst, so source pixels are found by subtracting dst's corner.
    if (src)
        srcPart = src->copy(QRect(srcPos, dst.size())).convertToFormat(QImage::Format_RGB32);
    // The pattern is the brush's plain colour; a hatch plays no part in raster operations.
    const uint32_t pat = dc->s.brush ? ToQRgb(dc->s.brush->color) : 0;
    const QRegion clip = ClipOf(dc, dst);
    for (const QRect& r : clip)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
        {
            // The working copy's row pointer is moved back by area.left(), so both cases are
            // indexed with the device x. With area starting at x = 40, d[40] is the copy's first
            // pixel.
            auto* d =
                direct ? reinterpret_cast<uint32_t*>(img->scanLine(y))
                       : reinterpret_cast<uint32_t*>(work.scanLine(y - area.top())) - area.left();
            const uint32_t* s =
                src ? reinterpret_cast<const uint32_t*>(srcPart.constScanLine(y - dst.top()))
                    : nullptr;
            for (int x = r.left(); x <= r.right(); ++x)
            {
                uint32_t sv = s ? s[x - dst.left()] : 0;
                // The alpha byte is forced to opaque because the operation runs over all 32 bits:
                // XOR of two opaque pixels, for example, leaves alpha 0.
                d[x] = Rop3(code, pat, sv, d[x]) | 0xFF000000u;
            }
        }
    }
    if (!direct)
    {
        // Writes the result back in the target's own format. The clip is set again because work
        // also holds untouched pixels from outside it.
        QPainter back(img);
        back.setCompositionMode(QPainter::CompositionMode_Source);
        back.setClipRegion(clip);
        back.drawImage(area.topLeft(), work);
    }
    return TRUE;
}

// A DIB held by the caller, seen as a QImage without copying (bottom-up DIBs are turned).
QImage DibImage(const BITMAPINFO* bmi, const void* bits, UINT usage, GdiDC* dc)
{
    if (!bmi || !bits)
        return QImage();
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    // Only headers of the 40-byte kind or longer, without compression, are read; anything else
    // gives a null image, which callers take as failure.
    if (h.biSize < 40 || h.biCompression != BI_RGB)
        return QImage();
    const int w = h.biWidth;
    // A negative height marks rows stored from the top down; the size itself is its absolute
    // value.
    const int ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (!ValidSize(w, ht))
        return QImage();
    QImage::Format fmt;
    switch (h.biBitCount)
    {
        case 8:
            fmt = QImage::Format_Indexed8;
            break;
        case 16:
            fmt = QImage::Format_RGB555;
            break;
        case 24:
            fmt = QImage::Format_BGR888;
            break;
        case 32:
            fmt = QImage::Format_RGB32;
            break;
        default:
            return QImage();
    }
    // Rows are padded to 4 bytes. Five pixels of 24 bits are 120 bits; (120 + 31) / 32 = 4 units,
    // hence 16 bytes a row.
    const qsizetype stride = ((qsizetype(w) * h.biBitCount + 31) / 32) * 4;
    QImage img(static_cast<const uchar*>(bits), w, ht, stride, fmt);
    if (fmt == QImage::Format_Indexed8)
    {
        // All 256 entries exist, black unless set below, so any pixel byte has a colour even when
        // the DIB brings a shorter table.
        QList<QRgb> table(256, qRgb(0, 0, 0));
        if (usage == DIB_PAL_COLORS)
        {
            // With this usage the table holds 16-bit indexes into the context's palette instead of
            // colours. An index beyond the palette leaves its entry black.
            const auto* idx = reinterpret_cast<const WORD*>(bmi->bmiColors);
            GdiPalette* pal =
                dc && dc->s.palette
                    ? dc->s.palette
                    : static_cast<GdiPalette*>(StockObjects().objects[DEFAULT_PALETTE]);
            for (int i = 0; i < 256; ++i)
            {
                size_t k = idx[i];
                if (k < pal->entries.size())
                {
                    const auto& e = pal->entries[k];
                    table[i] = qRgb(e.peRed, e.peGreen, e.peBlue);
                }
            }
        }
        else
        {
            // A count of 0 means the full table, and larger counts are cut to the 256 colours that
            // an 8-bit pixel can name.
            int n = h.biClrUsed && h.biClrUsed < 256 ? int(h.biClrUsed) : 256;
            for (int i = 0; i < n; ++i)
            {
                const RGBQUAD& q = bmi->bmiColors[i];
                table[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
            }
        }
        img.setColorTable(table);
    }
    // The two cases differ in ownership: turning makes a new image with its own pixels, while a
    // top-down DIB is returned as a view that must not outlive the caller's bits.
    if (h.biHeight > 0)
        return img.mirrored(false, true);
    return img;
}

// Moves one selection from the old object to the new. The count is what DeleteObject and
// SelectObject test, so a slot must not be assigned directly without adjusting it. Selecting the
// object already there leaves its count as it was.
void SelectInto(GdiObj*& slot, GdiObj* obj)
{
    if (slot)
        --slot->selected;
    slot = obj;
    if (obj)
        ++obj->selected;
}

template <class T> void SelectIntoTyped(T*& slot, T* obj)
{
    // A reference to a T* cannot bind to a GdiObj*&, so the pointer passes through a local of the
    // base type and is cast back.
    GdiObj* s = slot;
    SelectInto(s, obj);
    slot = static_cast<T*>(s);
}

int RegionType(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

// ======================= objects =======================

HPEN CreatePen(int style, int width, COLORREF color)
{
    return reinterpret_cast<HPEN>(TrackObject(MakePen(style, width, color)));
}

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    if (!lp)
        return nullptr;
    // Only the x part of the width is used; y has no meaning for a pen.
    return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return reinterpret_cast<HBRUSH>(TrackObject(MakeBrush(BS_SOLID, color)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    return reinterpret_cast<HBRUSH>(TrackObject(MakeBrush(BS_HATCHED, color, hatch)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    return reinterpret_cast<HBRUSH>(
        TrackObject(MakeBrush(int(lb->lbStyle), lb->lbColor, int(lb->lbHatch))));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    // A null face leaves the zeroed name empty; a long one is cut to leave room for the
    // terminator.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (!lf)
        return nullptr;
    return reinterpret_cast<HFONT>(TrackObject(MakeFont(*lf)));
}

// Accepts one plane of 1, 24 or 32 bits and converts to 32-bit pixels at once, so the drawing code
// need not deal with the original layout. The bits are copied, and the caller keeps its buffer.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (!ValidSize(width, height) || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 32 && bitsPerPixel != 24))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* b = new GdiBitmap;
    b->image = QImage(width, height, QImage::Format_RGB32);
    if (b->image.isNull())
    {
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Remembers the depth asked for, which GetObjectA reports although the image itself is 32-bit.
    b->bitsPixel = WORD(bitsPerPixel);
    b->image.fill(Qt::black);
    if (bits)
    {
        // Device bitmaps have rows padded to 16 bits.
        const qsizetype rowBytes = ((qsizetype(width) * bitsPerPixel + 15) / 16) * 2;
        // For a width of 10 at 1 bit, (10 + 15) / 16 = 1 word, so 2 bytes a row; for 3 pixels of
        // 24 bits, 72 bits round up to 5 words, 10 bytes.
        const auto* src = static_cast<const uchar*>(bits);
        for (int y = 0; y < height; ++y)
        {
            const uchar* row = src + y * rowBytes;
            auto* d = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
            for (int x = 0; x < width; ++x)
            {
                // In 1-bit rows the highest bit is the leftmost pixel: x = 10 is byte 1, mask 0x80
                // >> 2 = 0x20. A set bit becomes white and a clear one black.
                if (bitsPerPixel == 1)
                    d[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
                else if (bitsPerPixel == 24)
                    d[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                else
                    d[x] = reinterpret_cast<const uint32_t*>(row)[x] | 0xFF000000u;
            }
        }
    }
    return reinterpret_cast<HBITMAP>(TrackObject(b));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    // If either side is zero the result is a 1 x 1 bitmap and not an error; negative sizes still
    // fail below.
    if (width == 0 || height == 0)
        width = height = 1;
    if (!ValidSize(width, height))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* b = new GdiBitmap;
    b->image = QImage(width, height, QImage::Format_RGB32);
    if (b->image.isNull())
    {
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->image.fill(Qt::black);
    return reinterpret_cast<HBITMAP>(TrackObject(b));
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                         DWORD offset)
{
    // Cleared before any check, so the caller never finds an old pointer after a failure.
    if (bits)
        *bits = nullptr;
    // A section's pixels start at a whole DWORD of its file.
    if (!bmi || (section && offset % sizeof(DWORD) != 0))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    // Sections are kept top-down in memory; a bottom-up section would hand out its rows in
    // the other order, so it is refused rather than drawn upside down.
    if (h.biSize < 40 || h.biCompression != BI_RGB || h.biHeight >= 0 || h.biPlanes != 1 ||
        !ValidSize(h.biWidth, -h.biHeight))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    QImage::Format fmt;
    switch (h.biBitCount)
    {
        case 8:
            fmt = QImage::Format_Indexed8;
            break;
        case 16:
            fmt = QImage::Format_RGB555;
            break;
        case 24:
            fmt = QImage::Format_BGR888;
            break;
        case 32:
            fmt = QImage::Format_RGB32;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
    // Rows are 32-bit aligned, as in a DIB.
    const qsizetype rowBytes = ((qsizetype(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    // Both factors are widened first, so a large section's byte count is not computed in 32 bits.
    const size_t bytes = size_t(rowBytes) * size_t(-h.biHeight);
    void* memory = nullptr;
    // What the image hands back when it ends: the heap block, or the view of the file.
    void* release = nullptr;
    QImageCleanupFunction cleanup = nullptr;
    if (section)
    {
        // The file's own pages, mapped copy-on-write: drawing into the section never reaches
        // the file. The view starts at the page that holds the offset.
        SYSTEM_INFO machine;
        GetSystemInfo(&machine);
        // With 4096-byte pages and an offset of 5000, into is 904: the view starts at 4096 and is
        // 904 bytes longer than the pixels, which begin 904 bytes into it.
        const DWORD into = offset % machine.dwPageSize;
        release = MapViewOfFile(section, FILE_MAP_COPY, 0, offset - into, into + bytes);
        if (!release)
            return nullptr;
        memory = static_cast<uchar*>(release) + into;
        // Receives release, the start of the view, and not memory, which may lie further in;
        // unmapping needs the address that the mapping returned.
        cleanup = [](void* view) { UnmapViewOfFile(view); };
    }
    else
    {
        // Zeroed by calloc, which leaves a large section's pages untouched until drawn on.
        memory = release = std::calloc(bytes, 1);
        if (!memory)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        cleanup = [](void* p) { std::free(p); };
    }
    auto* b = new GdiBitmap;
    // From here the image owns the block or view and runs cleanup when the last copy of it goes,
    // so DeleteObject needs no special case for sections.
    b->image = QImage(static_cast<uchar*>(memory), h.biWidth, -h.biHeight, rowBytes, fmt, cleanup,
                      release);
    if (b->image.isNull())
    {
        cleanup(release); // an image that was not made does not hand its memory back
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Tells GetObjectA to report the real row length and pixel address, which it keeps back for
    // ordinary bitmaps.
    b->section = true;
    b->bitsPixel = h.biBitCount;
    // DibImage is called only for the colour table it reads. The height is negative here, so it
    // does not make a turned copy of the pixels.
    if (fmt == QImage::Format_Indexed8)
        b->image.setColorTable(
            DibImage(bmi, b->image.constBits(), usage, LookupDc(hdc)).colorTable());
    // The image does not share its data with another at this point, so bits() returns the block
    // itself and not a detached copy; what the caller writes there shows up in the bitmap.
    if (bits)
        *bits = b->image.bits();
    return reinterpret_cast<HBITMAP>(TrackObject(b));
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage)
{
    if (!header || header->biSize < 40)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int width = header->biWidth;
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    QImage picture;
    // Without CBM_INIT the bits are ignored and the result is a black bitmap of the header's size.
    if (init & CBM_INIT)
    {
        // The pixels must describe a picture of the header's size.
        picture = DibImage(bmi, bits, usage, LookupDc(hdc));
        if (picture.isNull() || picture.width() != width || picture.height() != height)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HBITMAP hBitmap = CreateCompatibleBitmap(hdc, width, height);
    if (!hBitmap || picture.isNull())
        return hBitmap;
    auto* b = LookupObjectAs<GdiBitmap>(hBitmap, OBJ_BITMAP);
    b->image = picture.convertToFormat(QImage::Format_RGB32);
    if (b->image.isNull())
    {
        DeleteObject(hBitmap);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return hBitmap;
}

int GetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT)
{
    auto* b = LookupObjectAs<GdiBitmap>(bmp, OBJ_BITMAP);
    if (!b || !bmi || bmi->bmiHeader.biSize < 40)
        return 0;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    const QImage& image = b->image;
    // A zero bit count without a buffer is a query: the header is filled in as 32-bit bottom-up
    // and no pixels are touched.
    if (!bits && h.biBitCount == 0)
    {
        // Asked only for the bitmap's description.
        h.biWidth = image.width();
        h.biHeight = image.height();
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(image.width()) * 4 * DWORD(image.height());
        return 1;
    }
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Pixels are given only as 24 or 32 bits and only at the bitmap's own size; the caller must
    // set up the header to match.
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB ||
        h.biWidth != image.width() || height != image.height())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int pixelBytes = h.biBitCount / 8;
    const qsizetype rowBytes = ((qsizetype(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    // Set before the buffer is tested, so a call without one tells the caller how much to
    // allocate.
    h.biSizeImage = DWORD(rowBytes * height);
    if (!bits)
        return height;
    if (start >= UINT(height))
        return 0;
    // Requests that run past the last row are shortened. With height 10, start 8 and 5 lines, two
    // rows are written and 2 is returned.
    const UINT count = std::min<UINT>(lines, UINT(height) - start);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    auto* out = static_cast<uchar*>(bits);
    for (UINT i = 0; i < count; ++i)
    {
        // Output row i holds DIB row start + i; a bottom-up DIB counts from the picture's bottom.
        const int dibRow = int(start + i);
        // In a bottom-up DIB of height 10, DIB row 2 is picture row 10 - 1 - 2 = 7.
        const int y = h.biHeight > 0 ? height - 1 - dibRow : dibRow;
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* d = out + qsizetype(i) * rowBytes;
        for (int x = 0; x < h.biWidth; ++x, d += pixelBytes)
        {
            // DIB pixels are stored blue first; the fourth byte of a 32-bit pixel is unused and
            // written as zero.
            d[0] = uchar(qBlue(src[x]));
            d[1] = uchar(qGreen(src[x]));
            d[2] = uchar(qRed(src[x]));
            if (pixelBytes == 4)
                d[3] = 0;
        }
    }
    return int(count);
}

HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 256)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* p = new GdiPalette;
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return reinterpret_cast<HPALETTE>(TrackObject(p));
}

static HRGN NewRegion(const QRegion& r)
{
    auto* g = new GdiRegion;
    g->region = r;
    return reinterpret_cast<HRGN>(TrackObject(g));
}

// Same ordering rule as ToDeviceRect but without the origins: regions are kept in the coordinates
// they were given in.
static QRect WinRect(int l, int t, int r, int b)
{
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    return QRect(l, t, r - l, b - t);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return NewRegion(QRegion(WinRect(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rc)
{
    return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return NewRegion(QRegion(WinRect(left, top, right, bottom), QRegion::Ellipse));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h)
{
    QPainterPath path;
    // GDI passes the full width and height of the corner ellipse, while Qt wants the radii.
    path.addRoundedRect(QRectF(WinRect(left, top, right, bottom)), w / 2.0, h / 2.0);
    return NewRegion(QRegion(path.toFillPolygon().toPolygon()));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode)
{
    if (!pts || count < 3)
        return nullptr;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    return NewRegion(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

// dest must already be a live region; its old content is replaced. It may be the same as a source,
// because the result is complete before it is assigned. For RGN_COPY the second source is not
// looked at and may be null.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    auto* d = LookupObjectAs<GdiRegion>(dest, OBJ_REGION);
    auto* a = LookupObjectAs<GdiRegion>(src1, OBJ_REGION);
    auto* b = LookupObjectAs<GdiRegion>(src2, OBJ_REGION);
    if (!d || !a || (mode != RGN_COPY && !b))
        return ERROR;
    switch (mode)
    {
        case RGN_AND:
            d->region = a->region & b->region;
            break;
        case RGN_OR:
            d->region = a->region | b->region;
            break;
        case RGN_XOR:
            d->region = a->region ^ b->region;
            break;
        case RGN_DIFF:
            d->region = a->region - b->region;
            break;
        case RGN_COPY:
            d->region = a->region;
            break;
        default:
            return ERROR;
    }
    return RegionType(d->region);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    auto* g = LookupObjectAs<GdiRegion>(rgn, OBJ_REGION);
    if (!g)
        return FALSE;
    g->region = QRegion(WinRect(left, top, right, bottom));
    return TRUE;
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    auto* g = LookupObjectAs<GdiRegion>(rgn, OBJ_REGION);
    if (!g)
        return ERROR;
    g->region.translate(dx, dy);
    return RegionType(g->region);
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    auto* g = LookupObjectAs<GdiRegion>(rgn, OBJ_REGION);
    return g && g->region.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN rgn, const RECT* rc)
{
    auto* g = LookupObjectAs<GdiRegion>(rgn, OBJ_REGION);
    return g && rc && g->region.intersects(WinRect(rc->left, rc->top, rc->right, rc->bottom));
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto* ra = LookupObjectAs<GdiRegion>(a, OBJ_REGION);
    auto* rb = LookupObjectAs<GdiRegion>(b, OBJ_REGION);
    return ra && rb && ra->region == rb->region;
}

int GetRgnBox(HRGN rgn, LPRECT rc)
{
    auto* g = LookupObjectAs<GdiRegion>(rgn, OBJ_REGION);
    if (!g || !rc)
        return ERROR;
    // The edges are built from position and size because QRect's right() is the last column
    // inside. A region from 10 to 20 has right() = 19, but the RECT must say 20.
    QRect b = g->region.boundingRect();
    *rc = {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return RegionType(g->region);
}

BOOL DeleteObject(HGDIOBJ obj)
{
    if (reinterpret_cast<uintptr_t>(obj) <= 25)
        return obj != nullptr; // a system colour index stands for a stock brush
    GdiObj* o = LookupObject(obj);
    if (!o || o->type == kObjIcon)
        return FALSE; // icons go with DestroyIcon
    // Deleting a stock object is reported as success and does nothing, so callers need not know
    // where a handle came from.
    if (o->stock)
        return TRUE;
    if (o->selected > 0)
        return FALSE; // still selected into a device context
    // Out of the table first, then freed; see UntrackObject.
    UntrackObject(o);
    delete o;
    return TRUE;
}

HGDIOBJ GetStockObject(int which)
{
    if (which < 0 || which >= 20)
        return nullptr;
    return StockObjects().objects[which];
}

int GetObjectA(HGDIOBJ obj, int size, LPVOID out)
{
    GdiObj* o = LookupObject(obj);
    if (!o)
        return 0;
    // A null buffer asks for the size needed, and a buffer that is too small gets nothing and
    // returns 0: the structure is copied whole or not at all.
    auto put = [&](const void* src, int n)
    {
        if (!out)
            return n;
        if (size < n)
            return 0;
        std::memcpy(out, src, size_t(n));
        return n;
    };
    switch (o->type)
    {
        case OBJ_PEN:
        {
            auto* p = static_cast<GdiPen*>(o);
            LOGPEN lp{UINT(p->style), {p->width, 0}, p->color};
            return put(&lp, sizeof lp);
        }
        case OBJ_BRUSH:
        {
            auto* b = static_cast<GdiBrush*>(o);
            LOGBRUSH lb{UINT(b->style), b->color, ULONG_PTR(b->hatch)};
            return put(&lb, sizeof lb);
        }
        case OBJ_FONT:
            return put(&static_cast<GdiFont*>(o)->lf, sizeof(LOGFONTA));
        case OBJ_BITMAP:
        {
            auto* b = static_cast<GdiBitmap*>(o);
            BITMAP bm{};
            bm.bmWidth = b->image.width();
            bm.bmHeight = b->image.height();
            bm.bmPlanes = 1;
            bm.bmBitsPixel = b->bitsPixel;
            // For ordinary bitmaps the row length is worked out as for a device bitmap of the
            // reported depth: 10 pixels at 1 bit make 2 bytes. It does not describe the 32-bit
            // image kept inside.
            bm.bmWidthBytes = b->section ? LONG(b->image.bytesPerLine())
                                         : LONG(((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2);
            bm.bmBits = b->section ? b->image.bits() : nullptr;
            return put(&bm, sizeof bm);
        }
        case OBJ_PAL:
        {
            // For palettes only the number of entries is returned; GetPaletteEntries gives the
            // colours.
            WORD n = WORD(static_cast<GdiPalette*>(o)->entries.size());
            return put(&n, sizeof n);
        }
        default:
            return 0;
    }
}

DWORD GetObjectType(HGDIOBJ obj)
{
    // The table lists every context as OBJ_DC, so the memory flag decides between the two answers.
    if (LookupDc(static_cast<HDC>(obj)))
        return reinterpret_cast<GdiDC*>(obj)->memory ? OBJ_MEMDC : OBJ_DC;
    GdiObj* o = LookupObject(obj);
    return o && o->type != kObjIcon ? o->type : 0;
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries)
{
    auto* p = LookupObjectAs<GdiPalette>(pal, OBJ_PAL);
    if (!p)
        return 0;
    // Without a buffer the call returns the palette's size.
    if (!entries)
        return UINT(p->entries.size());
    UINT n = 0;
    // Stops at the end of the palette or of the request, whichever is first; a start past the end
    // returns 0.
    for (UINT i = start; i < p->entries.size() && n < count; ++i, ++n)
        entries[n] = p->entries[i];
    return n;
}

LONG GetBitmapBits(HBITMAP bmp, LONG size, LPVOID bits)
{
    auto* b = LookupObjectAs<GdiBitmap>(bmp, OBJ_BITMAP);
    if (!b || !bits || size <= 0)
        return 0;
    const qsizetype row = b->image.bytesPerLine();
    LONG done = 0;
    // Only whole rows are copied, in the image's own format. With 40-byte rows and a size of 100,
    // two rows fit and 80 is returned.
    for (int y = 0; y < b->image.height() && done + row <= size; ++y, done += LONG(row))
        std::memcpy(static_cast<uchar*>(bits) + done, b->image.constScanLine(y), size_t(row));
    return done;
}

COLORREF GetSysColor(int index)
{
    static const COLORREF colours[25] = {
        RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
        RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
        RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
        RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
        RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
        RGB(255, 255, 225)};
    // Indexes out of range give 0, which is also black, so the result does not tell the two apart.
    return index >= 0 && index < 25 ? colours[index] : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= 25)
        return nullptr;
    return reinterpret_cast<HBRUSH>(StockObjects().sysBrushes[index]);
}

// ======================= device contexts =======================

static HDC NewDc(bool memory, QPaintDevice* device)
{
    auto* dc = new GdiDC;
    dc->memory = memory;
    dc->device = device;
    // Fetched before g_lock is taken, because the first call to StockObjects takes that lock
    // itself.
    Stock& st = StockObjects();
    // The defaults go through the selection helper so that their counts balance when DeleteDC or
    // SelectObject lets go of them.
    SelectIntoTyped(dc->s.pen, static_cast<GdiPen*>(st.objects[BLACK_PEN]));
    SelectIntoTyped(dc->s.brush, static_cast<GdiBrush*>(st.objects[WHITE_BRUSH]));
    SelectIntoTyped(dc->s.font, static_cast<GdiFont*>(st.objects[SYSTEM_FONT]));
    SelectIntoTyped(dc->s.palette, static_cast<GdiPalette*>(st.objects[DEFAULT_PALETTE]));
    if (memory)
        SelectIntoTyped(dc->s.bitmap, st.defaultBitmap);
    std::lock_guard<std::mutex> guard(g_lock);
    LiveTable()[dc] = OBJ_DC;
    return reinterpret_cast<HDC>(dc);
}

HDC CreateCompatibleDC(HDC hdc)
{
    // hdc is ignored: bitmaps are true colour whatever the context is for. The new context cannot
    // be drawn on until a bitmap is selected.
    return NewDc(true, nullptr);
}

HDC AfxCreateDeviceDC(QPaintDevice* device)
{
    if (!device)
        return nullptr;
    // The device is only borrowed and must outlive the context, unless AfxCreatePrinterDC hands
    // its ownership over.
    return NewDc(false, device);
}

BOOL DeleteDC(HDC hdc)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    // The painter must finish while its bitmap or device still exists, so this comes before
    // anything is released.
    EndPainter(dc);
    UntrackObject(dc);
    auto release = [](DcState& s)
    {
        for (GdiObj* o : {static_cast<GdiObj*>(s.pen), static_cast<GdiObj*>(s.brush),
                          static_cast<GdiObj*>(s.font), static_cast<GdiObj*>(s.palette),
                          static_cast<GdiObj*>(s.bitmap)})
            if (o)
                --o->selected;
    };
    // Only the current state holds selections; saved states are snapshots.
    release(dc->s);
    delete dc; // a printer's device goes with it, finishing its output
    return TRUE;
}

QImage* AfxBitmapImage(HBITMAP bitmap)
{
    // Returns the bitmap's own image, not a copy, so the pointer ends with the bitmap. Null
    // handles and handles of other types give null.
    auto* b = LookupObjectAs<GdiBitmap>(bitmap, OBJ_BITMAP);
    if (!b)
        return nullptr;
    if (b->selected > 0)
    {
        // Finish the drawing of any context that holds it.
        std::vector<GdiDC*> dcs;
        {
            // The contexts are collected under the lock and their painters ended after it is
            // released, so the table is not held while Qt finishes drawing.
            std::lock_guard<std::mutex> guard(g_lock);
            for (auto& [p, t] : LiveTable())
                if (t == OBJ_DC)
                    dcs.push_back(static_cast<GdiDC*>(const_cast<void*>(p)));
        }
        for (GdiDC* dc : dcs)
            if (dc->s.bitmap == b)
                EndPainter(dc);
    }
    return &b->image;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    GdiDC* dc = LookupDc(hdc);
    GdiObj* o = LookupObject(obj);
    if (!dc || !o)
        return nullptr;
    // Each case returns what was selected before, so the caller can put it back. Pens, brushes and
    // fonts leave the painter open; ReadyPainter notices a new pen or brush by its serial.
    switch (o->type)
    {
        case OBJ_PEN:
        {
            HGDIOBJ old = dc->s.pen;
            SelectIntoTyped(dc->s.pen, static_cast<GdiPen*>(o));
            return old;
        }
        case OBJ_BRUSH:
        {
            HGDIOBJ old = dc->s.brush;
            SelectIntoTyped(dc->s.brush, static_cast<GdiBrush*>(o));
            return old;
        }
        case OBJ_FONT:
        {
            HGDIOBJ old = dc->s.font;
            SelectIntoTyped(dc->s.font, static_cast<GdiFont*>(o));
            return old;
        }
        case OBJ_BITMAP:
        {
            auto* b = static_cast<GdiBitmap*>(o);
            if (!dc->memory || (!b->stock && b->selected > 0 && dc->s.bitmap != b))
                return nullptr; // a bitmap lives in one memory context at a time
            // The painter is bound to the old bitmap's image, so it must end before the slot
            // changes.
            EndPainter(dc);
            GdiBitmap* old = dc->s.bitmap;
            SelectIntoTyped(dc->s.bitmap, b);
            return old;
        }
        case OBJ_REGION:
            // Regions are copied into the clip and not selected, so the return value is the region
            // type in the shape of a handle.
            return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(hdc, static_cast<HRGN>(obj))));
        default:
            return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return nullptr;
    switch (type)
    {
        case OBJ_PEN:
            return dc->s.pen;
        case OBJ_BRUSH:
            return dc->s.brush;
        case OBJ_FONT:
            return dc->s.font;
        case OBJ_PAL:
            return dc->s.palette;
        case OBJ_BITMAP:
            return dc->s.bitmap;
        default:
            return nullptr;
    }
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground)
{
    GdiDC* dc = LookupDc(hdc);
    auto* p = LookupObjectAs<GdiPalette>(pal, OBJ_PAL);
    // Palettes are selected only here; SelectObject refuses them.
    if (!dc || !p)
        return nullptr;
    HPALETTE old = reinterpret_cast<HPALETTE>(dc->s.palette);
    SelectIntoTyped(dc->s.palette, p);
    return old;
}

UINT RealizePalette(HDC hdc)
{
    // Every surface is true colour: there is no system palette to map into.
    return LookupDc(hdc) ? 0 : GDI_ERROR;
}

int SaveDC(HDC hdc)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return 0;
    // Copies the state without raising selection counts; only the current state counts as holding
    // its objects.
    dc->saved.push_back(dc->s);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    int n = int(dc->saved.size());
    // Positive numbers are the levels SaveDC returned, and negative ones count back from the
    // latest. With three saved states, 1 gives index 0 and -1 gives index 2.
    int index = saved < 0 ? n + saved : saved - 1;
    if (index < 0 || index >= n)
        return FALSE;
    // Copied out first, because the resize on the next line destroys this entry and all later
    // ones.
    DcState st = dc->saved[size_t(index)];
    dc->saved.resize(size_t(index));
    if (st.bitmap != dc->s.bitmap && st.bitmap && st.bitmap->selected > 0)
        return FALSE;
    EndPainter(dc);
    SelectIntoTyped(dc->s.pen, st.pen);
    SelectIntoTyped(dc->s.brush, st.brush);
    SelectIntoTyped(dc->s.font, st.font);
    SelectIntoTyped(dc->s.palette, st.palette);
    SelectIntoTyped(dc->s.bitmap, st.bitmap);
    // The selections above have already moved the counts. The whole saved state is then copied for
    // its colours, origins, clip and modes, and the object pointers just selected are kept.
    DcState cur = dc->s;
    dc->s = st;
    dc->s.pen = cur.pen;
    dc->s.brush = cur.brush;
    dc->s.font = cur.font;
    dc->s.palette = cur.palette;
    dc->s.bitmap = cur.bitmap;
    return TRUE;
}

namespace
{
struct ScreenOverride
{
    // A width of 0 means no override. The values are atomics so that they can be set while another
    // thread asks for device capabilities.
    std::atomic<int> width{0}, height{0}, bits{0};
} g_screenOverride;
} // namespace

void AfxSetScreenOverride(int width, int height, int bitsPerPixel)
{
    g_screenOverride.height = height;
    g_screenOverride.bits = bitsPerPixel;
    // Written last because GetDeviceCaps tests the width first: a reader that sees the new width
    // also sees the height and depth stored before it.
    g_screenOverride.width = width;
}

int GetDeviceCaps(HDC hdc, int index)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return 0;
    QPaintDevice* dev = TargetDevice(dc);
    // The override comes before the real screen and covers only size and depth; other indexes go
    // on to the general answers below.
    if (dc->screen && g_screenOverride.width > 0)
        switch (index)
        {
            case HORZRES:
                return g_screenOverride.width;
            case VERTRES:
                return g_screenOverride.height;
            case BITSPIXEL:
                return g_screenOverride.bits;
            default:
                break;
        }
    // Without a primary screen the questions fall through as well and are answered from the
    // context's own target.
    if (dc->screen)
        if (QScreen* screen = QGuiApplication::primaryScreen())
            switch (index)
            {
                case HORZRES:
                    return screen->geometry().width();
                case VERTRES:
                    return screen->geometry().height();
                case BITSPIXEL:
                    return screen->depth();
                default:
                    break;
            }
    switch (index)
    {
        case LOGPIXELSX:
            // A memory context has no device of its own and reports the usual 96 dots per inch,
            // whatever bitmap it holds.
            return dc->device ? dc->device->logicalDpiX() : 96;
        case LOGPIXELSY:
            return dc->device ? dc->device->logicalDpiY() : 96;
        case HORZRES:
        case PHYSICALWIDTH:
            return dev ? dev->width() : 0;
        case VERTRES:
        case PHYSICALHEIGHT:
            return dev ? dev->height() : 0;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        default:
            return 0;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return CLR_INVALID;
    // The setters from here on return the previous value, which callers use to restore it. The new
    // value needs no painter change, since text and fills read the state when they draw.
    return std::exchange(dc->s.text, color);
}

COLORREF GetTextColor(HDC hdc)
{
    GdiDC* dc = LookupDc(hdc);
    return dc ? dc->s.text : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->s.bk, color);
}

COLORREF GetBkColor(HDC hdc)
{
    GdiDC* dc = LookupDc(hdc);
    return dc ? dc->s.bk : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode)
{
    GdiDC* dc = LookupDc(hdc);
    // An unknown mode is refused and leaves the old one in place; 0 is not a valid mode, so it can
    // mean failure.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    return std::exchange(dc->s.bkMode, mode);
}

int GetBkMode(HDC hdc)
{
    GdiDC* dc = LookupDc(hdc);
    return dc ? dc->s.bkMode : 0;
}

int SetROP2(HDC hdc, int mode)
{
    GdiDC* dc = LookupDc(hdc);
    return dc ? std::exchange(dc->s.rop2, mode) : 0;
}

int SetStretchBltMode(HDC hdc, int mode)
{
    GdiDC* dc = LookupDc(hdc);
    return dc ? std::exchange(dc->s.stretchMode, mode) : 0;
}

int GetStretchBltMode(HDC hdc)
{
    GdiDC* dc = LookupDc(hdc);
    return dc ? dc->s.stretchMode : 0;
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    GdiDC* dc = LookupDc(hdc);
    return dc ? std::exchange(dc->s.align, align) : GDI_ERROR;
}

// Shared by both origin setters; the member pointer picks which one. The painter stays open
// because it has no transform: each call translates its own coordinates.
static BOOL SetOrigin(HDC hdc, QPoint DcState::*member, QPoint value, LPPOINT old)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    QPoint& slot = dc->s.*member;
    if (old)
        *old = {slot.x(), slot.y()};
    slot = value;
    return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return SetOrigin(hdc, &DcState::viewportOrg, QPoint(x, y), old);
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    return SetViewportOrgEx(hdc, dc->s.viewportOrg.x() + dx, dc->s.viewportOrg.y() + dy, old);
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT org)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !org)
        return FALSE;
    *org = {dc->s.viewportOrg.x(), dc->s.viewportOrg.y()};
    return TRUE;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return SetOrigin(hdc, &DcState::windowOrg, QPoint(x, y), old);
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT org)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !org)
        return FALSE;
    *org = {dc->s.windowOrg.x(), dc->s.windowOrg.y()};
    return TRUE;
}

// All clip changes pass through here so that the painter, which got its clip when it was opened,
// is closed. Removing the clip reports a simple region.
static int SetClip(GdiDC* dc, bool has, const QRegion& clip)
{
    EndPainter(dc);
    dc->s.hasClip = has;
    dc->s.clip = clip;
    return has ? RegionType(clip) : SIMPLEREGION;
}

int SelectClipRgn(HDC hdc, HRGN rgn)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return ERROR;
    // A null region takes the clip away, while an invalid handle is an error and leaves the clip
    // alone.
    if (!rgn)
        return SetClip(dc, false, QRegion());
    auto* g = LookupObjectAs<GdiRegion>(rgn, OBJ_REGION);
    if (!g)
        return ERROR;
    // The region's shape is copied, so the caller may change or delete the region afterwards. It
    // is taken in device coordinates, without the origins.
    return SetClip(dc, true, g->region);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return ERROR;
    // Without a clip the whole target is the starting area, so the first intersection gives a clip
    // that lies on the device.
    QRegion base = dc->s.hasClip ? dc->s.clip : QRegion(DeviceBounds(dc));
    return SetClip(dc, true, base & ToDeviceRect(dc, left, top, right, bottom));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return ERROR;
    QRegion base = dc->s.hasClip ? dc->s.clip : QRegion(DeviceBounds(dc));
    return SetClip(dc, true, base - ToDeviceRect(dc, left, top, right, bottom));
}

int GetClipBox(HDC hdc, LPRECT rc)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !rc)
        return ERROR;
    QRegion r = dc->s.hasClip ? dc->s.clip : QRegion(DeviceBounds(dc));
    // Goes back from device to logical coordinates, the reverse of ToDevice, because callers
    // compare the box with their own drawing coordinates.
    QRect b = r.boundingRect().translated(dc->s.windowOrg - dc->s.viewportOrg);
    *rc = {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return RegionType(r);
}

// ======================= drawing =======================

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = {dc->s.current.x(), dc->s.current.y()};
    dc->s.current = QPoint(x, y);
    return TRUE;
}

// The pixels Qt's cosmetic line from a to b covers when both share a row or a column: from the
// smaller end up to but not including the larger, whichever way it runs. Ends far outside any
// device are brought in first, so the size cannot overflow.
static QRect StraightLine(QPoint a, QPoint b)
{
    // Twice 2^29 is 2^30, so the difference of two clamped ends still fits an int.
    static constexpr int kFar = 1 << 29;
    auto span = [](int u, int v)
    {
        const int lo = std::clamp(std::min(u, v), -kFar, kFar);
        const int hi = std::clamp(std::max(u, v), -kFar, kFar);
        return std::pair{lo, hi - lo};
    };
    if (a.y() == b.y())
    {
        // From x = 5 to x = 1 this gives left 1 and width 4, pixels 1 to 4; the reverse line from
        // 1 to 5 covers the same four.
        const auto [left, width] = span(a.x(), b.x());
        return QRect(left, a.y(), width, 1);
    }
    const auto [top, height] = span(a.y(), b.y());
    return QRect(a.x(), top, 1, height);
}

BOOL LineTo(HDC hdc, int x, int y)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    QPoint a = ToDevice(dc, dc->s.current.x(), dc->s.current.y());
    QPoint b = ToDevice(dc, x, y);
    // The position moves even when nothing can be drawn, so a chain of lines keeps its place. Both
    // ends were translated beforehand, since the start comes from the old position.
    dc->s.current = QPoint(x, y);
    const GdiPen* pen = dc->s.pen;
    const bool straight = a.x() == b.x() || a.y() == b.y();
    // The fill always paints over, so XOR and NOT lines have to take the stroker, as do wide,
    // dashed and slanted ones.
    if (straight && pen && pen->hairline &&
        Rop2Mode(dc->s.rop2) == QPainter::CompositionMode_SourceOver)
    {
        // A plain one-pixel line across or down is a one-pixel-wide fill of the same pixels,
        // far cheaper than the line stroker.
        QPainter* p = PainterOf(dc);
        if (!p)
            return FALSE;
        // Tested after the painter was obtained, so a context that cannot be drawn on fails even
        // for a line without length.
        if (a == b)
            return TRUE;
        FillSolid(dc, p, StraightLine(a, b), pen->color);
        return TRUE;
    }
    QPainter* p = ReadyPainter(dc);
    if (!p)
        return FALSE;
    if (a == b)
        return TRUE;
    // Qt's cosmetic lines leave out their end point, as GDI's do.
    p->drawLine(a, b);
    return TRUE;
}

static QPolygon DevicePolygon(GdiDC* dc, const POINT* pts, int count)
{
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << ToDevice(dc, pts[i].x, pts[i].y);
    return poly;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !pts || count < 2)
        return FALSE;
    QPainter* p = ReadyPainter(dc);
    if (!p)
        return FALSE;
    p->drawPolyline(DevicePolygon(dc, pts, count));
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !pts || count < 2)
        return FALSE;
    QPainter* p = ReadyPainter(dc);
    if (!p)
        return FALSE;
    p->drawPolygon(DevicePolygon(dc, pts, count), Qt::OddEvenFill);
    return TRUE;
}

// Win32 shapes cover [left, right) x [top, bottom), outline included; with a 1-pixel pen
// Qt's rectangle of size (w-1, h-1) covers the same pixels.
static QRect ShapeRect(GdiDC* dc, int l, int t, int r, int b)
{
    // For (10, 10, 20, 20) the rectangle passed to Qt is 9 x 9 at (10, 10); its outline then runs
    // from 10 to 19 on both axes.
    QRect d = ToDeviceRect(dc, l, t, r, b).normalized();
    return QRect(d.left(), d.top(), d.width() - 1, d.height() - 1);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    QPainter* p = ReadyPainter(dc);
    if (!p)
        return FALSE;
    p->drawRect(ShapeRect(dc, left, top, right, bottom));
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int w, int h)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    QPainter* p = ReadyPainter(dc);
    if (!p)
        return FALSE;
    // The halves turn GDI's corner ellipse size into Qt's corner radii.
    p->drawRoundedRect(ShapeRect(dc, left, top, right, bottom), w / 2.0, h / 2.0);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    QPainter* p = ReadyPainter(dc);
    if (!p)
        return FALSE;
    p->drawEllipse(ShapeRect(dc, left, top, right, bottom));
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush)
{
    GdiDC* dc = LookupDc(hdc);
    GdiBrush* b = BrushOf(brush);
    if (!dc || !rc || !b)
        return 0;
    QPainter* p = PainterOf(dc);
    if (!p)
        return 0;
    const QRect r = ToDeviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    // Solid brushes take the direct path with the plain colour; hatches need the painter to lay
    // out their pattern.
    if (b->qbrush.style() == Qt::SolidPattern)
    {
        FillSolid(dc, p, r, b->color);
        return 1;
    }
    // An earlier shape may have left the XOR or NOT mode on the shared painter.
    SetMode(dc, p, QPainter::CompositionMode_SourceOver);
    p->fillRect(r, b->qbrush);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush)
{
    GdiDC* dc = LookupDc(hdc);
    GdiBrush* b = BrushOf(brush);
    if (!dc || !rc || !b)
        return 0;
    QPainter* p = PainterOf(dc);
    if (!p)
        return 0;
    QRect r = ToDeviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    // An empty rectangle is a success with nothing to draw.
    if (r.width() <= 0 || r.height() <= 0)
        return 1;
    const QBrush& qb = b->qbrush;
    SetMode(dc, p, QPainter::CompositionMode_SourceOver);
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), qb);
    // bottom() and right() are the last row and column inside the rectangle, so the frame stays
    // within the area FillRect would cover.
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), qb);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height()), qb);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), qb);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc)
{
    if (!rc)
        return FALSE;
    // DSTINVERT uses only the destination, so PatBlt accepts it; a second call restores the
    // picture.
    return PatBlt(hdc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, DSTINVERT);
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush)
{
    GdiDC* dc = LookupDc(hdc);
    auto* g = LookupObjectAs<GdiRegion>(rgn, OBJ_REGION);
    GdiBrush* b = BrushOf(brush);
    if (!dc || !g || !b)
        return FALSE;
    QPainter* p = PainterOf(dc);
    if (!p)
        return FALSE;
    // The region is in logical coordinates, unlike a clip region, so each of its rectangles is
    // moved by the origins.
    QPoint off = dc->s.viewportOrg - dc->s.windowOrg;
    for (const QRect& r : g->region)
        p->fillRect(r.translated(off), b->qbrush);
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !rc)
        return FALSE;
    QPainter* p = PainterOf(dc);
    if (!p)
        return FALSE;
    SetMode(dc, p, QPainter::CompositionMode_SourceOver);
    QRect r = ToDeviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    // Draws the sides asked for, one pixel thick, and then shrinks r, so that the second call lies
    // just inside the first: a 10 x 10 edge is followed by an 8 x 8 one.
    auto ring = [&](COLORREF topLeft, COLORREF bottomRight)
    {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        if (flags & BF_TOP)
            p->fillRect(QRect(r.left(), r.top(), r.width(), 1), ToQColor(topLeft));
        if (flags & BF_LEFT)
            p->fillRect(QRect(r.left(), r.top(), 1, r.height()), ToQColor(topLeft));
        if (flags & BF_BOTTOM)
            p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), ToQColor(bottomRight));
        if (flags & BF_RIGHT)
            p->fillRect(QRect(r.right(), r.top(), 1, r.height()), ToQColor(bottomRight));
        r.adjust(1, 1, -1, -1);
    };
    // The outer ring must come first because each call moves inwards. When both the raised and
    // sunken bits of a ring are set, raised wins.
    if (edge & BDR_RAISEDOUTER)
        ring(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    else if (edge & BDR_SUNKENOUTER)
        ring(GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
    if (edge & BDR_RAISEDINNER)
        ring(GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DSHADOW));
    else if (edge & BDR_SUNKENINNER)
        ring(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !rc)
        return FALSE;
    QImage* img = TargetImage(dc);
    // The pixels are flipped in place, so the target must be a 32-bit image; a printer, for
    // instance, returns FALSE.
    if (!img || img->format() != QImage::Format_RGB32)
        return FALSE;
    EndPainter(dc);
    QRect r = ToDeviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    QRegion clip = ClipOf(dc, r);
    auto flip = [&](int x, int y)
    {
        // Every second pixel in device coordinates gives the dotted look. Flipping is its own
        // inverse, so the same call a second time removes the rectangle.
        if (((x + y) & 1) == 0 && clip.contains(QPoint(x, y)))
        {
            auto* px = reinterpret_cast<uint32_t*>(img->scanLine(y)) + x;
            *px = ~*px | 0xFF000000u;
        }
    };
    for (int x = r.left(); x <= r.right(); ++x)
    {
        flip(x, r.top());
        // In a rectangle one row high the top and bottom are the same pixels; flipping them twice
        // would undo the drawing. The right column is guarded in the same way.
        if (r.bottom() != r.top())
            flip(x, r.bottom());
    }
    // Leaves out the first and last rows, whose corner pixels were flipped by the loop above.
    for (int y = r.top() + 1; y < r.bottom(); ++y)
    {
        flip(r.left(), y);
        if (r.right() != r.left())
            flip(r.right(), y);
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return CLR_INVALID;
    QPoint d = ToDevice(dc, x, y);
    // A pixel outside the target or the clip is refused, which also keeps the direct write below
    // inside the image.
    if (!ClipOf(dc, QRect(d, QSize(1, 1))).contains(d))
        return CLR_INVALID;
    QImage* img = TargetImage(dc);
    if (img && Paintable(*img))
    {
        // The pixel is written without the painter, so that is closed first; the next drawing call
        // opens a new one.
        EndPainter(dc);
        img->setPixel(d, ToQRgb(color));
        return color;
    }
    QPainter* p = PainterOf(dc);
    if (!p)
        return CLR_INVALID;
    p->fillRect(QRect(d, QSize(1, 1)), ToQColor(color));
    return color;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return CLR_INVALID;
    QImage* img = TargetImage(dc);
    // Only the bounds of the image are tested here: a pixel outside the clip can still be read.
    QPoint d = ToDevice(dc, x, y);
    if (!img || !img->rect().contains(d))
        return CLR_INVALID;
    EndPainter(dc);
    return AfxColorRef(img->pixel(d));
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    GdiDC* dc = LookupDc(hdc);
    // Operations that need a source are refused, since this call has none to give.
    if (!dc || RopNeedsSource(rop))
        return FALSE;
    // A negative width or height runs to the left or upwards: x = 10 with w = -5 covers columns 5
    // to 9.
    QRect r = ToDeviceRect(dc, x, y, x + w, y + h).normalized();
    return BlitImage(dc, r, nullptr, QPoint(), rop);
}

static const QImage* SourceImage(HDC src)
{
    GdiDC* sdc = LookupDc(src);
    if (!sdc)
        return nullptr;
    // Finishes the source's pending drawing before its pixels are read. When source and
    // destination are the same context, a later PainterOf opens a fresh painter.
    EndPainter(sdc);
    return TargetImage(sdc);
}

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop)
{
    GdiDC* dc = LookupDc(dest);
    if (!dc)
        return FALSE;
    // Pattern and destination operations never look at src, so it may be null for them.
    if (!RopNeedsSource(rop))
        return PatBlt(dest, x, y, w, h, rop);
    const QImage* s = SourceImage(src);
    if (!s)
        return FALSE;
    GdiDC* sdc = LookupDc(src);
    QRect d = ToDeviceRect(dc, x, y, x + w, y + h);
    if (w < 0 || h < 0)
        return FALSE;
    // The source position goes through the source context's own origins, not those of the
    // destination.
    return BlitImage(dc, d, s, ToDevice(sdc, sx, sy), rop);
}

static bool StretchFrom(GdiDC* dc, QRect dst, const QImage& src, QRect srcRect, DWORD rop)
{
    if (dst.width() == 0 || dst.height() == 0 || srcRect.width() == 0 || srcRect.height() == 0)
        return false;
    // Only differing signs mirror the picture: a width of -20 on both sides cancels out, while 20
    // against -20 turns it left to right.
    const bool mirrorX = (dst.width() < 0) != (srcRect.width() < 0);
    const bool mirrorY = (dst.height() < 0) != (srcRect.height() < 0);
    dst = dst.normalized();
    srcRect = srcRect.normalized();
    // Equal sizes need no scaling and keep the pixels exact; the source is then not copied
    // beforehand.
    if (dst.size() == srcRect.size() && !mirrorX && !mirrorY)
        return BlitImage(dc, dst, &src, srcRect.topLeft(), rop);
    QImage part = src.copy(srcRect);
    if (mirrorX || mirrorY)
        part = part.mirrored(mirrorX, mirrorY);
    // HALFTONE asks for averaged pixels; the other modes pick the nearest one, which is faster and
    // adds no new colours.
    const auto mode =
        dc->s.stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation;
    part = part.scaled(dst.size(), Qt::IgnoreAspectRatio, mode);
    return BlitImage(dc, dst, &part, QPoint(0, 0), rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop)
{
    GdiDC* dc = LookupDc(dest);
    if (!dc)
        return FALSE;
    if (!RopNeedsSource(rop))
        return PatBlt(dest, x, y, w, h, rop);
    const QImage* s = SourceImage(src);
    if (!s)
        return FALSE;
    GdiDC* sdc = LookupDc(src);
    // Built from position and size and not through ToDeviceRect, which would put the edges in
    // order and lose the signs that StretchFrom needs for mirroring.
    QRect d(ToDevice(dc, x, y), QSize(w, h));
    QRect sr(ToDevice(sdc, sx, sy), QSize(sw, sh));
    return StretchFrom(dc, d, *s, sr, rop);
}

BOOL TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                    UINT transparent)
{
    GdiDC* dc = LookupDc(dest);
    const QImage* s = SourceImage(src);
    if (!dc || !s || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    GdiDC* sdc = LookupDc(src);
    QImage part =
        s->copy(QRect(ToDevice(sdc, sx, sy), QSize(sw, sh))).convertToFormat(QImage::Format_ARGB32);
    // The default scaling takes the nearest pixel, so the transparent colour is not blended with
    // its neighbours and still matches exactly below.
    if (part.size() != QSize(w, h))
        part = part.scaled(w, h);
    // The alpha byte is left out of the comparison, since the converted pixels are opaque and a
    // COLORREF has no alpha.
    const QRgb key = ToQRgb(transparent) & 0xFFFFFFu;
    for (int yy = 0; yy < part.height(); ++yy)
    {
        auto* row = reinterpret_cast<QRgb*>(part.scanLine(yy));
        for (int xx = 0; xx < part.width(); ++xx)
            if ((row[xx] & 0xFFFFFFu) == key)
                row[xx] = 0;
    }
    QPainter* p = PainterOf(dc);
    if (!p)
        return FALSE;
    // Blending over the destination is what makes the zeroed pixels, with alpha 0, leave it
    // unchanged.
    SetMode(dc, p, QPainter::CompositionMode_SourceOver);
    p->drawImage(ToDevice(dc, x, y), part);
    return TRUE;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    GdiDC* dc = LookupDc(hdc);
    // Only whole pictures are accepted, in one call: the first scan must be 0 and lines must cover
    // the full height.
    if (!dc || startScan != 0)
        return 0;
    QImage img = DibImage(bmi, bits, usage, dc);
    if (img.isNull() || lines < UINT(img.height()))
        return 0;
    // Source rows are counted from the bottom of the picture.
    const int top = img.height() - ySrc - int(h);
    // With a picture 100 rows high, ySrc = 20 and h = 30, top is 100 - 20 - 30 = 50, so rows 50 to
    // 79 from the top are drawn.
    QRect srcRect(xSrc, top, int(w), int(h));
    QRect inside = srcRect & img.rect();
    if (inside.isEmpty())
        return 0;
    if (!BlitImage(dc, QRect(ToDevice(dc, x, y), QSize(int(w), int(h))), &img, QPoint(xSrc, top),
                   SRCCOPY))
        return 0;
    // Counts the rows that exist in the picture, not those asked for; the clip has no influence on
    // it.
    return inside.height();
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int xSrc, int ySrc, int srcW, int srcH,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return 0;
    QImage img = DibImage(bmi, bits, usage, dc);
    if (img.isNull())
        return 0;
    // ySrc counts from the picture's lower edge, so with 100 rows, ySrc = 0 and srcH = 40 the
    // lowest 40 rows are meant and top is 60.
    const int top = img.height() - ySrc - srcH;
    if (!StretchFrom(dc, QRect(ToDevice(dc, x, y), QSize(w, h)), img, QRect(xSrc, top, srcW, srcH),
                     rop))
        return 0;
    return std::abs(srcH);
}

// ---- text ----

QString AfxQString(LPCSTR text, int count)
{
    if (!text)
        return QString();
    // A negative count means the text ends at its terminator. Otherwise count is in bytes, not
    // characters, and a terminator found earlier still ends the text.
    if (count < 0)
        return QString::fromUtf8(text);
    return QString::fromUtf8(text, qsizetype(strnlen(text, size_t(count))));
}

static QFontMetrics MetricsOf(GdiDC* dc)
{
    return QFontMetrics(FontOf(dc)->qfont());
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count,
                 const INT* dx)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    QPainter* p = PainterOf(dc);
    if (!p)
        return FALSE;
    SetMode(dc, p, QPainter::CompositionMode_SourceOver);
    QRect box = rc ? ToDeviceRect(dc, rc->left, rc->top, rc->right, rc->bottom) : QRect();
    // Done before the test for empty text, so a call with ETO_OPAQUE and no text works as a plain
    // fill of the box.
    if (rc && (options & ETO_OPAQUE))
        FillSolid(dc, p, box, dc->s.bk);
    QString s = text ? AfxQString(text, int(count)) : QString();
    if (s.isEmpty())
        return TRUE;
    const QFont& font = FontOf(dc)->qfont();
    QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(s);
    QPoint at = ToDevice(dc, x, y);
    // The bits of TA_RIGHT are contained in those of TA_CENTER, so the field is masked out and
    // compared whole; testing single bits would take centred text for right-aligned.
    const UINT halign = dc->s.align & TA_CENTER;
    if (halign == TA_CENTER)
        at.rx() -= width / 2;
    else if (halign == TA_RIGHT)
        at.rx() -= width;
    const UINT valign = dc->s.align & TA_BASELINE;
    // Turns the three vertical alignments into the top of the text cell. With an ascent of 12 and
    // y = 100 on the baseline, the top is 88.
    int top = valign == TA_BASELINE ? at.y() - fm.ascent()
              : valign == TA_BOTTOM ? at.y() - fm.height()
                                    : at.y();
    // Pen, font and clip are changed only between save and restore. The painter then still matches
    // the record in dc->applied, and ReadyPainter may go on skipping calls.
    p->save();
    if (rc && (options & ETO_CLIPPED))
        p->setClipRect(box, Qt::IntersectClip);
    if (dc->s.bkMode == OPAQUE)
        p->fillRect(QRect(at.x(), top, width, fm.height()), ToQColor(dc->s.bk));
    p->setFont(font);
    p->setPen(ToQColor(dc->s.text));
    // Qt places text by its baseline, so the ascent is added back to the top.
    p->drawText(QPoint(at.x(), top + fm.ascent()), s);
    p->restore();
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count)
{
    // A negative count draws nothing here, whereas DrawTextA reads on to the terminator.
    return ExtTextOutA(hdc, x, y, 0, nullptr, text, UINT(std::max(count, 0)), nullptr);
}

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rc, UINT format)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !rc || !text)
        return 0;
    QString s = AfxQString(text, count);
    const QFont& font = FontOf(dc)->qfont();
    QFontMetrics fm(font);
    // The DT_ format is translated into one Qt flag word, used both for measuring and for drawing
    // so that the two agree.
    int flags = 0;
    // Unless switched off, an ampersand underlines the next letter instead of being drawn.
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical centring and bottom alignment count only for single-line text; other text starts at
    // the top.
    if (format & DT_SINGLELINE)
    {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    }
    else
    {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    QRect r = ToDeviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    {
        const auto mode = (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
        // Each line is shortened by itself, since elidedText treats its input as a single line.
        // The mnemonic flag is passed on so that ampersands are not counted in the width.
        QStringList lines = s.split('\n');
        for (QString& line : lines)
            line = fm.elidedText(line, mode, std::max(r.width(), 0), flags & Qt::TextShowMnemonic);
        s = lines.join('\n');
    }
    if (format & DT_CALCRECT)
    {
        // Measures only. Text that wraps keeps the rectangle's width as its limit, at least 1;
        // other text gets an area of 2^20 pixels so that no edge limits it.
        QRect area = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE)
                         ? QRect(r.left(), r.top(), std::max(r.width(), 1), 1 << 20)
                         : QRect(r.left(), r.top(), 1 << 20, 1 << 20);
        QRect b = fm.boundingRect(
            area,
            (flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom)) |
                Qt::AlignLeft | Qt::AlignTop,
            s);
        int height = s.isEmpty() ? fm.height() : b.height();
        // Left and top stay as given and the other two edges are moved. Sizes need no conversion,
        // since logical and device units differ only by the origins.
        rc->right = rc->left + (s.isEmpty() ? 0 : b.width());
        rc->bottom = rc->top + height;
        return height;
    }
    QPainter* p = PainterOf(dc);
    if (!p)
        return 0;
    p->save();
    // Set directly and not through SetMode: the restore below brings the old mode back, so the
    // recorded mode stays right.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!(format & DT_NOCLIP))
        p->setClipRect(r, Qt::IntersectClip);
    QRect bounds = fm.boundingRect(r, flags, s);
    // The background covers only the text's bounds, not the whole rectangle.
    if (dc->s.bkMode == OPAQUE && !s.isEmpty())
        p->fillRect(bounds, ToQColor(dc->s.bk));
    p->setFont(font);
    p->setPen(ToQColor(dc->s.text));
    p->drawText(r, flags, s);
    p->restore();
    return s.isEmpty() ? 0 : bounds.height();
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !size)
        return FALSE;
    QFontMetrics fm = MetricsOf(dc);
    size->cx = fm.horizontalAdvance(AfxQString(text, count));
    size->cy = fm.height();
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRIC tm)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !tm)
        return FALSE;
    GdiFont* f = FontOf(dc);
    QFontMetrics fm(f->qfont());
    *tm = TEXTMETRICA{};
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // The part of the cell above the character height. A cell of 16 for a pixel size of 13 gives
    // 3; the result is never negative.
    tm->tmInternalLeading = std::max(0, fm.height() - f->qfont().pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    // A weight of 0 in the LOGFONT means "default" and is reported as normal.
    tm->tmWeight = f->lf.lfWeight ? f->lf.lfWeight : FW_NORMAL;
    tm->tmItalic = f->lf.lfItalic;
    tm->tmUnderlined = f->lf.lfUnderline;
    tm->tmStruckOut = f->lf.lfStrikeOut;
    tm->tmCharSet = f->lf.lfCharSet;
    tm->tmPitchAndFamily = f->lf.lfPitchAndFamily;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    return TRUE;
}

// ======================= printing =======================

HDC AfxCreatePrinterDC(std::unique_ptr<QPagedPaintDevice> device)
{
    // The context is made on the bare pointer, then takes the owner over below. With a null device
    // no context is made and null is returned.
    HDC hdc = AfxCreateDeviceDC(device.get());
    if (GdiDC* dc = LookupDc(hdc))
    {
        dc->printer = true;
        // From here the context owns the device, and DeleteDC destroys both.
        dc->ownedDevice = std::move(device);
    }
    return hdc;
}

int StartDocA(HDC hdc, const DOCINFOA*)
{
    GdiDC* dc = LookupDc(hdc);
    // A document can only be started on a printer context and not inside another. Pages then
    // follow as StartPage and EndPage pairs until EndDoc or AbortDoc.
    if (!dc || !dc->printer || dc->inDoc)
        return SP_ERROR;
    dc->inDoc = true;
    dc->pageStarted = false;
    dc->pagesDone = 0;
    return 1;
}

int StartPage(HDC hdc)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !dc->inDoc || dc->pageStarted)
        return SP_ERROR;
    // The first page is the device's own; every later one is a new page of it.
    if (dc->pagesDone > 0)
    {
        // The painter must be active before a new page can be asked for. On the first page
        // pagesDone is 0 and this is skipped; on the second it is 1 and newPage runs.
        QPainter* p = PainterOf(dc);
        if (!p || !static_cast<QPagedPaintDevice*>(dc->device)->newPage())
            return SP_ERROR;
    }
    dc->pageStarted = true;
    return 1;
}

int EndPage(HDC hdc)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !dc->inDoc || !dc->pageStarted)
        return SP_ERROR;
    // A page with nothing drawn on it still counts: the painter opens the document.
    if (!PainterOf(dc))
        return SP_ERROR;
    dc->pageStarted = false;
    ++dc->pagesDone;
    return 1;
}

int EndDoc(HDC hdc)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !dc->inDoc)
        return SP_ERROR;
    // Closes a page left open, so it is counted and its document opened even if nothing was drawn.
    if (dc->pageStarted)
        EndPage(hdc);
    // Ending the painter finishes the output; the context can then start another document.
    EndPainter(dc);
    dc->inDoc = false;
    return 1;
}

int AbortDoc(HDC hdc)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || !dc->inDoc)
        return SP_ERROR;
    EndPainter(dc);
    dc->inDoc = false;
    dc->pageStarted = false;
    return 1;
}

// ======================= rectangles =======================

BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom)
{
    if (!rc)
        return FALSE;
    *rc = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rc)
{
    return SetRect(rc, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dst, const RECT* src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rc)
{
    // A null rectangle counts as empty, and so does one with its edges reversed.
    return !rc || rc->right <= rc->left || rc->bottom <= rc->top;
}

BOOL PtInRect(const RECT* rc, POINT pt)
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not: in 0 to
    // 10, x = 10 is outside.
    return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

BOOL OffsetRect(LPRECT rc, int dx, int dy)
{
    if (!rc)
        return FALSE;
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT rc, int dx, int dy)
{
    if (!rc)
        return FALSE;
    // Each side moves by the full amount, so dx = 2 widens the rectangle by 4. Negative values
    // shrink it and may turn its edges around.
    rc->left -= dx;
    rc->right += dx;
    rc->top -= dy;
    rc->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Built in a local first, so dst may be the same rectangle as a or b.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r))
    {
        // Rectangles that only touch share no pixels and count as not meeting: 0 to 10 and 10 to
        // 20 give an empty result.
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    // An empty rectangle adds nothing, so the other is copied; stretching the union to its
    // position would include area that neither covers.
    if (IsRectEmpty(a))
        *dst = *b;
    else if (IsRectEmpty(b))
        *dst = *a;
    else
        *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(dst);
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

QFont AfxQFont(HFONT font)
{
    auto* f = LookupObjectAs<GdiFont>(font, OBJ_FONT);
    // A handle that is not a live font gives the font of an all-zero LOGFONT, so the caller has a
    // usable font in every case.
    return f ? f->qfont() : AfxQFontFromLog(LOGFONTA{});
}

// ---- for tests of leaks ----
int AfxGdiObjectCount(DWORD type)
{
    std::lock_guard<std::mutex> guard(g_lock);
    int n = 0;
    // The test for a context comes first because a GdiDC must not be read as a GdiObj to look for
    // a stock flag.
    for (auto& [p, t] : LiveTable())
        if (t == type && (t == OBJ_DC || !static_cast<const GdiObj*>(p)->stock))
            ++n;
    return n;
}

// ======================= bitmaps from images, icons, DrawState =======================

HBITMAP AfxCreateBitmap(const QImage& image)
{
    if (image.isNull() || !ValidSize(image.width(), image.height()))
        return nullptr;
    auto* b = new GdiBitmap;
    // Alpha is dropped in this format; AfxCreateIcon keeps it for pictures with transparent parts.
    b->image = image.convertToFormat(QImage::Format_RGB32);
    if (b->image.isNull())
    {
        delete b;
        return nullptr;
    }
    return reinterpret_cast<HBITMAP>(TrackObject(b));
}

HICON AfxCreateIcon(const QImage& image)
{
    if (image.isNull() || !ValidSize(image.width(), image.height()))
        return nullptr;
    auto* i = new GdiIcon;
    // Icons keep their transparency in the alpha channel of a single image and have no separate
    // mask.
    i->image = image.convertToFormat(QImage::Format_ARGB32);
    return reinterpret_cast<HICON>(TrackObject(i));
}

QImage AfxIconImage(HICON icon)
{
    auto* i = LookupObjectAs<GdiIcon>(icon, kObjIcon);
    return i ? i->image : QImage();
}

BOOL AfxDrawImage(HDC hdc, int x, int y, const QImage& image)
{
    GdiDC* dc = LookupDc(hdc);
    if (!dc || image.isNull())
        return FALSE;
    QPainter* p = PainterOf(dc);
    if (!p)
        return FALSE;
    SetMode(dc, p, QPainter::CompositionMode_SourceOver);
    p->drawImage(ToDevice(dc, x, y), image);
    return TRUE;
}

// The colour where the mask is black; the mask's white pixels are transparent.
QImage AfxMaskedImage(const QImage& colour, const QImage* mask)
{
    QImage out = colour.convertToFormat(QImage::Format_ARGB32);
    if (!mask)
        return out;
    const QImage m = mask->convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height() && y < m.height(); ++y)
    {
        // Where the mask is smaller than the picture, the pixels beyond it keep their colour.
        auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        for (int x = 0; x < out.width() && x < m.width(); ++x)
            if ((s[x] & 0xFFFFFFu) == 0xFFFFFFu)
                d[x] = 0;
    }
    return out;
}

HICON CreateIconIndirect(PICONINFO info)
{
    if (!info)
        return nullptr;
    // Both bitmaps must be valid. Their pixels are copied into the icon, so the caller still owns
    // the bitmaps and may delete them.
    const QImage* colour = AfxBitmapImage(info->hbmColor);
    const QImage* mask = AfxBitmapImage(info->hbmMask);
    if (!colour || !mask)
        return nullptr;
    return AfxCreateIcon(AfxMaskedImage(*colour, mask));
}

BOOL GetIconInfo(HICON icon, PICONINFO info)
{
    auto* i = LookupObjectAs<GdiIcon>(icon, kObjIcon);
    if (!i || !info)
        return FALSE;
    // As the system gives them: the colour black where transparent, the mask white there.
    QImage colour(i->image.size(), QImage::Format_RGB32);
    QImage mask(i->image.size(), QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
        {
            const QRgb px = i->image.pixel(x, y);
            // A mask has no half tones, so alpha is cut at 128: a pixel at 127 becomes fully
            // transparent and one at 128 fully opaque.
            const bool clear = qAlpha(px) < 128;
            colour.setPixel(x, y, clear ? qRgb(0, 0, 0) : (px | 0xFF000000u));
            mask.setPixel(x, y, clear ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    info->fIcon = TRUE;
    info->xHotspot = DWORD(colour.width() / 2);
    info->yHotspot = DWORD(colour.height() / 2);
    // These are new bitmaps that belong to the caller, who must delete both with DeleteObject.
    info->hbmColor = AfxCreateBitmap(colour);
    info->hbmMask = AfxCreateBitmap(mask);
    return info->hbmColor && info->hbmMask;
}

BOOL DestroyIcon(HICON icon)
{
    auto* i = LookupObjectAs<GdiIcon>(icon, kObjIcon);
    if (!i)
        return FALSE;
    UntrackObject(i);
    delete i;
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT)
{
    auto* i = LookupObjectAs<GdiIcon>(icon, kObjIcon);
    if (!i)
        return FALSE;
    // A size of 0 stands for the icon's own, so scaling happens only when a given size really
    // differs.
    if ((cx && cx != i->image.width()) || (cy && cy != i->image.height()))
        return AfxDrawImage(hdc, x, y,
                            i->image.scaled(cx ? cx : i->image.width(), cy ? cy : i->image.height(),
                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return AfxDrawImage(hdc, x, y, i->image);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL DrawStateA(HDC hdc, HBRUSH, DRAWSTATEPROC, LPARAM data, WPARAM, int x, int y, int cx, int cy,
                UINT flags)
{
    QImage image;
    // The low four bits name the kind of picture, and the bits above them carry states such as
    // DSS_DISABLED.
    switch (flags & 0x000F)
    {
        case DST_ICON:
            image = AfxIconImage(reinterpret_cast<HICON>(data));
            break;
        case DST_BITMAP:
            if (const QImage* b = AfxBitmapImage(reinterpret_cast<HBITMAP>(data)))
                image = b->convertToFormat(QImage::Format_ARGB32);
            break;
        default:
            return FALSE; // text and callback drawing are not used by the program
    }
    if (image.isNull())
        return FALSE;
    // A smaller size cuts the picture off at the right and bottom and does not scale it; a larger
    // one changes nothing.
    if ((cx > 0 && cx < image.width()) || (cy > 0 && cy < image.height()))
        image = image.copy(0, 0, cx > 0 ? cx : image.width(), cy > 0 ? cy : image.height());
    if (!(flags & DSS_DISABLED))
        return AfxDrawImage(hdc, x, y, image);
    // Embossed: the shape in the highlight colour one pixel down and right, then in the shadow.
    auto shape = [&](COLORREF c)
    {
        QImage s(image.size(), QImage::Format_ARGB32);
        const QRgb fill = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        for (int j = 0; j < image.height(); ++j)
        {
            const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(j));
            auto* d = reinterpret_cast<QRgb*>(s.scanLine(j));
            // Keeps only the outline of the picture: pixels at least half opaque take the one
            // colour, the rest become transparent.
            for (int i = 0; i < image.width(); ++i)
                d[i] = qAlpha(src[i]) >= 128 ? fill : 0;
        }
        return s;
    };
    return AfxDrawImage(hdc, x + 1, y + 1, shape(GetSysColor(COLOR_3DHILIGHT))) &&
           AfxDrawImage(hdc, x, y, shape(GetSysColor(COLOR_3DSHADOW)));
}

HDC afxgdi::CreateScreenDc()
{
    // A memory context that still holds the shared 1 x 1 bitmap, so nothing can be drawn through
    // it. It serves for questions: the screen flag makes GetDeviceCaps answer with the screen's
    // size and depth.
    HDC screen = CreateCompatibleDC(nullptr);
    if (GdiDC* dc = LookupDc(screen))
        dc->screen = true;
    return screen;
}
