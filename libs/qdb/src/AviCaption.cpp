/*
 * Fills date, time, camera number and name into a caption pattern and paints the resulting text
 * onto uncompressed video pictures, packed or in three planes. Both Draw overloads only supply a
 * pixel writer; Paint does the layout and clipping for either format. The first Paint with valid
 * arguments looks for a font file through fontconfig and opens it with FreeType, and the object
 * keeps that face for later pictures. Painting changes the face's size and glyph slot, so calls on
 * one object must not overlap.
 */
#include "qdb/AviCaption.h"

#include "QdbTrace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// The face, as the station's text elsewhere uses it for the sans faces.
constexpr char kFaceName[] = "DejaVu Sans";
// Caption height: a twentieth of the picture, at least this many pixels.
constexpr int kFewestPixels = 10;
constexpr int kHeightShare = 20;
// Space between the caption and the picture's edge.
constexpr int kMargin = 4;
// Video-range white and black; chroma 128 means no colour difference.
constexpr BYTE kTextLuma = 235;
constexpr BYTE kOutlineLuma = 16;
constexpr BYTE kNeutralChroma = 128;

// The search goes on behind the inserted value, so a value that contains its own key cannot loop
// forever.
void Replace(std::string& text, const std::string& key, const std::string& value)
{
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

// Fontconfig answers with the nearest installed face, so the file may belong to another font. The
// path belongs to the match and is copied before that is destroyed.
std::string FaceFile()
{
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFaceName));
    if (!pattern)
        return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result))
    {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// The next code point of UTF-8 text; a byte that starts no character stands for itself.
FT_ULong NextCodePoint(const std::string& text, size_t& at)
{
    const unsigned char c = static_cast<unsigned char>(text[at++]);
    // The lead byte gives the number of following bytes, six bits each. E2 82 AC: two follow, the
    // lead keeps 2, and the result is 20AC hex. Text cut off inside a character ends the loop
    // early.
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    FT_ULong code = extra ? c & (0x3F >> extra) : c;
    for (int i = 0; i < extra && at < text.size(); ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    return code;
}
} // namespace

// The face goes before the library that owns it. Either handle may still be null when opening
// failed halfway.
struct CAviCaption::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int nPixels = 0;
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// Defaulted here because destroying m_pFace needs the complete Face type.
CAviCaption::CAviCaption() = default;
CAviCaption::~CAviCaption() = default;

std::string CAviCaption::Expand(const std::string& pattern, int nCamera, const std::string& name,
                                const SYSTEMTIME& time)
{
    char number[16], date[32], clock[32];
    // Cameras count from 0, so camera 0 reads "01".
    std::snprintf(number, sizeof number, "%02d", nCamera + 1);
    std::snprintf(date, sizeof date, "%04u/%02u/%02u", time.wYear, time.wMonth, time.wDay);
    std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", time.wHour, time.wMinute, time.wSecond);
    std::string text = pattern;
    Replace(text, "<NO>", number);
    Replace(text, "<DT>", date);
    Replace(text, "<TM>", clock);
    Replace(text, "<NC>", name); // last: a name holding a placeholder stays as it is
    return text;
}

BOOL CAviCaption::Draw(BYTE* pYuy2, int nWidth, int nHeight, const std::string& text, int nPlace,
                       int x, int y)
{
    if (!pYuy2)
        return FALSE;
    return Paint(nWidth, nHeight, text, nPlace, x, y,
                 [&](int px, int py, BYTE luma)
                 {
                     // Two pixels share four bytes: luma, chroma, luma, chroma. Pixel 5 of row 0
                     // has its pair at byte 8 and its luma at byte 10. Rows are taken as unpadded.
                     BYTE* pPair = pYuy2 + (size_t(py) * size_t(nWidth) + size_t(px & ~1)) * 2;
                     pPair[(px & 1) * 2] = luma;
                     pPair[1] = pPair[3] = kNeutralChroma; // white and black, no tint
                 });
}

BOOL CAviCaption::Draw(BYTE* const apPlane[3], const int anPitch[3], int nWidth, int nHeight,
                       const std::string& text, int nPlace, int x, int y)
{
    if (!apPlane || !anPitch || !apPlane[0] || !apPlane[1] || !apPlane[2])
        return FALSE;
    return Paint(nWidth, nHeight, text, nPlace, x, y,
                 [&](int px, int py, BYTE luma)
                 {
                     apPlane[0][size_t(py) * size_t(anPitch[0]) + size_t(px)] = luma;
                     // One chroma sample covers two by two pixels. Both planes get the same value,
                     // so their order does not matter.
                     for (int plane = 1; plane < 3; ++plane)
                         apPlane[plane][size_t(py / 2) * size_t(anPitch[plane]) + size_t(px / 2)] =
                             kNeutralChroma;
                 });
}

BOOL CAviCaption::Paint(int nWidth, int nHeight, const std::string& text, int nPlace, int x, int y,
                        const std::function<void(int, int, BYTE)>& put)
{
    if (nWidth <= 0 || nHeight <= 0 || text.empty() || nPlace < 2 || nPlace > 10)
        return FALSE;
    if (!m_bTried)
    {
        // Set before the attempt, so a failed search is neither repeated nor traced for every
        // picture.
        m_bTried = true;
        auto face = std::make_unique<Face>();
        const std::string file = FaceFile();
        if (file.empty() || FT_Init_FreeType(&face->library) != 0 ||
            FT_New_Face(face->library, file.c_str(), 0, &face->face) != 0)
            QdbTrace("AVI captions not drawn: no face \"%s\"", kFaceName);
        else
            m_pFace = std::move(face);
    }
    if (!m_pFace)
        return FALSE;
    // A height of 480 gives 24 pixels; 120 would give 6 and is raised to 10.
    const int nPixels = std::max(kFewestPixels, nHeight / kHeightShare);
    if (m_pFace->nPixels != nPixels)
    {
        FT_Set_Pixel_Sizes(m_pFace->face, 0, FT_UInt(nPixels));
        m_pFace->nPixels = nPixels;
    }
    // The text's coverage, laid out on one line.
    FT_Face face = m_pFace->face;
    // FreeType metrics count in 64ths of a pixel.
    const int ascent = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int(face->size->metrics.height >> 6);
    struct Glyph
    {
        std::vector<BYTE> bits;
        int left, top, width, rows, pitch;
    };
    std::vector<std::pair<int, Glyph>> glyphs; // pen x, glyph
    int pen = 0;
    for (size_t at = 0; at < text.size();)
    {
        // A character that fails to load is skipped without moving the pen; its bytes are already
        // consumed.
        if (FT_Load_Char(face, NextCodePoint(text, at), FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& b = face->glyph->bitmap;
        Glyph g{{},          face->glyph->bitmap_left, face->glyph->bitmap_top, int(b.width),
                int(b.rows), std::abs(b.pitch)};
        // Copied because the next load overwrites the face's glyph slot.
        g.bits.assign(b.buffer, b.buffer + size_t(g.pitch) * size_t(g.rows));
        glyphs.emplace_back(pen, std::move(g));
        pen += int(face->glyph->advance.x >> 6);
    }
    // Places run down the columns, left to right: 9 gives column 2, row 1, the middle of the right
    // edge.
    const int column = (nPlace - 2) / 3, row = (nPlace - 2) % 3;
    const int left = column == 0   ? kMargin
                     : column == 1 ? (nWidth - pen) / 2
                                   : nWidth - pen - kMargin;
    const int top = row == 0   ? kMargin
                    : row == 1 ? (nHeight - lineHeight) / 2
                               : nHeight - lineHeight - kMargin;
    // Outline first at the four neighbours, then the text, as the station's outlined texts.
    const int offsets[5][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};
    // Each pass covers the whole text, so no glyph's outline can overwrite a neighbour's finished
    // white pixels.
    for (int pass = 0; pass < 5; ++pass)
        for (const auto& [penX, g] : glyphs)
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.width; ++c)
                {
                    const int px = left + x + penX + g.left + c + offsets[pass][0];
                    // The glyph's top is measured upwards from the baseline: with top 4, ascent 22
                    // and glyph top 17 its first row lands on 9.
                    const int py = top + y + ascent - g.top + r + offsets[pass][1];
                    const BYTE cover = g.bits[size_t(r) * size_t(g.pitch) + size_t(c)];
                    // Coverage below half is dropped rather than blended. Clipping each pixel lets
                    // a caption overhang the picture.
                    if (cover < 128 || px < 0 || py < 0 || px >= nWidth || py >= nHeight)
                        continue;
                    put(px, py, pass == 4 ? kTextLuma : kOutlineLuma);
                }
    return TRUE;
}
