// The E-map pictures: the object icons (cameras, control outputs, sensors) as cells of the setup
// skin and as the 20 x 20 16-colour bitmaps of the E-map setup's icon list, and the numbered
// cells of its screen and number buttons. Cells lie where devicesetup/SetupSkinCells.h puts them,
// names and files follow shell/EMapIconTable.h.
#pragma once

#include <QImage>
#include <QPainter>

#include <string>

namespace skin
{
// Draws icon index of kind (0 camera, 1 control output, 2 sensor) into r on whatever lies there.
void DrawEMapSymbol(QPainter& p, const QRectF& r, int kind, int index);
// Draws every E-map icon cell and every numbered cell (all states) into the setup skin.
void DrawEMapCells(QPainter& p);
// The icon list's bitmap of one icon: 20 x 20, in the 16 colours of kEMapPalette.
QImage DrawEMapIconBitmap(int kind, int index);
// Writes the 22 icon bitmaps as folder/<name>.bmp. False when one cannot be written.
bool WriteEMapIconBitmaps(const std::string& folder);

// The 16 colours of the icon bitmaps (0xRRGGBB).
constexpr unsigned kEMapPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                       0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                       0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
} // namespace skin
