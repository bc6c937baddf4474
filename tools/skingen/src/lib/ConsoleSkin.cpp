/*
 * Draws the console's pictures with Qt painters and writes them to files. Small helpers for
 * colours, fonts, faces and icons feed Buttons, which draws a cell once per state; the atlas,
 * backgrounds, tiles, clock digits and clip frames are put together from these on images of their
 * own. WriteConsoleSkin runs the whole job: it makes the folders, draws each picture and hands it
 * to SaveBmp24, which shares WriteBmp with SaveBmp4, while clip frames go out as PNG. The helpers
 * share the painter's state: many leave their pen, brush and font behind and switch antialiasing
 * off when done, so later code sets what it needs.
 */
#include "skingen/ConsoleSkin.h"

#include "devicesetup/SetupSkinCells.h"
#include "shell/SkinCells.h"
#include "skingen/EMapIcons.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

namespace skin
{
namespace
{
using skincells::Cell;

// Both backgrounds and the setup picture have this size, and the coordinates written in the layout
// functions below are pixels of it.
constexpr int kConsoleWidth = 1024;
constexpr int kConsoleHeight = 768;

// Splits 0xRRGGBB into an opaque colour: 0x14181D becomes red 20, green 24, blue 29.
QColor Rgb(unsigned rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The look of one button state: face gradient, border and foreground.
struct Look
{
    // Each is 0xRRGGBB. fg is also handed to the cell's content, so icons and captions change
    // colour with the state.
    unsigned top, bottom, border, fg;
};
// Buttons uses the state number as index here and as column in the atlas, so the rows must keep
// the order of ButtonState. A state added without a row would come out black, as missing rows are
// zero.
constexpr Look kLooks[skincells::kStates] = {
    {0x2B333C, 0x222930, 0x3B4550, 0xC9D1D9}, // normal
    {0x37424D, 0x2C353F, 0x5B7590, 0xFFFFFF}, // hover
    {0x1F5283, 0x183F64, 0x4A9FEA, 0xFFFFFF}, // pressed or checked
    {0x7A4E14, 0x5C3A0F, 0xE8A33A, 0xFFFFFF}, // lit
};

// Sizes are in pixels rather than points, so the pictures do not depend on the screen resolution
// of the machine that draws them. Sizes are rounded, 13.5 to 14 for example, and held at 1 or more
// because Qt refuses a pixel size of 0.
QFont UiFont(double pixels, bool bold = true, bool condensed = false)
{
    QFont f(condensed ? "DejaVu Sans Condensed" : "DejaVu Sans");
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Draws with the antialiasing the painter has at the moment. The half-pixel inset puts the middle
// of the one-pixel border on pixel centres: in a cell 24 wide the outline runs from 0.5 to 23.5,
// so it does not spill into the next state's picture.
void Face(QPainter& p, const QRectF& r, const Look& look, double radius)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Rgb(look.top));
    g.setColorAt(1, Rgb(look.bottom));
    p.setPen(QPen(Rgb(look.border), 1));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Leaves its font and pen set on the painter, so a caller that goes on drawing lines must set its
// own pen again.
void Text(QPainter& p, const QRectF& r, const QString& text, const QFont& font, QColor colour,
          int flags = Qt::AlignCenter)
{
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, flags, text);
}

// Paints the background of a cell before its states are drawn, so nothing of the magenta
// atlas ground shows through the rounded corners.
void Ground(QPainter& p, const QRectF& r, unsigned rgb)
{
    p.fillRect(r, Rgb(rgb));
}

using Content = std::function<void(QPainter&, const QRectF&, QColor, int)>;

// All state pictures of one button cell: a rounded face per state, then the content.
void Buttons(QPainter& p, const Cell& cell, const Content& content, unsigned ground = kPanel,
             double radius = 3)
{
    // State s lies s cell widths to the right of the cell's corner: for a cell at x 100 that is 24
    // wide, the pressed picture (s = 2) starts at 148. A cell therefore takes up kStates times its
    // width in the picture.
    for (int s = 0; s < skincells::kStates; ++s)
    {
        const QRectF r(cell.x + s * cell.cx, cell.y, cell.cx, cell.cy);
        Ground(p, r, ground);
        // The radius is held to a third of the shorter side, so small cells keep straight edges: a
        // cell of 24 x 21 asked for radius 14 gets 7.
        Face(p, r, kLooks[s], std::min(radius, std::min(cell.cx, cell.cy) / 3.0));
        // The clip keeps wide captions and icons of fixed size from running into the neighbouring
        // state. Save and restore also undo any pen, font or antialiasing that the content leaves
        // behind, so each state starts alike.
        p.save();
        p.setClipRect(r);
        content(p, r, Rgb(kLooks[s].fg), s);
        p.restore();
    }
}

Content Label(const QString& text, double pixels, bool condensed = false)
{
    // The captures are copies, so the returned content stays valid after the arguments are gone.
    // Its last parameter, the state number, is unused because the colour already carries the
    // state.
    return [=](QPainter& p, const QRectF& r, QColor fg, int)
    { Text(p, r, text, UiFont(pixels, true, condensed), fg); };
}

// Leaves the painter without a pen, so outlines drawn afterwards need theirs set again, as the
// speaker icon does.
void Fill(QPainter& p, const QPainterPath& path, QColor c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

// A triangle pointing in direction d ('l', 'r', 'u', 'd') inside r.
QPainterPath Triangle(const QRectF& r, char d)
{
    QPainterPath path;
    // The tip lies in the middle of the side pointed to and the base on the opposite side: 'r' in
    // a box from (0, 0) to (8, 8) gives (0, 0), (8, 4), (0, 8). A letter other than 'l', 'r' or
    // 'u' points down.
    switch (d)
    {
        case 'l':
            path.moveTo(r.right(), r.top());
            path.lineTo(r.left(), r.center().y());
            path.lineTo(r.right(), r.bottom());
            break;
        case 'r':
            path.moveTo(r.left(), r.top());
            path.lineTo(r.right(), r.center().y());
            path.lineTo(r.left(), r.bottom());
            break;
        case 'u':
            path.moveTo(r.left(), r.bottom());
            path.lineTo(r.center().x(), r.top());
            path.lineTo(r.right(), r.bottom());
            break;
        default:
            path.moveTo(r.left(), r.top());
            path.lineTo(r.center().x(), r.bottom());
            path.lineTo(r.right(), r.top());
            break;
    }
    path.closeSubpath();
    return path;
}

QRectF Centred(const QRectF& r, double w, double h)
{
    // The result may start at half pixels: a 7 x 7 box in a 16 x 15 button starts at (4.5, 4).
    // Callers that use it for shapes draw them antialiased.
    return QRectF(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
}

// Icons of the command column: drawn in the upper part, the caption below.
void CommandIcon(QPainter& p, const QRectF& r, QColor fg, const QString& kind)
{
    // The icon's box is 20 x 18 and runs from 9 to 27 pixels below the top of the cell. The
    // caption of CommandButton starts 16 pixels above the bottom, so a cell needs a height of at
    // least 43 to keep the two apart.
    const QRectF box = Centred(QRectF(r.x(), r.y() + 4, r.width(), 28), 20, 18);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(fg, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The kinds are plain strings matched here; a name that fits no branch leaves the button with
    // its face and caption but no icon.
    if (kind == "live" || kind == "liveon")
    {
        p.drawRoundedRect(box.adjusted(0, 0, 0, -4), 2, 2);
        p.drawLine(QPointF(box.center().x() - 4, box.bottom()),
                   QPointF(box.center().x() + 4, box.bottom()));
        // Fill has removed the pen and changed the brush by the time the dot is drawn, which is
        // why the dot sets both itself.
        Fill(p, Triangle(Centred(box.adjusted(0, 0, 0, -4), 6, 7), 'r'), fg);
        if (kind == "liveon")
        {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xFF, 0x5A, 0x5A));
            p.drawEllipse(QPointF(box.right() - 1, box.top() + 1), 2.5, 2.5);
        }
    }
    else if (kind == "search")
    {
        p.drawEllipse(QPointF(box.center().x() - 2, box.center().y() - 2), 6, 6);
        p.drawLine(QPointF(box.center().x() + 2.5, box.center().y() + 2.5),
                   QPointF(box.center().x() + 8, box.center().y() + 8));
    }
    else if (kind == "setup")
    {
        const QPointF c = box.center();
        // Eight teeth, 45 degrees apart, each from radius 6 on the ring to 8.5. For i = 2 the
        // tooth points straight down, since y grows downwards.
        for (int i = 0; i < 8; ++i)
        {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + 6 * std::cos(a), c.y() + 6 * std::sin(a)),
                       QPointF(c.x() + 8.5 * std::cos(a), c.y() + 8.5 * std::sin(a)));
        }
        p.drawEllipse(c, 6, 6);
        p.drawEllipse(c, 2.2, 2.2);
    }
    else if (kind == "connect" || kind == "connected")
    {
        const QPointF c = box.center();
        // The two plug halves meet at the centre. In "disconnect" below they stand 4 pixels apart,
        // from -2 to +2, with a slanted line through the gap.
        p.drawRoundedRect(QRectF(c.x() - 9, c.y() - 3.5, 9, 7), 3.5, 3.5);
        p.drawRoundedRect(QRectF(c.x(), c.y() - 3.5, 9, 7), 3.5, 3.5);
        if (kind == "connected")
        {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x4C, 0xD2, 0x7A));
            p.drawEllipse(QPointF(box.right() - 1, box.top() + 1), 2.5, 2.5);
        }
    }
    else if (kind == "disconnect")
    {
        const QPointF c = box.center();
        p.drawRoundedRect(QRectF(c.x() - 11, c.y() - 3.5, 9, 7), 3.5, 3.5);
        p.drawRoundedRect(QRectF(c.x() + 2, c.y() - 3.5, 9, 7), 3.5, 3.5);
        p.drawLine(QPointF(c.x() - 2, c.y() - 7), QPointF(c.x() + 2, c.y() + 7));
    }
    // Switched off, not put back to its earlier value: code that wants smooth edges after this
    // call must ask for them again.
    p.setRenderHint(QPainter::Antialiasing, false);
}

