/*
 * Computes the search window's places and the matching cells of two skin pictures. The constructor
 * passes one CellCursor through the buttons, their variants, the spinners, the sliders and the
 * panel buttons, and the cursor's final extent becomes the button skin's size. The background
 * pieces are then stacked in a picture of their own, with MakePanelFrame going on below them. A
 * cell's position follows from the cells handed out before it, so the order of these calls fixes
 * the skin's format: adding or moving one shifts what comes after.
 */
#include "layout/OemSiteNSPos.h"

namespace
{
// The window covers the console's client area; the strip and the column are what shows.
constexpr LONG kScreenWidth = 1024;
constexpr LONG kScreenHeight = 768;
constexpr LONG kTopLine = 555;
constexpr LONG kColumnLeft = 905;
constexpr LONG kColumnTop = 240;
// The button skin: each control's row holds its four state cells side by side.
constexpr LONG kStates = 4;
// The panel's camera column.
constexpr LONG kCameraColumn = 88;

} // namespace

// Hands out the skin rows top to bottom.
class CellCursor
{
public:
    // Returns only the first state's cell, at x 0; the others follow at multiples of its width, so
    // a button 25 wide has its states at 0, 25, 50 and 75.
    CQRect Next(LONG cx, LONG cy)
    {
        const CQRect cell = CQRect::FromSize(0, m_y, cx, cy);
        m_y += cy;
        // The picture must hold the widest row: the slider tracks, 140 wide, make it 560.
        if (cx * kStates > m_width)
            m_width = cx * kStates;
        return cell;
    }
    SIZE Size() const { return SIZE{m_width, m_y}; }

private:
    LONG m_y = 0;
    LONG m_width = 0;
};

