/*
 * Draws the controls' skin picture straight into the bytes of a 24-bit image and saves it.
 * DrawControlSkin creates the blank image, floods it with magenta and then places each part where
 * its cell constant says. Buttons go through Cells, which adds a bevel and perhaps an arrow, while
 * tracks, caps and thumbs are plain rectangles. All of it ends in Painter::Fill, so the image must
 * have been created before any drawing.
 */
#include "skingen/ControlSkin.h"

#include "image/DibImage.h"

namespace skin
{
namespace
{
class Painter
{
public:
    explicit Painter(CDibImage& image) : m_image(image) {}

    // Clips at the right and bottom only, so x and y must not be negative.
    void Fill(int x, int y, int w, int h, DWORD colour)
    {
        BYTE* bits = const_cast<BYTE*>(m_image.GetBits());
        for (int row = y; row < y + h && row < kHeight; ++row)
            for (int col = x; col < x + w && col < kWidth; ++col)
            {
                // Rows are stepped by the stride because DIB rows are padded to four bytes. A
                // pixel is stored blue first, while the colour holds red in its low byte:
                // 0x000000FF becomes the bytes 0, 0, 255.
                BYTE* p = bits + row * m_image.GetStride() + col * 3;
                p[0] = GetBValue(colour);
                p[1] = GetGValue(colour);
                p[2] = GetRValue(colour);
            }
    }
    // A one-pixel frame, light above and left, dark below and right.
    void Bevel(int x, int y, int w, int h, DWORD light, DWORD dark)
    {
        Fill(x, y, w, 1, light);
        Fill(x, y, 1, h, light);
        // The dark edges come last and so own the top right and bottom left corners.
        Fill(x, y + h - 1, w, 1, dark);
        Fill(x + w - 1, y, 1, h, dark);
    }
    // A small solid triangle pointing left, right, up or down, centred in the cell.
    void Arrow(int x, int y, int w, int h, char direction, DWORD colour)
    {
        const int cx = x + w / 2, cy = y + h / 2;
        // Four strips of 1, 3, 5 and 7 pixels build the triangle from its tip; for 'l' the tip is
        // column cx - 2 and the base cx + 1.
        for (int i = 0; i < 4; ++i)
            switch (direction)
            {
                case 'l':
                    Fill(cx - 2 + i, cy - i, 1, 2 * i + 1, colour);
                    break;
                case 'r':
                    Fill(cx + 1 - i, cy - i, 1, 2 * i + 1, colour);
                    break;
                case 'u':
                    Fill(cx - i, cy - 2 + i, 2 * i + 1, 1, colour);
                    break;
                default:
                    Fill(cx - i, cy + 1 - i, 2 * i + 1, 1, colour);
                    break;
            }
    }

    // Four states side by side, so faces must hold four colours. State 1 swaps light and dark to
    // look sunken, state 2 greys the arrow, and arrow 0 draws none.
    void Cells(const tagBTNSKININFO& cell, const DWORD* faces, char arrow)
    {
        for (int k = 0; k < 4; ++k)
        {
            const int x = cell.nX + k * cell.nWidth;
            Fill(x, cell.nY, cell.nWidth, cell.nHeight, faces[k]);
            if (k == 1)
                Bevel(x, cell.nY, cell.nWidth, cell.nHeight, 0x00404040, 0x00F0F0F0);
            else
                Bevel(x, cell.nY, cell.nWidth, cell.nHeight, 0x00FFFFFF, 0x00404040);
            if (arrow)
                Arrow(x, cell.nY, cell.nWidth, cell.nHeight, arrow,
                      k == 2 ? 0x00A0A0A0 : 0x00000000);
        }
    }

private:
    CDibImage& m_image;
};
} // namespace

bool DrawControlSkin(CDibImage& image)
{
    if (!image.CreateBlank(kWidth, kHeight, 24, 0, 0, nullptr))
        return false;
    Painter p(image);
    // Must precede the cells, as it covers the whole picture; whatever they leave free stays
    // magenta.
    p.Fill(0, 0, kWidth, kHeight, 0x00FF00FF);
    p.Cells(kButton, kButtonFace, 0);
    p.Fill(kTrack.nX, kTrack.nY, kTrack.nWidth, kTrack.nHeight, kTrackColour);
    p.Fill(kTrack.nX, kTrack.nY + kTrack.nHeight / 2, kTrack.nWidth, 1, 0x00000000);
    p.Fill(kStartCap.nX, kStartCap.nY, kStartCap.nWidth, kStartCap.nHeight, kCapColour);
    p.Fill(kEndCap.nX, kEndCap.nY, kEndCap.nWidth, kEndCap.nHeight, kCapColour);
    p.Fill(kThumb.nX, kThumb.nY, kThumb.nWidth, kThumb.nHeight, kThumbColour);
    p.Fill(kThumb.nX + kThumb.nWidth, kThumb.nY, kThumb.nWidth, kThumb.nHeight, kThumbDisabled);
    p.Cells(kMinButton, kArrowFace, 'l');
    p.Cells(kMaxButton, kArrowFace, 'r');
    p.Fill(kVTrack.nX, kVTrack.nY, kVTrack.nWidth, kVTrack.nHeight, kTrackColour);
    p.Fill(kVThumb.nX, kVThumb.nY, kVThumb.nWidth, kVThumb.nHeight, kThumbColour);
    p.Fill(kVThumb.nX + kVThumb.nWidth, kVThumb.nY, kVThumb.nWidth, kVThumb.nHeight,
           kThumbDisabled);
    p.Cells(kSpinUp, kArrowFace, 'u');
    p.Cells(kSpinDown, kArrowFace, 'd');
    return true;
}

bool WriteControlSkin(const char* path)
{
    CDibImage image;
    return DrawControlSkin(image) && image.SaveGS(path);
}
} // namespace skin
