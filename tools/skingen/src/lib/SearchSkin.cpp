// The search window's two skin pictures, drawn cell by cell where the classic screen layout
// puts each cell.
#include "layout/OemSiteNSPos.h"
#include "skingen/ConsoleSkin.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace skin
{
namespace
{
using Layout = COemSiteNSPos;

// Takes 0xRRGGBB: 0x1F5283 gives red 31, green 82 and blue 131.
QColor Colour(unsigned rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The controls library's state order: normal, pressed, disabled, hover.
constexpr int kStates = 4;
struct StateLook
{
    // The face's gradient runs from top to bottom, and fg is handed to the glyph, so one glyph
    // serves all four states.
    unsigned top, bottom, border, fg;
};
constexpr StateLook kStateLooks[kStates] = {
    {0x2B333C, 0x222930, 0x3B4550, 0xC9D1D9}, // normal
    {0x1F5283, 0x183F64, 0x4A9FEA, 0xFFFFFF}, // pressed or checked
    {0x22272C, 0x1D2126, 0x2C3238, 0x5C646C}, // disabled
    {0x37424D, 0x2C353F, 0x5B7590, 0xFFFFFF}, // hover
};

using Glyph = std::function<void(QPainter&, const QRectF&, QColor)>;

// Qt rejects a pixel size of 0 or less, so very low cells still get size 1.
QFont SmallFont(double pixels)
{
    QFont f("DejaVu Sans Condensed");
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setBold(true);
    return f;
}

// The four states of a cell side by side, each a rounded face with the glyph on it.
void StateCells(QPainter& p, const CQRect& cell, const Glyph& glyph)
{
    for (int s = 0; s < kStates; ++s)
    {
        // The given cell is that of state 0; the others follow one cell width apart, so a cell 20
        // wide takes 80 pixels across.
        const QRectF r(cell.left + s * cell.Width(), cell.top, cell.Width(), cell.Height());
        // The rounded face leaves its corners open, so the panel colour goes under them first.
        p.fillRect(r, Colour(kPanel));
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, Colour(kStateLooks[s].top));
        g.setColorAt(1, Colour(kStateLooks[s].bottom));
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Colour(kStateLooks[s].border), 1));
        p.setBrush(g);
        // A third of the shorter side, at most 3: a cell 30 wide and 6 high gets radius 2.
        const double radius = std::min(3.0, std::min(r.width(), r.height()) / 3.0);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.save();
        // Keeps a caption that is too wide out of the next state's picture. The restore lifts the
        // clip and undoes the glyph's pen, brush and font.
        p.setClipRect(r);
        // Calling an empty std::function throws; here an empty glyph means a plain face.
        if (glyph)
            glyph(p, r, Colour(kStateLooks[s].fg));
        p.restore();
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

Glyph Caption(const QString& text)
{
    // The text is copied into the lambda because the glyph runs after Caption has returned.
    return [text](QPainter& p, const QRectF& r, QColor fg)
    {
        // A cell 9 high gets size 7; from 12 up it stays at 10.
        p.setFont(SmallFont(std::min(10.0, r.height() - 2)));
        p.setPen(fg);
        p.drawText(r, Qt::AlignCenter, text);
    };
}

// The triangle fills the box: its flat side is one vertical edge, its tip the middle of the other.
QPainterPath Arrow(const QRectF& b, bool bRight)
{
    QPainterPath path;
    if (bRight)
    {
        path.moveTo(b.left(), b.top());
        path.lineTo(b.right(), b.center().y());
        path.lineTo(b.left(), b.bottom());
    }
    else
    {
        path.moveTo(b.right(), b.top());
        path.lineTo(b.left(), b.center().y());
        path.lineTo(b.right(), b.bottom());
    }
    path.closeSubpath();
    return path;
}

QRectF Centred(const QRectF& r, double w, double h)
{
    return QRectF(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
}

// Play symbols: arrows with an optional bar (first, previous, next, last) or a square.
Glyph PlayGlyph(char kind)
{
    // For first and last the arrow points at the bar, for next and previous away from it. The bar
    // is 1.5 wide and the arrow's box shrinks by 2 or 2.5, which leaves a gap of 0.5 or 1. A
    // letter not listed draws last.
    return [kind](QPainter& p, const QRectF& r, QColor fg)
    {
        const QRectF b = Centred(r, 8, 8);
        QPainterPath path;
        switch (kind)
        {
            case 's':
                path.addRect(Centred(r, 7, 7));
                break;
            case '>':
                path = Arrow(b, true);
                break;
            case '<':
                path = Arrow(b, false);
                break;
            case 'f':
                path.addRect(QRectF(b.left(), b.top(), 1.5, b.height()));
                path.addPath(Arrow(b.adjusted(2, 0, 0, 0), false));
                break;
            case 'p':
                path.addRect(QRectF(b.right() - 1.5, b.top(), 1.5, b.height()));
                path.addPath(Arrow(b.adjusted(0, 0, -2.5, 0), false));
                break;
            case 'n':
                path.addRect(QRectF(b.left(), b.top(), 1.5, b.height()));
                path.addPath(Arrow(b.adjusted(2.5, 0, 0, 0), true));
                break;
            default: // last
                path.addRect(QRectF(b.right() - 1.5, b.top(), 1.5, b.height()));
                path.addPath(Arrow(b.adjusted(0, 0, -2, 0), true));
                break;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        p.drawPath(path);
    };
}

// A grid of side x side squares, or the division's number where it is not square.
Glyph DivisionGlyph(int nDivision)
{
    return [nDivision](QPainter& p, const QRectF& r, QColor fg)
    {
        // 16 gives side 4, and 4 x 4 matches, so a grid is drawn; 8 gives side 3, but 3 x 3 is not
        // 8, so the number is written instead.
        const int side = int(std::lround(std::sqrt(double(nDivision))));
        if (side * side != nDivision)
        {
            Caption(QString::number(nDivision))(p, r, fg);
            return;
        }
        // Both sizes follow the height, so a wide cell does not stretch the grid.
        const QRectF b = Centred(r, r.height() * 0.8, r.height() * 0.6);
        const double gap = 1;
        // Only the gaps between squares count, side - 1 of them: a box 16 wide with side 4 leaves
        // (16 - 3) / 4 = 3.25 for each square.
        const double w = (b.width() - gap * (side - 1)) / side;
        const double h = (b.height() - gap * (side - 1)) / side;
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                p.drawRect(QRectF(b.x() + j * (w + gap), b.y() + i * (h + gap), w, h));
    };
}

Glyph UpDown(bool bUp)
{
    return [bUp](QPainter& p, const QRectF& r, QColor fg)
    {
        const QRectF b = Centred(r, 7, 5);
        QPainterPath path;
        // y grows downwards, so an up arrow has its flat side at the bottom of the box.
        path.moveTo(b.left(), bUp ? b.bottom() : b.top());
        path.lineTo(b.right(), bUp ? b.bottom() : b.top());
        path.lineTo(b.center().x(), bUp ? b.top() : b.bottom());
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        p.drawPath(path);
    };
}

// A plain piece: one fill and an edge.
void Piece(QPainter& p, const CQRect& cell, unsigned fill, unsigned edge)
{
    // An empty cell must leave no mark; its outline below would shrink to a negative size.
    if (cell.IsEmpty())
        return;
    const QRect r(cell.left, cell.top, cell.Width(), cell.Height());
    p.fillRect(r, Colour(fill));
    p.setPen(Colour(edge));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the size is
    // reduced to keep the edge inside the cell.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

struct ControlGlyph
{
    Layout::Control control;
    Glyph glyph;
};

void DrawButtons(QPainter& p, const Layout& layout)
{
    // A control left out of this table gets no picture from the loop below, and nothing reports
    // it.
    const ControlGlyph glyphs[] = {
        {Layout::NSP_STOP, PlayGlyph('s')},        {Layout::NSP_PREVIOUS, PlayGlyph('p')},
        {Layout::NSP_PLAY, PlayGlyph('>')},        {Layout::NSP_NEXT, PlayGlyph('n')},
        {Layout::NSP_LAST, PlayGlyph('l')},        {Layout::NSP_FIRST, PlayGlyph('f')},
        {Layout::NSP_BPLAY, PlayGlyph('<')},       {Layout::NSP_PRINT, Caption("Print")},
        {Layout::NSP_BACKUP, Caption("Save")},     {Layout::NSP_AUDIO, Caption("Audio")},
        {Layout::NSP_DIVIDE16, DivisionGlyph(16)}, {Layout::NSP_DIVIDE9, DivisionGlyph(9)},
        {Layout::NSP_DIVIDE4, DivisionGlyph(4)},   {Layout::NSP_BOOKMARK, Caption("Mark")},
        {Layout::NSP_EXIT, Caption("Exit")},       {Layout::NSP_PANORAMA, Caption("Pano")},
        {Layout::NSP_REFRESH, Caption("Load")},    {Layout::NSP_HIDE, Caption("HIDE")},
        {Layout::NSP_IMAGE_UNDO, Caption("Undo")},
    };
    for (const ControlGlyph& g : glyphs)
        StateCells(p, layout.GetCell(g.control), g.glyph);
    // The divisions come from the layout's own list, so an entry added there is drawn without a
    // change here, as a grid or as a number.
    for (int d = 0; d < Layout::DIVISION_COUNT; ++d)
        StateCells(p, layout.GetDivideCell(Layout::kDivisions[d]),
                   DivisionGlyph(Layout::kDivisions[d]));
    StateCells(p, layout.GetScaleCell(0), Caption("1:1"));
    StateCells(p, layout.GetScaleCell(1), Caption("Fit"));
    const char* zoom[3] = {"Z+", "Z-", "Drag"};
    for (int m = 0; m < 3; ++m)
        StateCells(p, layout.GetZoomModeCell(m), Caption(zoom[m]));
    StateCells(p, layout.GetSaveRemoteCell(FALSE), Caption("Keep"));
    StateCells(p, layout.GetSaveRemoteCell(TRUE), Caption("Kept"));
}

// The background goes down before the spin's buttons, and the track before the caps and the thumb,
// so that the later parts stay visible where they overlap.
void DrawSpinsAndSliders(QPainter& p, const Layout& layout)
{
    for (int s = 0; s < Layout::NSP_SPINS; ++s)
    {
        const Layout::SpinPos& pos = layout.GetSpin(Layout::Spin(s));
        Piece(p, pos.background, kVideoWell, kPanelEdge);
        StateCells(p, pos.upCell, UpDown(true));
        StateCells(p, pos.downCell, UpDown(false));
    }
    for (int s = 0; s < Layout::NSP_SLIDERS; ++s)
    {
        const Layout::SliderPos& pos = layout.GetSlider(Layout::Slider(s));
        const CQRect& track = pos.cells[Layout::NSP_TRACK];
        p.fillRect(QRect(track.left, track.top, track.Width(), track.Height()), Colour(kPanel));
        const int mid = track.top + track.Height() / 2;
        // A groove of 4 rows about the middle: a track 16 high with its top at 0 has mid 8 and
        // fills rows 6 to 9.
        p.fillRect(QRect(track.left, mid - 2, track.Width(), 4), Colour(kPanelEdge));
        // Fill and edge share a colour here, which makes the caps flat blocks.
        Piece(p, pos.cells[Layout::NSP_START_CAP], kPanelEdge, kPanelEdge);
        Piece(p, pos.cells[Layout::NSP_END_CAP], kPanelEdge, kPanelEdge);
        // The thumb and, to its right, its disabled picture.
        const CQRect& thumb = pos.cells[Layout::NSP_THUMB];
        Piece(p, thumb, kAccent, kLitAccent);
        Piece(p, thumb.MovedTo(thumb.right, thumb.top), kPanelEdge, kPanelEdge);
    }
}

// Draws the panel's buttons and scroll parts into the button picture. The camera cell takes the
// looks of StateCells by position, so its "on" gets the pressed look and its "pressed" the hover
// look. The scroll thumbs get two pictures, the second one to the right of the first, where the
// buttons get four.
void DrawPanelButtons(QPainter& p, const Layout::PanelCells& c)
{
    // The camera cells: off, on, disabled, pressed.
    StateCells(p, c.cameraCell, Glyph());
    p.fillRect(QRect(c.hTrack.left, c.hTrack.top, c.hTrack.Width(), c.hTrack.Height()),
               Colour(kPanelEdge));
    Piece(p, c.hThumb, kAccent, kLitAccent);
    Piece(p, c.hThumb.MovedTo(c.hThumb.right, c.hThumb.top), kPanelEdge, kPanelEdge);
    StateCells(p, c.hMin, PlayGlyph('<'));
    StateCells(p, c.hMax, PlayGlyph('>'));
    p.fillRect(QRect(c.vTrack.left, c.vTrack.top, c.vTrack.Width(), c.vTrack.Height()),
               Colour(kPanelEdge));
    Piece(p, c.vThumb, kAccent, kLitAccent);
    Piece(p, c.vThumb.MovedTo(c.vThumb.right, c.vThumb.top), kPanelEdge, kPanelEdge);
    StateCells(p, c.vUp, UpDown(true));
    StateCells(p, c.vDown, UpDown(false));
    StateCells(p, c.pickerButton, Caption("..."));
    StateCells(p, c.optionCell, Glyph());
    StateCells(p, c.selectAll, Caption("A"));
    StateCells(p, c.clear, Caption("N"));
    StateCells(p, c.further, Caption(">>"));
    StateCells(p, c.timeUp, UpDown(true));
    StateCells(p, c.timeDown, UpDown(false));
}

// Counterpart of DrawPanelButtons for the background picture, working from the same kind of
// PanelCells. The first group gets an edge and the second is flat; the picker's ground comes last
// and covers whatever lies beneath it.
void DrawPanelFrame(QPainter& p, const Layout::PanelCells& c)
{
    for (const CQRect* cell : {&c.topLeft, &c.ruler, &c.topRight, &c.bottom, &c.listHeader,
                               &c.listFooter, &c.timeBackground})
        Piece(p, *cell, kPanel, kPanelEdge);
    for (const CQRect* cell : {&c.left, &c.right, &c.cameraTile, &c.separatorTop, &c.separator,
                               &c.separatorBottom, &c.optionFrame})
        p.fillRect(QRect(cell->left, cell->top, cell->Width(), cell->Height()), Colour(kPanelEdge));
    Piece(p, c.pickerSkin, kVideoWell, kPanelEdge);
}
} // namespace

// Size and cell positions both come from the layout, so a change there moves the drawing with it.
// The captions draw text, so a QGuiApplication must exist before the call.
QImage DrawSearchWindowButtons()
{
    const COemSiteNSPosOLDGUI layout;
    const SIZE size = layout.GetButtonSkinSize();
    QImage image(int(size.cx), int(size.cy), QImage::Format_RGB32);
    // The space between the cells keeps this colour; without the fill it would hold undefined
    // pixels.
    image.fill(Colour(kConsoleBackground));
    QPainter p(&image);
    DrawButtons(p, layout);
    DrawSpinsAndSliders(p, layout);
    DrawPanelButtons(p, layout.GetPanelCells());
    return image;
}

// Uses the same layout class as the button picture, which keeps the two in step. The large areas
// are filled first and the panel frame last, so the frame wins where they overlap.
QImage DrawSearchWindowBackground()
{
    const COemSiteNSPosOLDGUI layout;
    const SIZE size = layout.GetBackgroundSkinSize();
    QImage image(int(size.cx), int(size.cy), QImage::Format_RGB32);
    image.fill(Colour(kConsoleBackground));
    QPainter p(&image);
    const Layout::Background& b = layout.GetBackground();
    // The strip: a panel with a lighter band along its top edge.
    const QRect strip(b.base.left, b.base.top, b.base.Width(), b.base.Height());
    p.fillRect(strip, Colour(kPanel));
    p.fillRect(QRect(strip.left(), strip.top(), strip.width(), 3), Colour(kPanelEdge));
    const QRect column(b.fillDown.left, b.fillDown.top, b.fillDown.Width(), b.fillDown.Height());
    p.fillRect(column, Colour(kPanel));
    p.fillRect(QRect(column.left(), column.top(), 2, column.height()), Colour(kPanelEdge));
    p.fillRect(
        QRect(b.fillAcross.left, b.fillAcross.top, b.fillAcross.Width(), b.fillAcross.Height()),
        Colour(kAccent));
    DrawPanelFrame(p, layout.GetPanelCells());
    return image;
}
} // namespace skin