void CommandButton(QPainter& p, const Cell& cell, const QString& icon, const QString& caption)
{
    Buttons(p, cell,
            [=](QPainter& q, const QRectF& r, QColor fg, int)
            {
                CommandIcon(q, r, fg, icon);
                // The caption takes the strip from 16 to 3 pixels above the cell's bottom edge, in
                // a small condensed face so that longer words fit the width.
                Text(q, QRectF(r.x(), r.bottom() - 16, r.width(), 13), caption,
                     UiFont(7, true, true), fg);
            });
}

// A small vector icon centred in r for the smaller buttons.
void SmallIcon(QPainter& p, const QRectF& r, QColor fg, const QString& kind)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(fg, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    if (kind == "close")
    {
        // The cross grows with the cell: in one of 20 x 16 its arms reach 3.2 pixels from the
        // centre. Most other kinds have fixed sizes, and in a small cell the clip set by Buttons
        // cuts them.
        const double d = std::min(r.width(), r.height()) * 0.2;
        p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
        p.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
    }
    else if (kind == "min")
        p.drawLine(QPointF(c.x() - 4, c.y() + 3), QPointF(c.x() + 4, c.y() + 3));
    else if (kind == "max")
        p.drawRect(QRectF(c.x() - 4, c.y() - 4, 8, 8));
    else if (kind == "help")
        Text(p, r, "?", UiFont(11), fg);
    else if (kind == "mic")
    {
        p.drawRoundedRect(QRectF(c.x() - 2, c.y() - 6, 4, 8), 2, 2);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 180 and spanning 180 gives the lower half, whose lowest point at c.y + 4 is
        // where the stem starts.
        p.drawArc(QRectF(c.x() - 4.5, c.y() - 4, 9, 8), 180 * 16, 180 * 16);
        p.drawLine(QPointF(c.x(), c.y() + 4), QPointF(c.x(), c.y() + 6));
    }
    else if (kind == "pin")
    {
        QPainterPath path;
        // From the tip 5 pixels below the centre, one curve bulges up the left side to the top at
        // -6, and the next comes back down the right side to the tip.
        path.moveTo(c.x(), c.y() + 5);
        path.cubicTo(c.x() - 6, c.y() - 1, c.x() - 3, c.y() - 6, c.x(), c.y() - 6);
        path.cubicTo(c.x() + 3, c.y() - 6, c.x() + 6, c.y() - 1, c.x(), c.y() + 5);
        Fill(p, path, fg);
    }
    else if (kind == "up" || kind == "down")
    {
        // Takes half the width and 40 percent of the height, up to 10 x 6, so one drawing serves
        // spinners and larger buttons: a cell of 14 x 10 gets a triangle of 7 x 4.
        const double w = std::min(r.width() * 0.5, 10.0), h = std::min(r.height() * 0.4, 6.0);
        Fill(p, Triangle(Centred(r, w, h), kind == "up" ? 'u' : 'd'), fg);
    }
    else if (kind == "full")
    {
        const QRectF b = Centred(r, 14, 12);
        const double k = 4;
        // Each corner is an open line of three points with arms of length k, so the middle of each
        // side stays empty.
        p.drawPolyline(QPolygonF(
            {QPointF(b.left(), b.top() + k), b.topLeft(), QPointF(b.left() + k, b.top())}));
        p.drawPolyline(QPolygonF(
            {QPointF(b.right() - k, b.top()), b.topRight(), QPointF(b.right(), b.top() + k)}));
        p.drawPolyline(QPolygonF({QPointF(b.left(), b.bottom() - k), b.bottomLeft(),
                                  QPointF(b.left() + k, b.bottom())}));
        p.drawPolyline(QPolygonF({QPointF(b.right() - k, b.bottom()), b.bottomRight(),
                                  QPointF(b.right(), b.bottom() - k)}));
    }
    else if (kind == "disk")
    {
        const QRectF b = Centred(r, 18, 18);
        p.drawRoundedRect(b, 2, 2);
        p.drawRect(QRectF(b.x() + 4, b.y(), 10, 6));
        p.drawRect(QRectF(b.x() + 3, b.y() + 10, 12, 8));
    }
    else if (kind == "print")
    {
        const QRectF b = Centred(r, 20, 18);
        p.drawRect(QRectF(b.x() + 5, b.y(), 10, 6));
        p.drawRoundedRect(QRectF(b.x(), b.y() + 6, 20, 8), 2, 2);
        p.drawRect(QRectF(b.x() + 5, b.y() + 11, 10, 7));
    }
    else if (kind == "sun")
    {
        p.drawEllipse(c, 4, 4);
        for (int i = 0; i < 8; ++i)
        {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + 6.5 * std::cos(a), c.y() + 6.5 * std::sin(a)),
                       QPointF(c.x() + 9 * std::cos(a), c.y() + 9 * std::sin(a)));
        }
    }
    else if (kind == "speaker")
    {
        QPainterPath path;
        path.moveTo(c.x() - 8, c.y() - 3);
        path.lineTo(c.x() - 4, c.y() - 3);
        path.lineTo(c.x() + 1, c.y() - 8);
        path.lineTo(c.x() + 1, c.y() + 8);
        path.lineTo(c.x() - 4, c.y() + 3);
        path.lineTo(c.x() - 8, c.y() + 3);
        path.closeSubpath();
        Fill(p, path, fg);
        p.setBrush(Qt::NoBrush);
        // Fill above has taken the pen away, so it is set again for the sound wave, an arc from 50
        // degrees below to 50 degrees above three o'clock.
        p.setPen(pen);
        p.drawArc(QRectF(c.x() - 3, c.y() - 6, 12, 12), -50 * 16, 100 * 16);
    }
    else if (kind == "cd")
    {
        p.drawEllipse(c, 9, 9);
        p.drawEllipse(c, 2.5, 2.5);
    }
    else if (kind == "backup")
    {
        p.drawRoundedRect(QRectF(c.x() - 9, c.y() + 2, 18, 7), 2, 2);
        p.drawLine(QPointF(c.x(), c.y() - 9), QPointF(c.x(), c.y() - 1));
        // The arrow head covers the lower end of the shaft and ends one pixel above the tray.
        Fill(p, Triangle(QRectF(c.x() - 4, c.y() - 3, 8, 4), 'd'), fg);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

Content Icon(const QString& kind)
{
    // Fits SmallIcon to the form Buttons expects. The kind must be one of the names tested there;
    // with another the face stays empty.
    return [=](QPainter& p, const QRectF& r, QColor fg, int) { SmallIcon(p, r, fg, kind); };
}

// Play, stop and step symbols in the 16 x 15 play buttons.
void PlaySymbol(QPainter& p, const QRectF& r, QColor fg, int which)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF b = Centred(r, 8, 8);
    // The number is the button's index in kPlay, so the cases must follow the order of those
    // cells.
    switch (which)
    {
        case 0: // BPlay
            Fill(p, Triangle(b, 'l'), fg);
            break;
        case 1: // STOP
            Fill(
                p,
                [&]
                {
                    QPainterPath s;
                    s.addRect(Centred(r, 7, 7));
                    return s;
                }(),
                fg);
            break;
        case 2: // Play
            Fill(p, Triangle(b, 'r'), fg);
            break;
        case 3: // First
        case 4: // -1
        {
            QPainterPath s;
            const bool first = which == 3;
            // In the 8-pixel box, "first" has its bar at 0 to 1.5 and the triangle from 2 to 8,
            // pointing at the bar. "-1" has the triangle from 0 to 5.5 and the bar behind it at
            // 6.5 to 8.
            s.addRect(QRectF(first ? b.left() : b.right() - 1.5, b.top(), 1.5, b.height()));
            s.addPath(Triangle(first ? b.adjusted(2, 0, 0, 0) : b.adjusted(0, 0, -2.5, 0), 'l'));
            Fill(p, s, fg);
            break;
        }
        default: // +1, Last
        {
            QPainterPath s;
            const bool last = which == 6;
            // The mirror image of the case above: "last" ends in its bar at 6.5 to 8, while "+1"
            // starts with the bar at 0 to 1.5 and its triangle points away from it.
            s.addRect(QRectF(last ? b.right() - 1.5 : b.left(), b.top(), 1.5, b.height()));
            s.addPath(Triangle(last ? b.adjusted(0, 0, -2, 0) : b.adjusted(2.5, 0, 0, 0), 'r'));
            Fill(p, s, fg);
            break;
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

void GridSymbol(QPainter& p, const QRectF& r, QColor fg, int side)
{
    const QRectF b = Centred(r, 15, 13);
    // Narrower gaps keep the tiles of a dense grid visible. For side 6 the tiles are (15 - 5 *
    // 0.6) / 6 = 2 pixels wide; for side 2 they are (15 - 1) / 2 = 7.
    const double gap = side > 4 ? 0.6 : 1;
    const double w = (b.width() - gap * (side - 1)) / side;
    const double h = (b.height() - gap * (side - 1)) / side;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(fg);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            p.drawRect(QRectF(b.x() + j * (w + gap), b.y() + i * (h + gap), w, h));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// A flat panel with a one-pixel edge and a soft highlight along its top.
void Panel(QPainter& p, const QRectF& r, unsigned fill = kPanel, double radius = 5)
{
    // The rounded corners leave what lay beneath visible, so the callers that draw a panel into an
    // atlas cell first fill the cell with the colour it will stand on.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Rgb(kPanelEdge), 1));
    p.setBrush(Rgb(fill));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    // The highlight starts and ends one radius in from the sides, so it does not cross the rounded
    // corners.
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5),
               QPointF(r.right() - radius, r.top() + 1.5));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// A sunken box for digits and texts written over the skin.
void Well(QPainter& p, const QRectF& r, unsigned fill = kVideoWell)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Rgb(0x0A0D10), 1));
    p.setBrush(Rgb(fill));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // The lighter line along the bottom, against the dark outline, makes the box look sunken.
    p.setPen(QPen(Rgb(kPanelEdge), 1));
    p.drawLine(QPointF(r.left() + 3, r.bottom() - 0.5), QPointF(r.right() - 3, r.bottom() - 0.5));
    p.setRenderHint(QPainter::Antialiasing, false);
}

