// Where the GDI layer meets Qt: windows, printing, screenshots and tests reach the images behind
// handles through these calls.
#pragma once

#include "afx/WinGdi.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QPaintDevice;

// A device context drawing into a paint device the caller owns (a window's back buffer, a
// printer). The device must outlive the context; DeleteDC ends the drawing.
HDC AfxCreateDeviceDC(QPaintDevice* device);
class QPagedPaintDevice;
// A printer context that owns its paged device (a printer, a PDF writer); StartDoc..EndDoc
// print on it, DeleteDC ends it.
HDC AfxCreatePrinterDC(std::unique_ptr<QPagedPaintDevice> device);
// The image behind a bitmap handle (null for anything else). Drawing contexts that hold the
// bitmap selected have finished their pending drawing when this returns.
QImage* AfxBitmapImage(HBITMAP bitmap);
// A bitmap holding a copy of the image; DeleteObject frees it.
HBITMAP AfxCreateBitmap(const QImage& image);
// An icon of the image (its alpha is the mask); DestroyIcon frees it. Null for a null image.
HICON AfxCreateIcon(const QImage& image);
// The picture of an icon (ARGB32), null for anything else.
QImage AfxIconImage(HICON icon);
// The colour as ARGB32, transparent where the mask (when given) is white.
QImage AfxMaskedImage(const QImage& colour, const QImage* mask);
// Blends the image onto the context at a logical point, within its clipping.
BOOL AfxDrawImage(HDC hdc, int x, int y, const QImage& image);
// The Qt font a font handle stands for, with the Windows face mapped to an installed one.
QFont AfxQFont(HFONT font);
QFont AfxQFontFromLog(const LOGFONTA& lf);
// Loads our font substitutes (Windows face names to installed faces) into fontconfig. Called
// once before the first QApplication; later calls do nothing.
void AfxInitFonts();

inline QColor AfxQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF AfxColorRef(QRgb c)
{
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Live GDI objects of one type (OBJ_FONT, OBJ_BITMAP, OBJ_DC...), stock objects left out.
int AfxGdiObjectCount(DWORD type);

// Text in the system is UTF-8 bytes; count -1 means up to the terminating zero.
QString AfxQString(LPCSTR text, int count = -1);

class QApplication;
// The application object of the process, made on first call (tests and tools; the program makes
// its own at start-up). Without a display it runs on Qt's offscreen platform.
QApplication* AfxEnsureApplication();

// Test hook: the screen context (GetDC with no window) answers this size and depth instead of
// the screen's; a width of 0 goes back to the screen.
void AfxSetScreenOverride(int width, int height, int bitsPerPixel);

// The window as it is drawn now, with its children (painted on demand), for screenshots.
QImage AfxGrabWindow(HWND hwnd);

class QPainter;
class QRegion;
// Pixels a window shows straight from memory that is not its own (a presented surface): its
// widget's paint calls this with a painter on the window, translated to the client area, and the
// client region to paint; it draws what it holds of that region and answers the part it drew.
// The rest comes from the window's own picture as usual.
using AfxDirectPaint = std::function<QRegion(QPainter& painter, const QRegion& rgnClient)>;
// User-interface thread: sets the window's direct paint (empty: none); FALSE without a widget.
BOOL AfxSetDirectPaint(HWND hwnd, AfxDirectPaint paint);

class QWidget;
// The Qt widget of a window (to give it input in tests), or null.
QWidget* AfxWidgetOf(HWND hwnd);
