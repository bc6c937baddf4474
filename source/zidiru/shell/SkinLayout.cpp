/*
 * Computes the pixel geometry of the remote setup pages, the keypad and the setup password dialog
 * once, in the constructor. The language file name is turned into a variant, then base positions
 * are adjusted by that variant and stored beside the rectangles of the pictures to draw.
 * Rectangles for icons, numbered buttons, keys and the dialog face come from setupcells; the
 * others are computed here. The variant is read only during construction, so g_strLanguageFile
 * must be set before the object is built, and a later change of language does not move anything.
 */
#include "shell/SkinLayout.h"

#include "session/LanguageFile.h"
#include "shell/SetupSkinCells.h"

#include <cstring>

// Null until code outside the constructor assigns it: building a CSkinLayout does not register it
// here.
CSkinLayout* g_pSkinLayout = nullptr;

namespace
{

// Languages that share one geometry share one value, so the four Spanish and French files need a
// single case in the constructor.
enum class Variant
{
    Base,
    SpanishFrench,
    Portuguese,
    Chinese,
    ChineseTaiwan,
    Japanese,
    Korean,
};

// The first language file that matches, in this order; any other file gets the base layout.
Variant VariantOf(const CString& file)
{
    const struct
    {
        const char* file;
        Variant variant;
    } table[] = {
        {"Spanish(Castilian).txt", Variant::SpanishFrench},
        {"Spanish(Mexican).txt", Variant::SpanishFrench},
        {"Spanish(Modern).txt", Variant::SpanishFrench},
        {"French(France).txt", Variant::SpanishFrench},
        {"Portuguese(Brazil).txt", Variant::Portuguese},
        {"Portuguese(Protugal).txt", Variant::Portuguese},
        {"Chinese(PRC).txt", Variant::Chinese},
        {"Chinese(Taiwan).txt", Variant::ChineseTaiwan},
        {"Japanese.txt", Variant::Japanese},
        {"Korean.txt", Variant::Korean},
    };
    for (auto& entry : table)
        if (file == entry.file)
            return entry.variant;
    return Variant::Base;
}

// Page buttons of the setup pages: 54 x 52.
constexpr int kPageButtonWidth = 54;
constexpr int kPageButtonHeight = 52;
// Pitches run from left edge to left edge: division buttons are 35 wide, so a pitch of 38 leaves 3
// pixels between them.
constexpr int kDivisionPitch = 38;
constexpr int kCameraPitch = 21;
// Rows of the Japanese and Korean layouts lie further right.
constexpr int kWideShift = 28;
// Keys: 28 x 19 (setupcells), rows of three.
constexpr int kKeyPitchX = 30;
// A key 19 high at a pitch of 21 leaves 2 pixels between rows, the same gap as between columns (28
// wide at 30).
constexpr int kKeyPitchY = 21;

} // namespace