namespace
{
struct ButtonSpec
{
    // Picks the array slot, so the order of kButtons settles only the skin rows: the first
    // button's row starts at y 0, the second's at 22.
    COemSiteNSPos::Control control;
    LONG x, y, cx, cy;
};

// Places of the buttons; the fixed ones are where the window puts them anyway.
constexpr ButtonSpec kButtons[] = {
    {COemSiteNSPos::NSP_STOP, 816, 733, 25, 22},
    {COemSiteNSPos::NSP_PREVIOUS, 762, 733, 25, 22},
    {COemSiteNSPos::NSP_PLAY, 843, 733, 25, 22},
    {COemSiteNSPos::NSP_NEXT, 870, 733, 25, 22},
    {COemSiteNSPos::NSP_LAST, 897, 733, 25, 22},
    {COemSiteNSPos::NSP_FIRST, 731, 733, 25, 22},
    {COemSiteNSPos::NSP_BPLAY, 789, 733, 25, 22},
    {COemSiteNSPos::NSP_PRINT, 948, 565, 30, 28},
    {COemSiteNSPos::NSP_BACKUP, 916, 580, 30, 28},
    {COemSiteNSPos::NSP_SCALE, 916, 330, 30, 22},
    {COemSiteNSPos::NSP_SAVE_REMOTE, 980, 560, 30, 18},
    {COemSiteNSPos::NSP_AUDIO, 980, 580, 30, 18},
    {COemSiteNSPos::NSP_DIVIDE16, 815, 640, 40, 30},
    {COemSiteNSPos::NSP_DIVIDE9, 773, 640, 40, 30},
    {COemSiteNSPos::NSP_DIVIDE4, 731, 640, 40, 30},
    {COemSiteNSPos::NSP_DIVIDE_MENU, 857, 640, 40, 30},
    {COemSiteNSPos::NSP_BOOKMARK, 948, 595, 30, 28},
    {COemSiteNSPos::NSP_EXIT, 990, 731, 30, 28},
    {COemSiteNSPos::NSP_ZOOM_MODE, 932, 508, 30, 30},
    {COemSiteNSPos::NSP_PANORAMA, 932, 473, 30, 30},
    {COemSiteNSPos::NSP_REFRESH, 964, 508, 30, 30},
    {COemSiteNSPos::NSP_HIDE, 980, 500, 36, 8},
    {COemSiteNSPos::NSP_IMAGE_UNDO, 965, 435, 41, 19},
};

struct SpinSpec
{
    COemSiteNSPos::Spin spin;
    CQRect place;
};

// The spinners' usual places (the window writes its own over them).
constexpr SpinSpec kSpins[] = {
    {COemSiteNSPos::NSP_SPIN_HOUR, {916, 247, 1007, 283}},
    {COemSiteNSPos::NSP_SPIN_MINUTE, {916, 287, 1007, 323}},
    {COemSiteNSPos::NSP_SPIN_ZOOM, {964, 473, 991, 500}},
    {COemSiteNSPos::NSP_SPIN_BRIGHTNESS, {917, 360, 958, 379}},
    {COemSiteNSPos::NSP_SPIN_CONTRAST, {965, 360, 1006, 379}},
    {COemSiteNSPos::NSP_SPIN_NOISE, {965, 385, 1006, 404}},
    {COemSiteNSPos::NSP_SPIN_DESKEW, {917, 410, 958, 429}},
    {COemSiteNSPos::NSP_SPIN_GAMMA, {965, 410, 1006, 429}},
    {COemSiteNSPos::NSP_SPIN_SHARPNESS, {917, 385, 958, 404}},
    {COemSiteNSPos::NSP_SPIN_ROTATION, {917, 435, 958, 454}},
};

// A spinner's number on the left and its arrows stacked at the right; a spinner too low for
// two stacked arrows puts them side by side (down, then up) and shows no number.
COemSiteNSPos::SpinPos MakeSpin(const CQRect& place, CellCursor& cells)
{
    COemSiteNSPos::SpinPos s;
    s.place = place;
    const LONG cx = place.Width(), cy = place.Height();
    s.background = cells.Next(cx, cy);
    // The hour spinner, 91 x 36, gets arrows of 16 x 17 at x 74, the upper at y 1 and the lower at
    // y 18, which leaves a border of one pixel at the right and bottom. Its number spans x 4 to
    // 71.
    if (cy >= 30)
    {
        const LONG arrowW = 16, arrowH = (cy - 2) / 2;
        s.number = CQRect(4, 2, cx - arrowW - 4, cy - 2);
        s.upCell = cells.Next(arrowW, arrowH);
        s.downCell = cells.Next(arrowW, arrowH);
        s.upPlace = CQRect::FromSize(cx - arrowW - 1, 1, arrowW, arrowH);
        s.downPlace = CQRect::FromSize(cx - arrowW - 1, 1 + arrowH, arrowW, arrowH);
    }
    else
    {
        // The 3 pixels are the two borders and the gap between the arrows. A spinner of 41 x 19
        // gets arrows 19 wide: down from x 1 to 20, up from 21 to 40.
        const LONG arrowW = (cx - 3) / 2, arrowH = cy - 2;
        s.number = CQRect();
        // The down arrow takes its skin row first here, the reverse of the tall form; swapping
        // these two lines would exchange the pictures.
        s.downCell = cells.Next(arrowW, arrowH);
        s.upCell = cells.Next(arrowW, arrowH);
        s.downPlace = CQRect::FromSize(1, 1, arrowW, arrowH);
        s.upPlace = CQRect::FromSize(2 + arrowW, 1, arrowW, arrowH);
    }
    return s;
}

COemSiteNSPos::SliderPos MakeSlider(const CQRect& place, POINT label, CellCursor& cells)
{
    COemSiteNSPos::SliderPos s;
    s.place = place;
    s.label = label;
    const LONG cy = place.Height();
    // The track's cell is as wide as the slider's place, so widening a slider also moves the
    // skin's size.
    s.cells[COemSiteNSPos::NSP_TRACK] = cells.Next(place.Width(), cy);
    s.cells[COemSiteNSPos::NSP_START_CAP] = cells.Next(4, cy);
    s.cells[COemSiteNSPos::NSP_END_CAP] = cells.Next(4, cy);
    s.cells[COemSiteNSPos::NSP_THUMB] = cells.Next(10, cy);
    return s;
}
} // namespace

