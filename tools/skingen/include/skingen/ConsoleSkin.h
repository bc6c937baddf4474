// The main console's skin: backgrounds, button atlas, mark, splash and setup pictures, the
// pictures of empty video tiles, the clock digits and the frames of the small animation clips.
// Every button cell lies where shell/SkinCells.h puts it.
#pragma once

#include <QImage>

#include <span>
#include <string>
#include <vector>

namespace skin
{
// Button states in the order of their pictures inside a cell row.
enum class ButtonState
{
    Normal,
    Hover,
    Pressed,
    Lit
};

// Colours of the console (0xRRGGBB), named so tests can look for them.
constexpr unsigned kConsoleBackground = 0x14181D;
constexpr unsigned kPanel = 0x1D232A;
constexpr unsigned kPanelEdge = 0x2E3741;
constexpr unsigned kVideoWell = 0x07090B;
constexpr unsigned kCaption = 0xC9D1D9;
constexpr unsigned kAccent = 0x3A8FD9;
constexpr unsigned kLitAccent = 0xE8A33A;

// 1024 x 768 backgrounds of the live and the search layout.
QImage DrawConsoleBackground(bool bSearch);
// The button atlas "QD5Btns.Bmp".
QImage DrawButtonAtlas();
QImage DrawMark();
// The splash picture.
QImage DrawSplash();
// The background of the setup pages and the setup password dialog.
QImage DrawSetupBackground();
// The picture of an empty tile in a grid of nTiles tiles (4, 9, 16 or 36).
QImage DrawEmptyTile(int nTiles);
// The clock digits: green for the usual profile, red for the profile that asks for red.
QImage DrawClockDigits(bool bRed);

// The search window's skins: its buttons, spinners, sliders and time-line pieces ("NscBtn.bmp")
// and its background with the time-line frame ("NscMain.bmp"), each cell where the classic
// screen layout (layout/OemSiteNSPos.h) puts it.
QImage DrawSearchWindowButtons();
QImage DrawSearchWindowBackground();

// Frames of the animation clips: "logo" (live logo area), "logoSe" (search logo area),
// "Backup" and "findcomp" (wait popups).
std::vector<QImage> DrawClipFrames(const std::string& clip);
std::vector<std::string> ClipNames();

// Writes every picture under folder: image/ (the station's ".\image"), res/ (bitmap resources)
// and frames/<clip>/NNN.png (encoded into clips by the build). False when a file cannot be
// written.
bool WriteConsoleSkin(const std::string& folder);
// Row order of a written BMP: bottom-up as painting programs write, or top-down with the pixels
// on a whole DWORD, which the console maps where they lie instead of reading them.
enum class BmpRows
{
    BottomUp,
    TopDown,
};
// Writes a picture as a 24-bit BMP (a new file renamed over the old one).
bool SaveBmp24(const QImage& image, const std::string& path, BmpRows order = BmpRows::BottomUp);
// Writes a picture as a 4-bit bottom-up BMP with the palette (at most 16 colours, 0xRRGGBB);
// each pixel takes the nearest palette colour.
bool SaveBmp4(const QImage& image, std::span<const unsigned> palette, const std::string& path);
} // namespace skin
