// The skin layout: where the skinned buttons of the remote setup pages, the setup password
// dialog and the E-map stand and which cells of the setup skin (devicesetup/SetupSkinCells.h) they
// draw, with variants chosen by the language file (g_strLanguageFile). Built once at start-up
// (g_pSkinLayout) and read-only afterwards; every entry not set reads as zero. Positions are in
// the client coordinates of the window that shows the button; an entry whose position the window
// takes from elsewhere (its template, its own arithmetic) has x and y 0.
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

class CSkinLayout
{
public:
    static constexpr int EMAP_ICONS = 3;
    // Every page's Send ("Setup", 1193 or 1013), Close (3000) and Help (1005), in this order.
    static constexpr int PAGE_BUTTONS = 3;
    static constexpr int PAGE_SEND = 0;
    static constexpr int PAGE_CLOSE = 1;
    static constexpr int PAGE_HELP = 2;
    static constexpr int DIVISION_BUTTONS = 8;
    static constexpr int CAMERAS = 32;
    static constexpr int NUMBERED_BUTTONS = 16;
    // The keypad: its panel, then Del, then the rows 1 2 3, 4 5 6, 7 8 9, "," 0 "<-".
    static constexpr int KEYPAD_ENTRIES = 14;
    static constexpr int KEYPAD_PANEL = 0;
    static constexpr int KEYPAD_DEL = 1;
    static constexpr int NUMBER_CELLS = 36;

    CSkinLayout();

    // The E-map's three object kinds (state n lies n x 26 below the first kind's cell, n x 19
    // below the others').
    tagCELLAREA m_aEMapIcon[EMAP_ICONS];
    // The Send, Close and Help buttons of every remote setup page; the Send entry's top also
    // places the separator line 12 pixels above it.
    tagPAGEELEMENT m_aPageButton[PAGE_BUTTONS];
    // The screen-division page: its division buttons (4, 6, 9, 10, 13, 16, 33 and 36 panes) and
    // its camera buttons 1 to 32 (two rows of sixteen).
    tagPAGEELEMENT m_aDivisionButton[DIVISION_BUTTONS];
    tagPAGEELEMENT m_aDivisionCamera[CAMERAS];
    // Camera toggles 1 to 32 of the record schedule and audio pages (the audio page's record and
    // live toggles of a camera take its cell): cells and size; the pages place them.
    tagPAGEELEMENT m_aCameraToggle[CAMERAS];
    // The modem page: its sixteen numbered buttons (sensor n and camera n take entry n, camera
    // n + 16 its size) and the cells of camera buttons 17 to 32. The page keeps its template's
    // places; the positions here say where the layout has the two camera rows.
    tagPAGEELEMENT m_aModemNumber[NUMBERED_BUTTONS];
    tagPAGEELEMENT m_aModemCamera[NUMBERED_BUTTONS];
    // The keypad of the screen-division, modem and password pages (the panel is the area of the
    // skin painted behind the keys) and, at the second positions, of the setup password dialog.
    // The password page's sixteen buttons are the page buttons and these thirteen keys.
    tagKEYELEMENT m_aKeypad[KEYPAD_ENTRIES];
    // The motion page's camera buttons 1 to 32 (cells and size; the page sets them in 8 rows of
    // 4 inside its camera frame) and the top of their first row.
    tagPAGEELEMENT m_aMotionCamera[CAMERAS];
    int32_t m_nMotionCameraTop;
    // The setup password dialog: its client size and the area of the setup skin drawn as its face
    // (it is centred on the screen: x and y are 0).
    tagPAGEELEMENT m_setupPasswordDialog;
    // Cells of the numbered buttons 1 to 36 in the setup skin (the E-map setup's screen and
    // number buttons).
    tagCELLAREA m_aNumberCell[NUMBER_CELLS];
};

extern CSkinLayout* g_pSkinLayout;