void Caption(QPainter& p, double x, double y, const QString& text, double pixels = 8,
             unsigned colour = 0x8B96A1)
{
    p.setFont(UiFont(pixels, true, true));
    p.setPen(Rgb(colour));
    // y is the top of the text, while drawText wants the baseline, so the pixel size is added: y
    // 33 at 7 pixels gives a baseline at 40. The text starts at x and is neither centred nor
    // wrapped.
    p.drawText(QPointF(x, y + pixels), text);
}

// A small one-state label picture: caption on the panel colour.
void LabelPiece(QPainter& p, const Cell& c, const QString& text, unsigned colour, bool pill)
{
    // Fills its one cell without state columns, so the mode labels need separate cells for their
    // lit and idle forms.
    p.fillRect(QRect(c.x, c.y, c.cx, c.cy), Rgb(kPanel));
    const QRectF r(c.x, c.y, c.cx, c.cy);
    if (pill)
    {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Rgb(colour), 1));
        p.setBrush(Rgb(0x151A1F));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), c.cy / 2.0, c.cy / 2.0);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    // The text shrinks with a low cell: one 10 pixels high gets 7-pixel letters, and from 12
    // upwards the size stays at 9.
    Text(p, r, text, UiFont(std::min(9, c.cy - 3), true, true), Rgb(colour));
}

// The digit boxes, labels and groups of the search face's right-hand panel, relative to the
// panel's top-left corner (the console shows it at (901, 259)).
void SearchPanel(QPainter& p, const Cell& c)
{
    // With the panel shown at (901, 259), the year's box at offset (34, 33) lies at (935, 292) on
    // the screen. The boxes are empty here because the values are written over them, so moving one
    // means moving the code that writes its text.
    const double x = c.x, y = c.y;
    p.fillRect(QRect(c.x, c.y, c.cx, c.cy), Rgb(kConsoleBackground));
    Panel(p, QRectF(x, y, c.cx, c.cy));
    Caption(p, x + 6, y + 9, "DATE");
    Well(p, QRectF(x + 34, y + 33, 40, 16));
    Caption(p, x + 6, y + 37, "YEAR", 7);
    Caption(p, x + 18, y + 56, "MONTH", 7);
    Caption(p, x + 69, y + 56, "DAY", 7);
    Well(p, QRectF(x + 18, y + 67, 30, 22));
    Well(p, QRectF(x + 69, y + 67, 30, 22));
    Caption(p, x + 6, y + 95, "TIME");
    Caption(p, x + 18, y + 106, "HOUR", 7);
    Caption(p, x + 69, y + 106, "MIN", 7);
    Well(p, QRectF(x + 18, y + 117, 30, 22));
    Well(p, QRectF(x + 69, y + 117, 30, 22));
    p.fillRect(QRectF(x + 6, y + 148, c.cx - 12, 1), Rgb(kPanelEdge));
    Caption(p, x + 6, y + 153, "CAMERAS");
    p.fillRect(QRectF(x + 6, y + 258, c.cx - 12, 1), Rgb(kPanelEdge));
    Caption(p, x + 6, y + 263, "PLAYBACK");
    Well(p, QRectF(x + 9, y + 286, 99, 44), 0x161B21);
    p.fillRect(QRectF(x + 6, y + 340, c.cx - 12, 1), Rgb(kPanelEdge));
    Caption(p, x + 18, y + 355, "SPEED", 7);
    Caption(p, x + 69, y + 355, "DELAY", 7);
    Well(p, QRectF(x + 18, y + 367, 22, 17));
    Well(p, QRectF(x + 69, y + 367, 22, 17));
}