CQRect COemSiteNSPos::GetDivideCell(int nDivision) const
{
    // The index is shared with m_aDivideCell, so reordering kDivisions changes which skin row a
    // division gets; 9, for example, is the third.
    for (int i = 0; i < DIVISION_COUNT; ++i)
        if (kDivisions[i] == nDivision)
            return m_aDivideCell[i];
    return CQRect();
}

COemSiteNSPosOLDGUI::COemSiteNSPosOLDGUI()
{
    m_dwShowFlag = SHOW_ALL;
    m_rcWindow = CQRect(0, 0, kScreenWidth, kScreenHeight);
    m_rcPanel = CQRect(1, 568, 718, 763);
    CellCursor cells;
    for (const ButtonSpec& b : kButtons)
    {
        m_aPlace[b.control] = CQRect::FromSize(b.x, b.y, b.cx, b.cy);
        m_aCell[b.control] = cells.Next(b.cx, b.cy);
    }
    const CQRect& divide = m_aPlace[NSP_DIVIDE_MENU];
    for (CQRect& cell : m_aDivideCell)
        cell = cells.Next(divide.Width(), divide.Height());
    const CQRect& scale = m_aPlace[NSP_SCALE];
    for (CQRect& cell : m_aScaleCell)
        cell = cells.Next(scale.Width(), scale.Height());
    const CQRect& zoom = m_aPlace[NSP_ZOOM_MODE];
    for (CQRect& cell : m_aZoomModeCell)
        cell = cells.Next(zoom.Width(), zoom.Height());
    const CQRect& save = m_aPlace[NSP_SAVE_REMOTE];
    for (CQRect& cell : m_aSaveRemoteCell)
        cell = cells.Next(save.Width(), save.Height());
    // Must follow the loop over kButtons, which gave these four controls a cell of their own;
    // GetCell now answers with the first variant, for the divide button the one of division 4.
    m_aCell[NSP_DIVIDE_MENU] = m_aDivideCell[0];
    m_aCell[NSP_SCALE] = m_aScaleCell[0];
    m_aCell[NSP_ZOOM_MODE] = m_aZoomModeCell[0];
    m_aCell[NSP_SAVE_REMOTE] = m_aSaveRemoteCell[0];
    for (const SpinSpec& s : kSpins)
        m_aSpin[s.spin] = MakeSpin(s.place, cells);
    m_aSlider[NSP_SLIDER_SKIP] = MakeSlider(CQRect(775, 680, 915, 696), POINT{731, 681}, cells);
    m_aSlider[NSP_SLIDER_DELAY] = MakeSlider(CQRect(775, 704, 915, 720), POINT{731, 705}, cells);
    MakePanelButtons(cells);
    // Taken after the last cell is handed out, or later rows would fall outside the picture.
    m_szButtonSkin = cells.Size();

    // Background skin: the bottom strip as one piece, the right column from one filler piece
    // repeated down, and a thin filler across the strip's top edge.
    constexpr LONG kFillerHeight = 21;
    m_background.base = CQRect(0, 0, kScreenWidth, kScreenHeight - kTopLine);
    m_background.baseAt = POINT{0, kTopLine};
    m_background.fillDown =
        CQRect::FromSize(0, m_background.base.bottom, kScreenWidth - kColumnLeft, kFillerHeight);
    m_background.fillDownAt = POINT{kColumnLeft, kColumnTop};
    // 315 / 21 gives exactly 15 pieces; a height that leaves a remainder would leave a gap above
    // the strip.
    m_background.nFillDown = (kTopLine - kColumnTop) / kFillerHeight;
    constexpr LONG kEdgeWidth = 64, kEdgeHeight = 2;
    m_background.fillAcross =
        CQRect::FromSize(0, m_background.fillDown.bottom, kEdgeWidth, kEdgeHeight);
    m_background.fillAcrossAt = POINT{0, kTopLine};
    // The division rounds down, so one more piece is added: 905 / 64 + 1 is 15 pieces, 960 pixels,
    // which reaches past the column's left edge.
    m_background.nFillAcross = kColumnLeft / kEdgeWidth + 1;
    MakePanelFrame(m_background.fillAcross.bottom);

    m_outline = Outline{kTopLine, kScreenWidth - kColumnLeft, kTopLine - kColumnTop};
    // The popup's bottom-left corner meets the button's top-left one, so it opens upwards.
    m_ptDivideMenu = POINT{divide.left, divide.top};
    m_rcZoomStrip = CQRect(916, 458, 1007, 470);
    m_nScale = 0;
}

