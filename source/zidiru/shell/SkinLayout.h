// The skin layout: the geometry of the remote setup pages, the setup password dialog and the
// E-map icons, with variants chosen by the language file (g_strLanguageFile). Built once at
// start-up (g_pSkinLayout) and read-only afterwards; every entry not set reads as zero.
#pragma once

#include <cstdint>

// A skinned control of a remote setup page: position, cell, size. Field order as stored.
struct tagPAGEELEMENT
{
    int32_t x, y;
    int32_t cellX, cellY;
    int32_t cx, cy;
};

// A keypad key drawn in two windows: the second position is in the setup password dialog.
struct tagKEYELEMENT
{
    int32_t x, y;
    int32_t cellX, cellY;
    int32_t cx, cy;
    int32_t x2, y2;
};

// A picture cell: x, y, width, height.
struct tagCELLAREA
{
    int32_t x, y, cx, cy;
};

struct tagLAYOUTPOINT
{
    int32_t x, y;
};

class CSkinLayout
{
public:
    static constexpr int EMAP_ICONS = 3;
    static constexpr int PAGE_BUTTONS = 3;
    static constexpr int DIVISION_BUTTONS = 8;
    static constexpr int CAMERAS = 16;
    static constexpr int KEYPAD_ENTRIES = 14;
    static constexpr int NUMBER_CELLS = 36;

    CSkinLayout();

    // The E-map's three object kinds (state n lies n x 26 below the first kind's cell, n x 19
    // below the others').
    tagCELLAREA m_aEMapIcon[EMAP_ICONS];
    // Every remote setup page's buttons "Setup" (1193), "Close" (3000) and "Help" (1005).
    tagPAGEELEMENT m_aPageButton[PAGE_BUTTONS];
    // The screen-division page's buttons and camera numbers, the modem page's cameras.
    tagPAGEELEMENT m_aDivisionButton[DIVISION_BUTTONS];
    tagLAYOUTPOINT m_aDivisionCamera[CAMERAS];
    tagLAYOUTPOINT m_aModemCamera[CAMERAS];
    // Camera check boxes (cells in three columns, six rows; positions come from the pages) and
    // camera number buttons.
    tagPAGEELEMENT m_aCameraCheck[CAMERAS];
    tagPAGEELEMENT m_aCameraNumber[CAMERAS];
    // Keypad: background, the key above it, twelve keys in four rows of three; then the second
    // cells of the bottom row's first and last keys (the setup password dialog's comma and back).
    tagKEYELEMENT m_aKeypad[KEYPAD_ENTRIES];
    tagLAYOUTPOINT m_ptKeyAltCell;
    tagLAYOUTPOINT m_ptKeyBackCell;
    // The setup password dialog: its client size and the area of the setup skin drawn as its face
    // (it is centred on the screen: x and y are 0).
    tagPAGEELEMENT m_setupPasswordDialog;
    // Cells of the numbered buttons 1 to 36 in the setup skin (the E-map setup's screen and
    // number buttons).
    tagCELLAREA m_aNumberCell[NUMBER_CELLS];
};

extern CSkinLayout* g_pSkinLayout;