void DatePanel(QPainter& p, const Cell& c)
{
    p.fillRect(QRect(c.x, c.y, c.cx, c.cy), Rgb(kConsoleBackground));
    Panel(p, QRectF(c.x, c.y, c.cx, c.cy));
    // The slider tracks: the console shows the panel at (562, 700), the tracks start at
    // (644, 714) and (644, 735).
    Caption(p, c.x + 10, c.y + 12, "BRIGHTNESS", 7);
    Caption(p, c.x + 10, c.y + 33, "PICTURE SIZE", 7);
    for (int k = 0; k < 2; ++k)
    {
        // Track k starts at offset 14 + k * 21, which is 714 and 735 on the screen. The groove is
        // 4 high and begins 6 lower, so its middle is 8 below the track's top, the same as the
        // middle of the thumb drawn in Atlas (1.5 + 13 / 2).
        const QRectF track(c.x + 82, c.y + 14 + k * 21 + 6, 150, 4);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Rgb(0x0B0E11));
        p.drawRoundedRect(track, 2, 2);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

void SiteTitlePanel(QPainter& p, const Cell& c)
{
    // This ground is the colour of the strip along the bottom of both backgrounds, not the general
    // console colour, so the corners outside the rounded edge match that strip.
    p.fillRect(QRect(c.x, c.y, c.cx, c.cy), Rgb(0x171C21));
    Panel(p, QRectF(c.x, c.y, c.cx, c.cy), 0x11161A, 4);
    p.fillRect(QRectF(c.x + 8, c.y + 10, 3, c.cy - 20), Rgb(kAccent));
}

void PtzPanel(QPainter& p, const Cell& c)
{
    p.fillRect(QRect(c.x, c.y, c.cx, c.cy), Rgb(kConsoleBackground));
    Panel(p, QRectF(c.x, c.y, c.cx, c.cy));
    Caption(p, c.x + 8, c.y + 8, "PAN / TILT");
    // The direction pad's ring, around where the motion buttons sit.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Rgb(kPanelEdge), 1));
    p.setBrush(Rgb(0x171C21));
    p.drawEllipse(QPointF(c.x + c.cx / 2.0, c.y + 80), 50, 50);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The camera number's box: its two bold digits are written at (c.x + 61, c.y + 118).
    Caption(p, c.x + 8, c.y + 118, "CAMERA", 7);
    // The box starts 6 pixels left of and 4 above the point where the digits are written, so the
    // two positions belong together.
    Well(p, QRectF(c.x + 55, c.y + 114, 28, 22));
    p.fillRect(QRectF(c.x + 6, c.y + 190, c.cx - 12, 1), Rgb(kPanelEdge));
    Caption(p, c.x + 8, c.y + 194, "LENS");
    p.fillRect(QRectF(c.x + 6, c.y + 280, c.cx - 12, 1), Rgb(kPanelEdge));
    Caption(p, c.x + 8, c.y + 284, "AUXILIARY");
    p.fillRect(QRectF(c.x + 6, c.y + 390, c.cx - 12, 1), Rgb(kPanelEdge));
    Caption(p, c.x + 8, c.y + 394, "PRESETS");
}

void Atlas(QPainter& p)
{
    using namespace skincells;
    // Unused ground is magenta, so a cell placed wrongly shows at once.
    p.fillRect(QRect(0, 0, kAtlasWidth, kAtlasHeight), QColor(255, 0, 255));

    // Later pieces paint over earlier ones wherever cells meet, so a cell that overlaps another
    // hides part of it instead of showing magenta.
    SearchPanel(p, kSearchPanel);
    SiteTitlePanel(p, kSiteTitlePanel);
    DatePanel(p, kDatePanel);
    PtzPanel(p, kPtzPanel);
    LabelPiece(p, kModeLive, "LIVE", 0x4CD27A, true);
    LabelPiece(p, kModeLiveIdle, "LIVE", 0x5E6873, true);
    LabelPiece(p, kModeSearch, "SEARCH", 0x5AA9EE, true);
    LabelPiece(p, kModePtz, "PTZ", 0xE8A33A, true);
    LabelPiece(p, kRowCamera, "CAMERA", 0x8B96A1, false);
    LabelPiece(p, kRowSensor, "SENSOR", 0x8B96A1, false);
    LabelPiece(p, kRowRelay, "RELAY", 0x8B96A1, false);
    LabelPiece(p, kLabelZoom, "ZOOM", 0x8B96A1, false);
    LabelPiece(p, kLabelFocus, "FOCUS", 0x8B96A1, false);
    LabelPiece(p, kLabelIris, "IRIS", 0x8B96A1, false);

    // The slider thumb.
    p.fillRect(QRect(kSliderThumb.x, kSliderThumb.y, kSliderThumb.cx, kSliderThumb.cy),
               Rgb(kPanel));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Rgb(0x0B0E11), 1));
    p.setBrush(Rgb(0xD8DEE4));
    p.drawRoundedRect(QRectF(kSliderThumb.x + 2.5, kSliderThumb.y + 1.5, 10, 13), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);

    Buttons(p, kSpinUp, Icon("up"), kPanel, 1);
    Buttons(p, kSpinDown, Icon("down"), kPanel, 1);
    Buttons(p, kSelectDate, Label("GO", 7));
    // k picks both the cell and the symbol, which ties the order of kPlay to the cases of
    // PlaySymbol.
    for (int k = 0; k < kPlayButtons; ++k)
        Buttons(p, kPlay[k],
                [k](QPainter& q, const QRectF& r, QColor fg, int) { PlaySymbol(q, r, fg, k); });
    // Tiles along one side of each grid, giving divisions of 4, 9, 16 and 36, the same four for
    // which DrawEmptyTile has its pictures.
    constexpr int kSides[kDivisionButtons] = {2, 3, 4, 6};
    for (int k = 0; k < kDivisionButtons; ++k)
        Buttons(p, kDivision[k],
                [side = kSides[k]](QPainter& q, const QRectF& r, QColor fg, int)
                { GridSymbol(q, r, fg, side); });
    Buttons(p, kFullScreen, Icon("full"));

    // Live and connect have two cells each, one with a plain icon and one with a coloured dot.
    // Whether the view is live or connected is thus a choice of cell, on top of the four button
    // states inside each.
    CommandButton(p, kCurrentScreenOff, "live", "LIVE");
    CommandButton(p, kCurrentScreenOn, "liveon", "LIVE");
    CommandButton(p, kSearch, "search", "SEARCH");
    CommandButton(p, kSetup, "setup", "SETUP");
    CommandButton(p, kConnectIdle, "connect", "CONNECT");
    CommandButton(p, kConnectOn, "connected", "ONLINE");
    CommandButton(p, kDisconnect, "disconnect", "DISCONN.");

    Buttons(p, kCloseLive, Icon("close"));
    Buttons(p, kCloseSearch, Icon("close"));
    Buttons(p, kClosePtz, Icon("close"));
    Buttons(p, kSiteUp, Icon("up"));
    Buttons(p, kSiteDown, Icon("down"));
    Buttons(p, kCameraToggle, Label("\u21C5", 11), kPanel, 2);
    Buttons(p, kCaret, Icon("up"), kPanel, 2);
    Buttons(p, kSaveCd, Icon("cd"));
    Buttons(p, kBackUp, Icon("backup"));
    Buttons(p, kEMap, Icon("pin"), kPanel, 2);

    // Numbers from 10 on are set smaller and condensed so that two digits fit: n = 8 draws "9" at
    // 9 pixels, n = 9 draws "10" at 8.
    for (int n = 0; n < kCameraButtons; ++n)
        Buttons(p, CameraCell(n), Label(QString::number(n + 1), n < 9 ? 9 : 8, n >= 9), kPanel, 2);
    // Relays and sensors: a number in a rounded square; checked reads as "on".
    for (int n = 0; n < kRelayButtons; ++n)
        Buttons(p, RelayCell(n), Label(QString::number(n + 1), n < 9 ? 9 : 8, n >= 9), kPanel, 8);

    Buttons(p, kSave, Icon("disk"));
    Buttons(p, kPrint, Icon("print"));
    Buttons(p, kBrightnessReset, Icon("sun"));
    Buttons(p, kOriginalSize, Label("1:1", 12));
    Buttons(p, kAudioPlaySet, Icon("speaker"));
    Buttons(p, kPresetToggle, Label("PRESET", 7, true));

    // Radius 14 asks for the roundest shape; Buttons cuts it to a third of the cell's shorter
    // side.
    Buttons(p, kPtzUp, Icon("up"), kPanel, 14);
    Buttons(p, kPtzDown, Icon("down"), kPanel, 14);
    // Left and right draw their own triangles because SmallIcon knows arrows for up and down
    // alone. The 6 x 10 box is the 10 x 6 limit of those arrows turned on its side.
    Buttons(
        p, kPtzLeft,
        [](QPainter& q, const QRectF& r, QColor fg, int)
        {
            // Needs no switching off at the end, since Buttons restores the painter after the
            // content.
            q.setRenderHint(QPainter::Antialiasing, true);
            Fill(q, Triangle(Centred(r, 6, 10), 'l'), fg);
        },
        kPanel, 14);
    Buttons(
        p, kPtzRight,
        [](QPainter& q, const QRectF& r, QColor fg, int)
        {
            q.setRenderHint(QPainter::Antialiasing, true);
            Fill(q, Triangle(Centred(r, 6, 10), 'r'), fg);
        },
        kPanel, 14);
    Buttons(p, kZoomIn, Label("+", 12));
    Buttons(p, kZoomOut, Label("\u2212", 12));
    Buttons(p, kFocusIn, Label("NEAR", 7, true));
    Buttons(p, kFocusOut, Label("FAR", 7, true));
    Buttons(p, kIrisOpen, Label("OPEN", 7, true));
    Buttons(p, kIrisClose, Label("CLOSE", 7, true));
    for (int n = 0; n < kAuxButtons; ++n)
        Buttons(p, AuxCell(n), Label(QString("C%1").arg(n + 1), 8));
    // Draws the four faces without a caption.
    Buttons(p, kAuxBlank, [](QPainter&, const QRectF&, QColor, int) {});
    // The captions are in the order of the keypad cells; changing one order without the other
    // would put a wrong caption on a key.
    constexpr const char* kKeys[kKeypadButtons] = {"1", "2", "3", "A", "B", "C", "D"};
    for (int n = 0; n < kKeypadButtons; ++n)
        Buttons(p, KeypadCell(n), Label(kKeys[n], 9));
    Buttons(p, kPtzUtil, Label("UTIL", 8));

    // In the order of the caption cells, and each name must be a kind that SmallIcon draws. Their
    // ground lies between the two ends of the title bar's gradient, so the corners blend into it.
    constexpr const char* kCaptionIcons[kCaptionButtons] = {"close", "max", "min", "help", "mic"};
    for (int n = 0; n < kCaptionButtons; ++n)
        Buttons(p, CaptionCell(n), Icon(kCaptionIcons[n]), 0x181D22, 3);
    Buttons(p, kScrollUp, Icon("up"), kPanel, 2);
    Buttons(p, kScrollDown, Icon("down"), kPanel, 2);
}

