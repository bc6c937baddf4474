/*
 * Paints the E-map symbols with QPainter, both as state cells of a larger picture and as separate
 * bitmap files. Each symbol is a vector drawing in a 100 x 100 box; Picture picks it by kind and
 * index, and DrawEMapSymbol scales the box to the wanted rectangle. DrawEMapCells sets the symbols
 * on grounds coloured by state and adds the numbered faces, while WriteEMapIconBitmaps saves one
 * file per table entry. Both paths share the drawings, so a changed symbol shows up in both.
 */
#include "skingen/EMapIcons.h"

#include "devicesetup/SetupSkinCells.h"
#include "shell/EMapIconTable.h"
#include "skingen/ConsoleSkin.h"

#include <QPainterPath>

namespace skin
{
namespace
{
QColor Colour(unsigned rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

// Grounds of the four state pictures of an icon cell: normal, hover, selected, alarm lit.
constexpr unsigned kIconGround[setupcells::kStates] = {0x1D232A, 0x3A4652, 0x1F5283, 0xC0392B};
constexpr unsigned kIconEdge[setupcells::kStates] = {0x2E3741, 0x7D93A8, 0x4A9FEA, 0xFFD27A};

// Pictures drawn in a 100 x 100 box, scaled to the target.
constexpr double kBox = 100.0;

// The width counts in box units because the pen scales with the painter: 5 in a 20-pixel target
// comes out 1 pixel wide.
void Shape(QPainter& p, const QPainterPath& path, unsigned fill, unsigned edge, double width = 5)
{
    p.setPen(QPen(Colour(edge), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Colour(fill));
    p.drawPath(path);
}

QPainterPath Rect(double x, double y, double w, double h, double radius = 0)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    return path;
}

QPainterPath Ellipse(double cx, double cy, double rx, double ry)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), rx, ry);
    return path;
}

// A box camera looking in direction step x 45 degrees (0: right, clockwise).
void BoxCamera(QPainter& p, int step)
{
    p.save();
    p.translate(50, 50);
    // The origin now lies at the box centre, so the shapes below use coordinates around 0 and turn
    // in place. Step 2 turns the lens from right to down, as y grows downwards.
    p.rotate(45.0 * step);
    Shape(p, Rect(-38, -20, 56, 40, 6), 0xC0C0C0, 0x000000);
    Shape(p, Rect(18, -14, 20, 28, 3), 0x000080, 0x000000);
    Shape(p, Rect(-30, -30, 18, 10), 0x808080, 0x000000, 4);
    p.restore();
}

// A pinhole camera: a small lens with its field of view towards step x 45 degrees.
void PinholeCamera(QPainter& p, int step)
{
    p.save();
    p.translate(50, 50);
    p.rotate(45.0 * step);
    QPainterPath fan;
    fan.moveTo(0, 0);
    // Qt measures arc angles counter-clockwise from the right, so -28 with a sweep of 56 opens the
    // fan evenly about the viewing axis. The lens is drawn afterwards and covers the fan's point.
    fan.arcTo(QRectF(-46, -46, 92, 92), -28, 56);
    fan.closeSubpath();
    Shape(p, fan, 0xFFFF00, 0x808000, 3);
    Shape(p, Ellipse(0, 0, 20, 20), 0x808080, 0x000000);
    Shape(p, Ellipse(0, 0, 8, 8), 0x000000, 0x000000, 2);
    p.restore();
}

void DomeCamera(QPainter& p)
{
    Shape(p, Rect(12, 24, 76, 16, 4), 0xC0C0C0, 0x000000);
    QPainterPath dome;
    dome.moveTo(20, 40);
    // From 180 degrees a sweep of 180 runs through the bottom, giving the lower half of a circle
    // of radius 30 around (50, 40).
    dome.arcTo(QRectF(20, 10, 60, 60), 180, 180);
    dome.closeSubpath();
    Shape(p, dome, 0x008080, 0x000000);
    Shape(p, Ellipse(50, 56, 8, 8), 0x000000, 0x000000, 2);
}

void Light(QPainter& p)
{
    Shape(p, Ellipse(50, 38, 28, 28), 0xFFFF00, 0x808000);
    Shape(p, Rect(36, 64, 28, 22, 3), 0xC0C0C0, 0x000000);
    p.setPen(QPen(Colour(0x808080), 4));
    p.drawLine(QPointF(36, 72), QPointF(64, 72));
    p.drawLine(QPointF(36, 79), QPointF(64, 79));
}

void Alarm(QPainter& p)
{
    QPainterPath bell;
    bell.moveTo(18, 74);
    bell.cubicTo(28, 64, 22, 18, 50, 16);
    // Mirrors the first curve about x = 50; change both together to keep the bell even.
    bell.cubicTo(78, 18, 72, 64, 82, 74);
    bell.closeSubpath();
    Shape(p, bell, 0xFF0000, 0x800000);
    Shape(p, Ellipse(50, 82, 9, 9), 0xFFFF00, 0x800000, 4);
}

void Fire(QPainter& p)
{
    QPainterPath outer;
    outer.moveTo(50, 8);
    outer.cubicTo(70, 30, 86, 48, 80, 68);
    outer.cubicTo(74, 92, 26, 92, 20, 68);
    outer.cubicTo(16, 50, 34, 42, 50, 8);
    Shape(p, outer, 0xFF0000, 0x800000);
    QPainterPath inner;
    inner.moveTo(50, 44);
    inner.cubicTo(62, 56, 66, 66, 62, 76);
    inner.cubicTo(58, 86, 42, 86, 38, 76);
    inner.cubicTo(36, 66, 42, 58, 50, 44);
    Shape(p, inner, 0xFFFF00, 0xFFFF00, 2);
}