void COemSiteNSPosOLDGUI::MakePanelButtons(CellCursor& cells)
{
    PanelCells& p = m_panel;
    // Set before MakePanelFrame runs, which sizes its row pieces by it.
    p.nRowHeight = 13;
    p.cameraCell = cells.Next(kCameraColumn, p.nRowHeight);
    p.hTrack = cells.Next(120, 12);
    p.hThumb = cells.Next(10, 16);
    p.hMin = cells.Next(12, 16);
    p.hMax = cells.Next(12, 16);
    p.vTrack = cells.Next(12, 120);
    p.vThumb = cells.Next(16, 10);
    p.vUp = cells.Next(14, 10);
    p.vDown = cells.Next(14, 10);
    p.pickerButton = cells.Next(20, 20);
    p.optionCell = cells.Next(14, 10);
    p.selectAll = cells.Next(24, 14);
    p.clear = cells.Next(24, 14);
    p.further = cells.Next(24, 14);
    p.timeUp = cells.Next(14, 10);
    p.timeDown = cells.Next(14, 10);
}

void COemSiteNSPosOLDGUI::MakePanelFrame(LONG nTop)
{
    // One row of frame pieces below the background's own pieces.
    PanelCells& p = m_panel;
    LONG x = 0, y = nTop;
    auto next = [&](LONG cx, LONG cy)
    {
        // A piece that would cross the right edge starts a new row. With a panel 717 wide, the
        // first five pieces end at 729, so the bottom piece wraps from y 236 to 260 and the rest
        // follow it there. The row step of 24 is also the tallest height a piece may have.
        if (x + cx > kScreenWidth)
        {
            x = 0;
            y += 24;
        }
        const CQRect cell = CQRect::FromSize(x, y, cx, cy);
        x += cx;
        return cell;
    };
    const LONG width = m_rcPanel.Width();
    p.topLeft = next(kCameraColumn, 24);
    // Takes what the two corners leave, so the top row is as wide as the panel: 88 + 621 + 8 =
    // 717.
    p.ruler = next(width - kCameraColumn - 8, 24);
    p.topRight = next(8, 24);
    p.left = next(4, p.nRowHeight);
    p.right = next(8, p.nRowHeight);
    p.bottom = next(width, 20);
    p.separatorTop = next(6, 6);
    p.separator = next(6, 6);
    p.separatorBottom = next(6, 6);
    p.cameraTile = next(4, p.nRowHeight);
    p.optionFrame = next(6, 6);
    p.listHeader = next(16, 20);
    p.listFooter = next(16, 22);
    p.pickerSkin = next(80, 20);
    p.timeBackground = next(16, 20);
    // y is the top of the last row, so its height is added: 260 + 24 = 284.
    m_szBackgroundSkin = SIZE{kScreenWidth, y + 24};
}

void COemSiteNSPosOLDGUI::ScaleChange(long nScale)
{
    // The classic layout keeps its places at both scales; only the scale is remembered (the
    // window shows it on its Scale button).
    if (nScale == 0 || nScale == 1)
        m_nScale = nScale;
}