// The strip along the top: the console's own title bar.
constexpr int kTitleHeight = 26;

void ConsoleFrame(QPainter& p, const QRect& video, bool bSearch)
{
    // Covers the whole picture, so this function has to run before a layout draws its panels. The
    // image under it starts with undefined pixels.
    p.fillRect(QRect(0, 0, kConsoleWidth, kConsoleHeight), Rgb(kConsoleBackground));
    QLinearGradient title(0, 0, 0, kTitleHeight);
    title.setColorAt(0, Rgb(0x1C2228));
    title.setColorAt(1, Rgb(0x171B20));
    p.fillRect(QRect(0, 0, kConsoleWidth, kTitleHeight), title);
    // Ends at 900, just before the logo panel that starts at 905.
    p.fillRect(QRect(0, kTitleHeight, 900, 1), Rgb(kPanelEdge));

    // The video well, with a soft edge so the pictures sit in the console.
    p.fillRect(video.adjusted(-3, -3, 3, 3), Rgb(0x0F1317));
    // Each fill is smaller than the one before, leaving a ring 2 pixels wide from the first and 1
    // pixel wide from this one around the video area.
    p.fillRect(video.adjusted(-1, -1, 1, 1), Rgb(0x262E37));
    p.fillRect(video, Rgb(kVideoWell));
    // A faint tile grid, so an empty view still reads as the place for pictures.
    for (int k = 1; k < 2; ++k)
    {
        // The loop runs once, with k = 1, so the area is split into halves: in the live layout the
        // lines lie at x 13 + 440 = 453 and y 28 + 330 = 358.
        p.fillRect(QRect(video.x() + video.width() * k / 2, video.y(), 1, video.height()),
                   Rgb(0x0F1317));
        p.fillRect(QRect(video.x(), video.y() + video.height() * k / 2, video.width(), 1),
                   Rgb(0x0F1317));
    }
    p.setFont(UiFont(13, true));
    p.setPen(Rgb(0x1A2027));
    p.drawText(video, Qt::AlignCenter, bSearch ? "NO RECORDING SHOWN" : "NO VIDEO");

    // The logo area at (907, 1), 104 x 65, in both layouts: clear of the video area.
    Panel(p, QRectF(905, 0, 108, 68), 0x11161A, 4);
}

// A console background: the frame around the video area, then the layout's own panels.
template <typename Draw> QImage ConsoleBackground(const QRect& video, bool bSearch, Draw draw)
{
    QImage image(kConsoleWidth, kConsoleHeight, QImage::Format_RGB32);
    QPainter p(&image);
    // The frame goes first because it fills the whole image; draw then adds the layout's panels on
    // top. The painter is ended before the finished image is handed out.
    ConsoleFrame(p, video, bSearch);
    draw(p);
    p.end();
    return image;
}

QImage LiveBackground()
{
    // The video area is 880 x 660, the size DrawEmptyTile divides into tiles, so a change here has
    // to be made there too. It ends at x 893 and y 688, clear of the column at 902 and the strip
    // at 694.
    return ConsoleBackground(QRect(13, 28, 880, 660), false,
                             [](QPainter& p)
                             {
                                 // The right-hand column: clock, command column, divisions,
                                 // transfer progress.
                                 Panel(p, QRectF(902, 70, 118, 58));
                                 Well(p, QRectF(908, 76, 106, 46), 0x0C1013);
                                 Panel(p, QRectF(902, 130, 118, 344));
                                 p.fillRect(QRect(970, 140, 1, 316), Rgb(kPanelEdge));
                                 Panel(p, QRectF(902, 478, 118, 38));
                                 Panel(p, QRectF(902, 606, 118, 56));
                                 Well(p, QRectF(908, 634, 96, 20), 0x0C1013);
                                 // The bottom strip: site panel, site stepping, camera, sensor and
                                 // relay rows.
                                 p.fillRect(QRect(0, 694, kConsoleWidth, 1), Rgb(kPanelEdge));
                                 // 695 + 73 = 768, so the strip reaches the bottom edge of the
                                 // picture.
                                 p.fillRect(QRect(0, 695, kConsoleWidth, 73), Rgb(0x171C21));
                                 Panel(p, QRectF(160, 711, 268, 56), 0x1A2026, 4);
                                 Panel(p, QRectF(464, 706, 486, 60), 0x1A2026, 4);
                             });
}

QImage SearchBackground()
{
    // Same size as the live video area but 3 pixels further right and 5 lower, so it ends at y
    // 693; the bottom strip starts correspondingly lower, at 697.
    return ConsoleBackground(QRect(16, 33, 880, 660), true,
                             [](QPainter& p)
                             {
                                 // The clock stays where it is in the live layout, under the
                                 // logo.
                                 Panel(p, QRectF(906, 70, 114, 58));
                                 Well(p, QRectF(910, 76, 104, 46), 0x0C1013);
                                 // Starts two pixels left of and above (901, 259), where the
                                 // atlas's search panel is shown, and so forms a frame around it.
                                 Panel(p, QRectF(899, 257, 121, 403));
                                 p.fillRect(QRect(0, 697, kConsoleWidth, 1), Rgb(kPanelEdge));
                                 p.fillRect(QRect(0, 698, kConsoleWidth, 70), Rgb(0x171C21));
                                 Panel(p, QRectF(192, 708, 168, 54), 0x1A2026, 4);
                                 Panel(p, QRectF(852, 700, 168, 62), 0x1A2026, 4);
                             });
}