CSkinLayout::CSkinLayout()
{
    // Every entry that is not set below reads as zero.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    const Variant v = VariantOf(g_strLanguageFile);
    const bool wide = v == Variant::Japanese || v == Variant::Korean;
    const bool chinese = v == Variant::Chinese || v == Variant::ChineseTaiwan;

    for (int k = 0; k < EMAP_ICONS; ++k)
    {
        const setupcells::Cell& c = setupcells::kEMapIcon[k];
        m_aEMapIcon[k] = {c.x, c.y, c.cx, c.cy};
    }
    // NumberCell counts from 1 and the array from 0: entry 0 holds button 1 and entry 35 holds
    // button 36.
    for (int i = 0; i < NUMBER_CELLS; ++i)
    {
        const setupcells::Cell c = setupcells::NumberCell(i + 1);
        m_aNumberCell[i] = {c.x, c.y, c.cx, c.cy};
    }

    // Page buttons: places and cells by variant.
    int pageX[PAGE_BUTTONS] = {530, 604, 678};
    // These are the base values. The switch below overrides only what differs, so a variant
    // without a case of its own keeps them.
    int pageY = 552;
    tagLAYOUTPOINT pageCell[PAGE_BUTTONS] = {{1, 321}, {164, 374}, {327, 374}};
    switch (v)
    {
        case Variant::SpanishFrench:
            pageY = 547;
            break;
        case Variant::Portuguese:
            pageY = 545;
            // Only the first two cells move; the third stays at 327, 374.
            pageCell[0].y = pageCell[1].y = 534;
            break;
        case Variant::Chinese:
        case Variant::ChineseTaiwan:
            pageY = 514;
            // Both Chinese variants take this first cell; the Taiwan one then also replaces the
            // third.
            pageCell[0] = {1, 374};
            if (v == Variant::ChineseTaiwan)
                pageCell[2] = {327, 480};
            break;
        case Variant::Japanese:
            pageY = 507;
            for (auto& c : pageCell)
                c.y = 427;
            break;
        case Variant::Korean:
            pageY = 509;
            pageCell[0] = {164, 268};
            pageCell[1] = {421, 256};
            pageCell[2] = {164, 215};
            break;
        default:
            break;
    }
    // The Japanese and Korean buttons end up at 600, 674 and 748.
    if (wide)
        for (int& x : pageX)
            x += 70;
    for (int i = 0; i < PAGE_BUTTONS; ++i)
        m_aPageButton[i] = {pageX[i],         pageY, pageCell[i].x, pageCell[i].y, kPageButtonWidth,
                            kPageButtonHeight};

    const int shift = wide ? kWideShift : 0;
    const int divisionY = v == Variant::Korean ? 60 : 75;
    // The buttons stand 38 apart on the page but their cells 36 apart in the skin, so the two
    // steps must not be merged. The last button, i = 7, lies at x = 80 + 266 = 346 in the base
    // layout and takes its cell at x = 1 + 252 = 253.
    for (int i = 0; i < DIVISION_BUTTONS; ++i)
        m_aDivisionButton[i] = {
            80 + shift + kDivisionPitch * i, divisionY, 1 + 36 * i, 427, 35, 36};
    // The Korean rows of this page lie 15 pixels higher than the others, all three alike: 60 for
    // 75, 197 for 212 and 220 for 235. Change them together to keep the rows' spacing.
    const int divisionCameraY = v == Variant::Korean ? 197 : 212;
    const int modemCameraY = wide || chinese ? 313 : 338;
    const int numberY = v == Variant::Korean ? 220 : 235;
    for (int i = 0; i < CAMERAS; ++i)
    {
        m_aDivisionCamera[i] = {73 + shift + kCameraPitch * i, divisionCameraY};
        m_aModemCamera[i] = {160 + shift + kCameraPitch * i, modemCameraY};
        // Check box cells run across three columns first, then down: camera index 4 is column 1,
        // row 1, so its cell is at 421 + 49 = 470, 101 + 17 = 118. Number button cells, in the
        // next statement, run down a single column instead.
        m_aCameraCheck[i] = {0, 0, 421 + 49 * (i % 3), 101 + 17 * (i / 3), 16, 16};
        m_aCameraNumber[i] = {73 + shift + kCameraPitch * i, numberY, 725, 101 + 17 * i, 16, 16};
    }

    // Keypad: background, then the keys from their first place.
    tagLAYOUTPOINT background{637, 397}, keys{672, 404};
    int secondX = 205;
    if (chinese)
    {
        background.y -= 44;
        keys.y -= 44;
    }
    else if (v == Variant::Japanese)
    {
        background = {760, 373};
        keys = {672 + 123, 404 - 24};
        secondX += 50;
    }
    else if (v == Variant::Korean)
    {
        background = {705, 353};
        keys = {672 + 68, 404 - 44};
        secondX += 50;
    }
    constexpr int kSecondY = 40;
    const setupcells::Cell panel = setupcells::kKeypadPanel;
    // The same 35 and 7 offsets apply in the password dialog, so the background fits the keys in
    // both windows.
    m_aKeypad[0] = {background.x, background.y, panel.x,      panel.y,
                    panel.cx,     panel.cy,     secondX - 35, kSecondY - 7};
    const setupcells::Cell above = setupcells::KeyCell(setupcells::kKeyAbove);
    m_aKeypad[1] = {keys.x, keys.y, above.x, above.y, above.cx, above.cy, secondX, kSecondY};
    for (int k = 0; k < 12; ++k)
    {
        // Row 0 belongs to the key above, hence the + 1. Subtracting one pitch puts the middle
        // column straight under that key. In the base layout k = 0 lands at 642, 425 and k = 11
        // (column 2, row 4) at 702, 488. The twelve keys fill entries 2 to 13.
        const int col = k % 3, row = k / 3 + 1;
        const setupcells::Cell cell = setupcells::KeyCell(1 + k);
        m_aKeypad[2 + k] = {keys.x + kKeyPitchX * col - kKeyPitchX,
                            keys.y + kKeyPitchY * row,
                            cell.x,
                            cell.y,
                            cell.cx,
                            cell.cy,
                            secondX + kKeyPitchX * col - kKeyPitchX,
                            kSecondY + kKeyPitchY * row};
    }
    // The first and last keys of the bottom row have second cells (the setup password dialog's
    // comma and back).
    const setupcells::Cell comma = setupcells::KeyCell(setupcells::kKeyComma);
    // Only the corner of these two cells is kept; the size comes from the keypad entry of the key
    // itself, 11 for the comma and 13 for back.
    const setupcells::Cell back = setupcells::KeyCell(setupcells::kKeyBack);
    m_ptKeyAltCell = {comma.x, comma.y};
    m_ptKeyBackCell = {back.x, back.y};
    const setupcells::Cell face = setupcells::kPasswordDialogFace;
    m_setupPasswordDialog = {0, 0, face.x, face.y, face.cx, face.cy};
}
