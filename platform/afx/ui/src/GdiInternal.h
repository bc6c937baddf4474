// The objects behind GDI handles. Private to the UI layer.
#pragma once

#include "afx/AfxQt.h"
#include "afx/WinGdi.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace afxgdi
{

// A number no other object of the process ever had: a context remembers what it last gave
// its painter by serial, since a deleted object's address may come back for a new one.
uint64_t NextGdiSerial();

struct GdiObj
{
    explicit GdiObj(DWORD t) : type(t) {}
    virtual ~GdiObj() = default;
    DWORD type;
    const uint64_t serial = NextGdiSerial();
    bool stock = false;
    int selected = 0; // device contexts holding it selected
};

struct GdiPen : GdiObj
{
    GdiPen() : GdiObj(OBJ_PEN) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    QPen qpen;             // made with the object, which never changes afterwards
    bool hairline = false; // a solid line one pixel wide
};

struct GdiBrush : GdiObj
{
    GdiBrush() : GdiObj(OBJ_BRUSH) {}
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QBrush qbrush; // made with the object, which never changes afterwards
};

struct GdiFont : GdiObj
{
    GdiFont() : GdiObj(OBJ_FONT) {}
    LOGFONTA lf{};
    // Made on first use: Qt fonts need the application object, GDI objects do not.
    const QFont& qfont()
    {
        std::call_once(made, [this] { font = AfxQFontFromLog(lf); });
        return font;
    }

private:
    std::once_flag made;
    QFont font;
};

struct GdiBitmap : GdiObj
{
    GdiBitmap() : GdiObj(OBJ_BITMAP) {}
    QImage image; // never copied by value: a DIB section hands out its bits pointer
    WORD bitsPixel = 32;
    bool section = false;
};

// Icons are user objects in the system; they share the table so stale handles fail alike.
constexpr DWORD kObjIcon = 0x100;

struct GdiIcon : GdiObj
{
    GdiIcon() : GdiObj(kObjIcon) {}
    QImage image; // ARGB32: the mask is the alpha channel
};

struct GdiRegion : GdiObj
{
    GdiRegion() : GdiObj(OBJ_REGION) {}
    QRegion region;
};

struct GdiPalette : GdiObj
{
    GdiPalette() : GdiObj(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

struct DcState
{
    GdiPen* pen = nullptr;
    GdiBrush* brush = nullptr;
    GdiFont* font = nullptr;
    GdiPalette* palette = nullptr;
    GdiBitmap* bitmap = nullptr;
    COLORREF text = 0;
    COLORREF bk = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    UINT align = TA_LEFT | TA_TOP;
    QPoint viewportOrg;
    QPoint windowOrg;
    QPoint current;
    bool hasClip = false;
    QRegion clip; // device coordinates
};

struct GdiDC
{
    bool memory = false;
    bool screen = false;            // GetDC(NULL): answers the screen's size and depth
    QPaintDevice* device = nullptr; // for window and printer contexts
    DcState s;
    std::vector<DcState> saved;
    std::unique_ptr<QPainter> painter;
    // What the painter was last given, so that a run of calls with the same pen, brush and
    // mode sets nothing. Serial 0 stands for no object; the defaults for not given yet.
    struct Applied
    {
        uint64_t pen = UINT64_MAX;
        uint64_t brush = UINT64_MAX;
        int mode = -1;
    } applied;
    // Printer contexts: a document is open between StartDoc and EndDoc.
    bool printer = false;
    std::unique_ptr<QPaintDevice> ownedDevice; // a printer context's device, deleted with it
    bool inDoc = false;
    bool pageStarted = false;
    int pagesDone = 0;
};

// A memory context that answers the screen's size and depth (GetDC with no window).
HDC CreateScreenDc();

} // namespace afxgdi