// The product mark: a ring with a dot, and the name.
void MarkSymbol(QPainter& p, const QPointF& c, double r, QColor colour)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    // The pen is centred on the ring, so the mark reaches 1.14 times r from its centre: about 6.3
    // pixels for the 5.5 of DrawMark, which fits its height of 17.
    p.setPen(QPen(colour, r * 0.28));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r * 0.38, r * 0.38);
    p.setRenderHint(QPainter::Antialiasing, false);
}

QImage Clock(bool bRed)
{
    using namespace skincells;
    QImage image(kDigitsWidth, kDigitHeight, QImage::Format_RGB32);
    // The same colour as the wells behind the clock in both backgrounds, so the digit cells show
    // no edges when copied there.
    image.fill(QColor(0x0C, 0x10, 0x13));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QColor on = bRed ? QColor(0xF2, 0x55, 0x4B) : QColor(0x3C, 0xDC, 0x64);
    // A face with equal widths keeps each digit in the same place in its cell, so the time does
    // not jitter as it changes.
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(17);
    font.setBold(true);
    // Digit d lies at d * kDigitWidth, so a reader finds it by multiplying. The colon has a cell
    // of its own width and is drawn one pixel higher.
    for (int d = 0; d < 10; ++d)
        Text(p, QRectF(d * kDigitWidth, 0, kDigitWidth, kDigitHeight), QString::number(d), font,
             on);
    Text(p, QRectF(kSeparatorX, -1, kSeparatorWidth, kDigitHeight), ":", font, on);
    p.end();
    return image;
}

QImage Blank(int w, int h, unsigned rgb)
{
    // A new QImage holds undefined pixels; the fill gives every one a value before painting
    // starts.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Rgb(rgb));
    return image;
}

bool Ensure(const QString& folder)
{
    // mkpath also makes missing parent folders and succeeds when the folder is already there, so
    // the skin can be written again into the same place.
    return QDir().mkpath(folder);
}
} // namespace

QImage DrawConsoleBackground(bool bSearch)
{
    return bSearch ? SearchBackground() : LiveBackground();
}