void Laser(QPainter& p)
{
    Shape(p, Rect(8, 26, 16, 52, 3), 0x808080, 0x000000);
    Shape(p, Rect(76, 26, 16, 52, 3), 0x808080, 0x000000);
    p.setPen(QPen(Colour(0xFF0000), 7, Qt::DashLine, Qt::FlatCap));
    p.drawLine(QPointF(24, 52), QPointF(76, 52));
}

void Heat(QPainter& p)
{
    Shape(p, Rect(40, 8, 20, 62, 10), 0xFFFFFF, 0x000000);
    Shape(p, Ellipse(50, 76, 16, 16), 0xFF0000, 0x000000);
    // Without a pen the column keeps to 10 units inside the 20-unit tube. It runs down to y = 70
    // and so joins the bulb, whose top is at 60.
    p.setPen(Qt::NoPen);
    p.setBrush(Colour(0xFF0000));
    p.drawRect(QRectF(45, 36, 10, 34));
    p.setPen(QPen(Colour(0xFF0000), 4, Qt::SolidLine, Qt::RoundCap));
    for (double x : {18.0, 82.0})
    {
        QPainterPath wave;
        wave.moveTo(x, 14);
        wave.cubicTo(x - 8, 26, x + 8, 34, x, 46);
        // With the red brush still set, the open wave would be filled as if it were closed.
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
}

// Icon indexes of the camera kind: eight box cameras, eight pinholes, one dome.
constexpr int kBoxCameras = 8;
constexpr int kPinholes = 8;

// For kind 0, index 11 passes the eight box cameras and becomes pinhole step 3, 135 degrees; 16
// and above give the dome. In kinds 1 and 2 the last picture also takes any higher index, and an
// unknown kind draws nothing.
void Picture(QPainter& p, int kind, int index)
{
    if (kind == 0 && index < kBoxCameras)
        BoxCamera(p, index);
    else if (kind == 0 && index < kBoxCameras + kPinholes)
        PinholeCamera(p, index - kBoxCameras);
    else if (kind == 0)
        DomeCamera(p);
    else if (kind == 1)
        index == 0 ? Light(p) : Alarm(p);
    else if (kind == 2)
        index == 0 ? Fire(p) : index == 1 ? Laser(p) : Heat(p);
}

void NumberFace(QPainter& p, const QRectF& r, int state, int number)
{
    p.setPen(QPen(Colour(kIconEdge[state]), 1));
    p.setBrush(Colour(kIconGround[state]));
    // Half a pixel inwards puts the one-pixel edge on pixel centres, so its straight sides stay
    // sharp under antialiasing.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    QFont font("DejaVu Sans Condensed");
    font.setPixelSize(number < 10 ? 10 : 8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Colour(state == 0 ? 0xC9D1D9 : 0xFFFFFF));
    p.drawText(r, Qt::AlignCenter, QString::number(number));
}

} // namespace

void DrawEMapSymbol(QPainter& p, const QRectF& r, int kind, int index)
{
    p.save();
    // Moving before scaling keeps the offset in the caller's units. The two axes scale separately,
    // so a rectangle that is not square stretches the symbol.
    p.translate(r.topLeft());
    p.scale(r.width() / kBox, r.height() / kBox);
    Picture(p, kind, index);
    p.restore();
}

void DrawEMapCells(QPainter& p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (int kind = 0; kind < setupcells::kEMapKinds; ++kind)
    {
        const setupcells::Cell first = setupcells::kEMapIcon[kind];
        for (int index = 0; index < setupcells::kEMapIconCount[kind]; ++index)
            for (int state = 0; state < setupcells::kStates; ++state)
            {
                // States run across and icon indexes run down, each kind with its own row step.
                const QRectF r(first.x + state * first.cx,
                               first.y + index * setupcells::kEMapIconStep[kind], first.cx,
                               first.cy);
                p.setPen(QPen(Colour(kIconEdge[state]), 1));
                p.setBrush(Colour(kIconGround[state]));
                p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
                DrawEMapSymbol(p, r.adjusted(1, 1, -1, -1), kind, index);
            }
    }
    for (int number = 1; number <= setupcells::kNumbers; ++number)
    {
        const setupcells::Cell c = setupcells::NumberCell(number);
        for (int state = 0; state < setupcells::kStates; ++state)
            NumberFace(p, QRectF(c.x + state * c.cx, c.y, c.cx, c.cy), state, number);
    }
    p.restore();
}

QImage DrawEMapIconBitmap(int kind, int index)
{
    QImage image(emapicons::kSide, emapicons::kSide, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the ground is laid first.
    image.fill(Colour(kEMapPalette[15]));
    QPainter p(&image);
    // Hard edges: the bitmap has 16 colours only.
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawEMapSymbol(p, QRectF(0, 0, emapicons::kSide, emapicons::kSide), kind, index);
    p.end();
    return image;
}

bool WriteEMapIconBitmaps(const std::string& folder)
{
    for (int kind = 0; kind < emapicons::kKinds; ++kind)
    {
        const auto icons = emapicons::IconsOf(kind);
        // The position in the table is also the index given to Picture, so reordering the names
        // would pair them with other pictures. The first failed save ends the run and leaves the
        // earlier files in place.
        for (size_t index = 0; index < icons.size(); ++index)
            if (!SaveBmp4(DrawEMapIconBitmap(kind, int(index)), kEMapPalette,
                          folder + "/" + icons[index].name + ".bmp"))
                return false;
    }
    return true;
}

} // namespace skin