QImage DrawButtonAtlas()
{
    // Not filled here: Atlas begins by covering the whole image with magenta.
    QImage image(skincells::kAtlasWidth, skincells::kAtlasHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    Atlas(p);
    p.end();
    return image;
}

QImage DrawMark()
{
    QImage image = Blank(132, 17, 0x1A1F25);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    MarkSymbol(p, QPointF(8, 8.5), 5.5, Rgb(kAccent));
    Text(p, QRectF(19, 0, 113, 17), "NORVALE", UiFont(12, true), Rgb(kCaption),
         Qt::AlignVCenter | Qt::AlignLeft);
    p.end();
    return image;
}

QImage DrawSplash()
{
    QImage image = Blank(420, 240, kConsoleBackground);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Radius 0 gives square corners, so the panel covers the picture right into them and its
    // highlight runs the full width.
    Panel(p, QRectF(0, 0, 420, 240), kPanel, 0);
    MarkSymbol(p, QPointF(210, 84), 26, Rgb(kAccent));
    Text(p, QRectF(0, 124, 420, 34), "NORVALE", UiFont(28, true), Rgb(0xE6EBF0));
    Text(p, QRectF(0, 160, 420, 20), "Central Station", UiFont(13, false), Rgb(0x8B96A1));
    p.fillRect(QRectF(170, 196, 80, 2), Rgb(kAccent));
    p.end();
    return image;
}

// The setup password dialog's face: the light face its standard controls are drawn on, a band
// under its prompt and a frame around where its keypad stands.
void PasswordDialogFace(QPainter& p, const setupcells::Cell& c)
{
    constexpr unsigned kFace = 0xD4D0C8, kBand = 0xC2CCD6, kEdge = 0x8A96A3;
    const QRectF r(c.x, c.y, c.cx, c.cy);
    p.fillRect(r, Rgb(kFace));
    p.fillRect(QRectF(c.x, c.y, c.cx, 28), Rgb(kBand));
    p.fillRect(QRectF(c.x, c.y + 28, c.cx, 2), Rgb(kAccent));
    p.setPen(QPen(Rgb(kEdge), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// A division button's picture: the panes of its division, the large ones as one pane each. The
// divisions are grids of side n; a large pane covers 2 x 2 cells of its grid.
void DivisionPicture(QPainter& p, const QRectF& r, int panes, QColor fg)
{
    struct Division
    {
        // The pane count follows from the other two: each large pane replaces four grid cells by
        // one, so panes = side * side - 3 * large panes. For 10 that is 16 - 6, for 33 it is 36 -
        // 3. A new row must satisfy this, or the picture and its number disagree.
        int panes, side;
        std::vector<QPoint> large; // top-left grid cells of the large panes
    };
    static const Division kDivisions[] = {
        {4, 2, {}},        {6, 3, {{0, 0}}}, {9, 3, {}},        {10, 4, {{0, 0}, {2, 0}}},
        {13, 4, {{1, 1}}}, {16, 4, {}},      {33, 6, {{0, 0}}}, {36, 6, {}},
    };
    const Division* d = nullptr;
    for (const Division& each : kDivisions)
        if (each.panes == panes)
            d = &each;
    // A count without a row leaves the button's face empty, without even its number.
    if (!d)
        return;
    // Keeps 12 pixels free at the bottom for the number written at the end.
    const QRectF grid = r.adjusted(5, 4, -5, -12);
    const double w = grid.width() / d->side, h = grid.height() / d->side;
    // Gives the large pane that covers a grid cell, or null for an ordinary cell. The pointer
    // leads into the static table, so it stays valid after the call.
    const auto covered = [&](int col, int row)
    {
        for (const QPoint& l : d->large)
            if (col >= l.x() && col < l.x() + 2 && row >= l.y() && row < l.y() + 2)
                return &l;
        return static_cast<const QPoint*>(nullptr);
    };
    p.setPen(QPen(fg, 1));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < d->side; ++row)
        for (int col = 0; col < d->side; ++col)
        {
            const QPoint* large = covered(col, row);
            // A large pane is drawn once, from its top-left cell; its other three cells are
            // skipped. For 13 the pane at (1, 1) is drawn when that cell comes up, and (2, 1), (1,
            // 2) and (2, 2) draw nothing, which leaves 16 - 3 = 13 boxes.
            if (large && (large->x() != col || large->y() != row))
                continue;
            const int span = large ? 2 : 1;
            p.drawRect(QRectF(grid.left() + col * w, grid.top() + row * h, span * w, span * h)
                           .adjusted(0.5, 0.5, -0.5, -0.5));
        }
    Text(p, QRectF(r.left(), r.bottom() - 12, r.width(), 11), QString::number(panes),
         UiFont(9, true, true), fg);
}

QImage DrawSetupBackground()
{
    // Made at the size of the whole console; the button cells share the picture with the page
    // background, so their places must stay within 1024 x 768.
    QImage image = Blank(kConsoleWidth, kConsoleHeight, kConsoleBackground);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    Panel(p, QRectF(8, 8, 1008, 752), kPanel, 6);
    // The pages' Send, Close and Help buttons in every caption set.
    for (int k = 0; k < setupcells::kPageButtonCaptions; ++k)
    {
        // The labels are UTF-8 and must not be empty, because the next step looks at the first
        // character to choose the font.
        const QString label = QString::fromUtf8(setupcells::kPageButtonLabels[k]);
        // Latin captions in capitals fit the button condensed; the others in a face of their own.
        const bool latin = label.front().unicode() < 0x80;
        Buttons(p, setupcells::PageButtonCell(k), Label(label, latin ? 9 : 12, latin), kPanel, 4);
    }
    // The screen-division page's division buttons.
    for (int k = 0; k < setupcells::kDivisions; ++k)
        Buttons(p, setupcells::DivisionCell(k),
                [k](QPainter& painter, const QRectF& r, QColor fg, int)
                { DivisionPicture(painter, r, setupcells::kDivisionPanes[k], fg); });
    // The motion page's camera buttons.
    for (int k = 0; k < setupcells::kMotionCameras; ++k)
        Buttons(p, setupcells::MotionCameraCell(k), Label(QString::number(k + 1), 10));
    // The keypad's panel (its keys are buttons of their own), the keys' cells and the setup
    // password dialog's face.
    {
        const setupcells::Cell& c = setupcells::kKeypadPanel;
        Panel(p, QRectF(c.x, c.y, c.cx, c.cy), 0x171C21, 4);
    }
    // The delete key's caption is set smaller than those of the other keys.
    for (int k = 0; k < setupcells::kKeys; ++k)
        Buttons(p, setupcells::KeyCell(k),
                Label(setupcells::kKeyLabels[k], k == setupcells::kKeyDel ? 8 : 10));
    PasswordDialogFace(p, setupcells::kPasswordDialogFace);
    // Draws through the same painter, so it must come before p.end().
    DrawEMapCells(p);
    p.end();
    return image;
}

// The smallest caption of an empty tile, and the outline that makes its strokes two pixels thick.
constexpr double kCaptionMinPixels = 13;
constexpr double kCaptionStroke = 1;

QImage DrawEmptyTile(int nTiles)
{
    // The count is matched by upper limits and not by equality: 4 gives 2 tiles a side, 9 gives 3,
    // 16 gives 4, and anything larger gives 6.
    const int side = nTiles <= 4 ? 2 : nTiles <= 9 ? 3 : nTiles <= 16 ? 4 : 6;
    // Whole-number division drops the remainder: the tiles are 440 x 330, 293 x 220, 220 x 165 and
    // 146 x 110.
    const int w = 880 / side, h = 660 / side;
    QImage image = Blank(w, h, 0x0B0E11);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(QPen(Rgb(0x1C232A), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // A quiet camera outline and a short caption.
    const double s = h / 110.0;
    // The camera sits 8 scaled pixels above the middle to leave room for the caption below it.
    const QPointF c(w / 2.0, h / 2.0 - 8 * s);
    p.setPen(QPen(Rgb(0x2A333C), std::max(1.0, 2 * s)));
    p.drawRoundedRect(QRectF(c.x() - 18 * s, c.y() - 11 * s, 28 * s, 22 * s), 3 * s, 3 * s);
    QPainterPath lens;
    lens.moveTo(c.x() + 10 * s, c.y() - 5 * s);
    lens.lineTo(c.x() + 20 * s, c.y() - 11 * s);
    lens.lineTo(c.x() + 20 * s, c.y() + 11 * s);
    lens.lineTo(c.x() + 10 * s, c.y() + 5 * s);
    p.drawPath(lens);
    // The station shows this picture scaled twice without smoothing (into its surface cell,
    // then with the surface onto the screen): strokes thinner than two pixels can vanish there,
    // the bar of an E first. The caption is drawn in whole pixels and every stroke thickened by
    // an outline of its own colour.
    const QFont caption = UiFont(std::max(kCaptionMinPixels, 9 * s));
    const QString text = "NO CAMERA";
    const QFontMetricsF metrics(caption);
    const QRectF band(0, c.y() + 14 * s, w, std::max(kCaptionMinPixels + 2, 18 * s));
    // Centres the text by hand because a path starts at its baseline. With an ascent of 12 and a
    // descent of 3 the baseline lies 4.5 below the band's middle; rounding then puts it on a whole
    // pixel.
    const QPointF baseline(
        std::round((w - metrics.horizontalAdvance(text)) / 2),
        std::round(band.center().y() + (metrics.ascent() - metrics.descent()) / 2));
    QPainterPath glyphs;
    // Turned into a path because drawText cannot outline letters. The pen adds half a pixel on
    // both sides of a stroke, so one pixel becomes two, and without antialiasing those pixels get
    // the full colour.
    glyphs.addText(baseline, caption, text);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Rgb(0x2E3842), kCaptionStroke));
    p.setBrush(Rgb(0x2E3842));
    p.drawPath(glyphs);
    p.end();
    return image;
}

QImage DrawClockDigits(bool bRed)
{
    return Clock(bRed);
}

std::vector<std::string> ClipNames()
{
    // Each name picks a branch in DrawClipFrames and becomes a folder name in WriteConsoleSkin. A
    // name added here without a branch there yields an empty folder and no error.
    return {"logo", "logoSe", "Backup", "findcomp"};
}

namespace
{
// The frames of a clip: each drawn by draw(painter, frame) on a fresh picture of the ground colour.
template <typename Draw>
std::vector<QImage> ClipFrames(int count, int width, int height, uint32_t ground, Draw draw)
{
    // Each frame gets a fresh image and painter, so nothing carries over from the frame before,
    // and draw must paint everything that is to show.
    std::vector<QImage> frames;
    for (int f = 0; f < count; ++f)
    {
        QImage image = Blank(width, height, ground);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        draw(p, f);
        p.end();
        frames.push_back(image);
    }
    return frames;
}
} // namespace

std::vector<QImage> DrawClipFrames(const std::string& clip)
{
    if (clip == "logo" || clip == "logoSe")
    {
        // The mark with a slow sweep around its ring.
        constexpr int kFrames = 24;
        return ClipFrames(
            kFrames, 104, 65, 0x11161A,
            [](QPainter& p, int f)
            {
                const QPointF c(52, 24);
                MarkSymbol(p, c, 13, Rgb(0x24425E));
                QPen sweep(Rgb(kAccent), 3.6);
                sweep.setCapStyle(Qt::RoundCap);
                p.setPen(sweep);
                // Turns clockwise by 15 degrees a frame: f = 6 starts at -6 * 5760 / 24 = -1440
                // sixteenths, or -90 degrees. Frame 24 would equal frame 0, so the clip loops
                // without a jump.
                p.drawArc(QRectF(c.x() - 13, c.y() - 13, 26, 26), -f * 360 * 16 / kFrames, 90 * 16);
                Text(p, QRectF(0, 44, 104, 16), "NORVALE", UiFont(10, true), Rgb(kCaption));
            });
    }
    if (clip == "Backup")
    {
        // Pages moving from a folder into a drive.
        constexpr int kFrames = 16;
        return ClipFrames(kFrames, 240, 48, kPanel,
                          [](QPainter& p, int f)
                          {
                              p.setPen(QPen(Rgb(kCaption), 1.5));
                              p.setBrush(Rgb(0x2B333C));
                              p.drawRoundedRect(QRectF(16, 12, 36, 26), 3, 3);
                              p.drawRoundedRect(QRectF(188, 16, 38, 20), 3, 3);
                              p.setBrush(Rgb(0x4CD27A));
                              p.setPen(Qt::NoPen);
                              p.drawEllipse(QPointF(218, 26), 2, 2);
                              for (int k = 0; k < 3; ++k)
                              {
                                  // Three pages travel a third of the way apart, and fmod sends
                                  // each back to the start. In frame 0 page 1 has t = 1/3 and
                                  // stands at x 97.
                                  const double t = std::fmod(f / double(kFrames) + k / 3.0, 1.0);
                                  const double x = 56 + t * 124;
                                  p.setBrush(
                                      QColor(0x3A, 0x8F, 0xD9, int(255 * std::sin(t * M_PI))));
                                  p.drawRoundedRect(QRectF(x, 17, 12, 15), 2, 2);
                              }
                          });
    }
    if (clip == "findcomp")
    {
        // A magnifier passing over a row of stations.
        constexpr int kFrames = 20;
        return ClipFrames(kFrames, 240, 48, kPanel,
                          [](QPainter& p, int f)
                          {
                              for (int k = 0; k < 5; ++k)
                              {
                                  p.setPen(QPen(Rgb(0x56616D), 1.4));
                                  p.setBrush(Rgb(0x222930));
                                  p.drawRoundedRect(QRectF(18 + k * 44, 14, 26, 18), 2, 2);
                                  p.drawLine(QPointF(26 + k * 44, 36), QPointF(36 + k * 44, 36));
                              }
                              const double t = f / double(kFrames);
                              // A cosine moves the glass from 20 in frame 0 through 120 in frame 5
                              // to 220 in frame 10 and back, slowing at both ends, so the clip
                              // loops smoothly.
                              const double x = 20 + 200 * (0.5 - 0.5 * std::cos(t * 2 * M_PI));
                              p.setPen(QPen(Rgb(kAccent), 2.4));
                              p.setBrush(QColor(0x3A, 0x8F, 0xD9, 40));
                              p.drawEllipse(QPointF(x, 22), 10, 10);
                              p.drawLine(QPointF(x + 7, 29), QPointF(x + 13, 35));
                          });
    }
    // An unknown name gives no frames.
    return {};
}

namespace
{
// A BMP file of w x h pixels at bits per pixel with the palette (0xRRGGBB each); row(y, bytes)
// fills file row y, which is the picture's row h - 1 - y in a bottom-up file. A top-down file
// starts its pixels on a whole DWORD, so a reader may use them where they lie.
bool WriteBmp(const std::string& path, int w, int h, int bits, std::span<const unsigned> palette,
              BmpRows order, const std::function<void(int, unsigned char*)>& row)
{
    const bool topDown = order == BmpRows::TopDown;
    // 54 is the 14-byte file header plus the 40-byte info header; each palette colour takes 4
    // bytes, so 16 colours make 118.
    const uint32_t headers = 54 + uint32_t(palette.size()) * 4;
    // Rounds up to a multiple of four: 54 becomes 56. The pixel offset stored at byte 10 tells
    // readers about the gap.
    const uint32_t header = topDown ? (headers + 3) & ~3u : headers;
    // BMP rows are padded to whole DWORDs: 293 pixels at 24 bits take 879 bytes and get 880, 20
    // pixels at 4 bits take 10 and get 12.
    const int stride = ((w * bits + 7) / 8 + 3) & ~3;
    const uint32_t pixelBytes = uint32_t(stride) * uint32_t(h);
    // The zeros matter: header fields not written below, such as compression, row padding and the
    // gap before top-down pixels must be 0, and SaveBmp4 combines its half bytes into them.
    std::vector<unsigned char> file(header + pixelBytes, 0);
    // Written byte by byte, lowest first, as BMP demands, whatever the byte order or alignment
    // rules of the machine.
    auto put16 = [&](size_t at, uint32_t v)
    {
        file[at] = v & 0xFF;
        file[at + 1] = (v >> 8) & 0xFF;
    };
    auto put32 = [&](size_t at, uint32_t v)
    {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, header);
    put32(14, 40);
    put32(18, uint32_t(w));
    // Stored in two's complement: 768 rows top-down become 0xFFFFFD00.
    put32(22, topDown ? uint32_t(-h) : uint32_t(h)); // a negative height: top-down rows
    put16(26, 1);
    put16(28, uint32_t(bits));
    put32(34, pixelBytes);
    put32(38, 2835); // 72 dpi
    put32(42, 2835);
    put32(46, uint32_t(palette.size()));
    for (size_t k = 0; k < palette.size(); ++k)
        put32(54 + 4 * k, palette[k]); // blue, green, red, 0 in file order
    for (int y = 0; y < h; ++y)
        row(y, file.data() + header + size_t(y) * stride);
    // A new file renamed over the old one: a console may have the old one's pages mapped.
    QSaveFile out(QString::fromStdString(path));
    // commit does the renaming and is reached after a complete write. If opening or writing fails,
    // the temporary file is dropped and an existing picture stays as it was.
    return out.open(QIODevice::WriteOnly) &&
           out.write(reinterpret_cast<const char*>(file.data()), qint64(file.size())) ==
               qint64(file.size()) &&
           out.commit();
}

int NearestColour(QRgb rgb, std::span<const unsigned> palette)
{
    // Compares squared distances in red, green and blue, which order the colours as the true
    // distances would. -1 means none measured yet; on a tie the earlier colour wins, and an empty
    // palette gives 0.
    int best = 0;
    long bestDistance = -1;
    for (size_t k = 0; k < palette.size(); ++k)
    {
        const long dr = qRed(rgb) - long((palette[k] >> 16) & 0xFF);
        const long dg = qGreen(rgb) - long((palette[k] >> 8) & 0xFF);
        const long db = qBlue(rgb) - long(palette[k] & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = int(k);
            bestDistance = distance;
        }
    }
    return best;
}
} // namespace

bool SaveBmp24(const QImage& source, const std::string& path, BmpRows order)
{
    // Fixes the source at three bytes a pixel, red first, whatever format it came in, so the loop
    // below can index it directly.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int h = image.height();
    return WriteBmp(path, image.width(), h, 24, {}, order,
                    [&](int y, unsigned char* dst)
                    {
                        // In a bottom-up file row 0 is the picture's last row: for a picture 17
                        // high, y = 0 reads row 16 and y = 16 reads row 0.
                        const uchar* src =
                            image.constScanLine(order == BmpRows::TopDown ? y : h - 1 - y);
                        for (int x = 0; x < image.width(); ++x)
                        {
                            // BMP keeps blue first, so the outer two bytes of each pixel change
                            // places.
                            dst[x * 3] = src[x * 3 + 2];
                            dst[x * 3 + 1] = src[x * 3 + 1];
                            dst[x * 3 + 2] = src[x * 3];
                        }
                    });
}

bool SaveBmp4(const QImage& source, std::span<const unsigned> palette, const std::string& path)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int h = image.height();
    // A pixel has four bits, so the palette must not hold more than 16 colours.
    return WriteBmp(path, image.width(), h, 4, palette.first(std::min<size_t>(palette.size(), 16)),
                    BmpRows::BottomUp,
                    [&](int y, unsigned char* dst)
                    {
                        const QRgb* src =
                            reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
                        // Two pixels share a byte, the left one in the upper half: colours 3 and
                        // 10 give 0x3A. An odd width leaves the last lower half at zero.
                        for (int x = 0; x < image.width(); ++x)
                            dst[x / 2] |=
                                uint8_t(NearestColour(src[x], palette) << (x % 2 ? 0 : 4));
                    });
}

bool WriteConsoleSkin(const std::string& folder)
{
    const QString root = QString::fromStdString(folder);
    const std::string image = folder + "/image/";
    const std::string res = folder + "/res/";
    // The folders come first because saving does not create them. Making res/emap also makes res.
    if (!Ensure(root + "/image") || !Ensure(root + "/res/emap"))
        return false;
    // The station's pictures are top-down so that the console maps them instead of reading them.
    constexpr BmpRows kMapped = BmpRows::TopDown;
    // The chain stops at the first picture that fails, and pictures already written stay in place.
    // The clock digits go to res without kMapped, so they are written bottom-up.
    bool ok = SaveBmp24(DrawConsoleBackground(false), image + "QD5Main.Bmp", kMapped) &&
              SaveBmp24(DrawConsoleBackground(true), image + "QD5Search.Bmp", kMapped) &&
              SaveBmp24(DrawButtonAtlas(), image + "QD5Btns.Bmp", kMapped) &&
              SaveBmp24(DrawMark(), image + "QD5Mark.Bmp", kMapped) &&
              SaveBmp24(DrawSetupBackground(), image + "QD5Setup.Bmp", kMapped) &&
              SaveBmp24(DrawSplash(), image + "QD5Logo.Bmp", kMapped) &&
              SaveBmp24(DrawSearchWindowButtons(), image + "NscBtn.bmp", kMapped) &&
              SaveBmp24(DrawSearchWindowBackground(), image + "NscMain.bmp", kMapped) &&
              SaveBmp24(DrawClockDigits(false), res + "Clock138.bmp") &&
              SaveBmp24(DrawClockDigits(true), res + "Clock156.bmp") &&
              WriteEMapIconBitmaps(res + "emap");
    // Testing ok first means that after a failure no further tile is drawn or written.
    for (int n : {4, 9, 16, 36})
        ok = ok &&
             SaveBmp24(DrawEmptyTile(n), image + "QD5Logo" + std::to_string(n) + ".bmp", kMapped);
    for (const std::string& clip : ClipNames())
    {
        const QString dir = root + "/frames/" + QString::fromStdString(clip);
        if (!Ensure(dir))
            return false;
        const std::vector<QImage> frames = DrawClipFrames(clip);
        // Frames are numbered from 000 with three digits, so sorting by name keeps their order;
        // the 24 logo frames end at 023.png.
        for (size_t k = 0; k < frames.size(); ++k)
            ok = ok && frames[k].save(dir + QString::asprintf("/%03zu.png", k), "PNG");
    }
    return ok;
}
} // namespace skin
