/*
 * Lays out the console's skin as plain numbers when the profile is constructed. The constructor
 * first clears the data fields, then picks the font from the language file and goes through the
 * screen area by area, joining positions written here with cells and sizes from skincells. The
 * small helpers turn a Cell into the record each field needs, so sizes follow the cell table while
 * places are edited here. Product texts are not stored but looked up when asked for.
 */
#include "shell/OemProfile.h"

#include "lang/LangManager.h"
#include "session/LanguageFile.h"
#include "shell/SkinCells.h"

#include <cstring>

// Null until a profile is assigned, so code that may run earlier tests it first, as the password
// dialog does.
COemProfile* g_pOemProfile = nullptr;

namespace
{
constexpr int32_t ANSI_CHARSET_VALUE = 0;
constexpr int32_t HANGUL_CHARSET_VALUE = 129;

using skincells::Cell;

// The control takes its size from the cell, so the area on screen and the piece of the skin bitmap
// match pixel for pixel.
tagSKINELEMENT Element(int x, int y, const Cell& cell)
{
    return {x, y, cell.cx, cell.cy, cell.x, cell.y};
}

tagSKINPOINT CellOf(const Cell& cell)
{
    return {cell.x, cell.y};
}

tagSKINPOINT SizeOf(const Cell& cell)
{
    return {cell.cx, cell.cy};
}

// Turns the cell's size into right and bottom edges: a cell at x 100 that is 18 wide gives
// cellLeft 100 and cellRight 118.
tagCAPTIONBUTTON Caption(const Cell& cell, int x, int y)
{
    return {cell.x, cell.y, cell.x + cell.cx, cell.y + cell.cy, x, y};
}

// Rows of the console's bottom strip: 16 buttons 24 pixels apart.
constexpr int kRowX = 540;
// The sixteenth button therefore starts at 540 + 24 * 15 = 900.
constexpr int kRowPitch = 24;
constexpr int kCameraRowY = 713;
constexpr int kSensorRowY = 729;
constexpr int kRelayRowY = 745;
} // namespace

// The clearing runs from m_szFontFace to the end of m_caret, in declaration order. A new field
// must be declared between those two to start at zero, and must be plain data: an object such as a
// CString in that range would have its insides overwritten. The virtual table pointer lies before
// the range and is untouched.
COemProfile::COemProfile()
{
    // Every entry that is not set below reads as zero.
    std::memset(
        m_szFontFace, 0,
        size_t(reinterpret_cast<char*>(&m_caret + 1) - reinterpret_cast<char*>(m_szFontFace)));

    // The face is chosen once, here, so g_strLanguageFile must be set before the profile is built.
    // A file name that matches neither test keeps Arial.
    const char* face = "Arial";
    m_nFontCharset = ANSI_CHARSET_VALUE;
    if (g_strLanguageFile == "Japanese.txt")
        face = "ＭＳ Ｐゴシック";
    else if (g_strLanguageFile == "Korean.txt")
    {
        face = "굴림";
        m_nFontCharset = HANGUL_CHARSET_VALUE;
    }
    // Copies at most 63 bytes; the last byte stays zero from the clearing above, which ends even a
    // face name that fills the field.
    std::strncpy(m_szFontFace, face, sizeof m_szFontFace - 1);

    m_rcLiveVideo = {13, 28, 880, 660};
    m_rcSearchVideo = {16, 33, 880, 660};
    m_ptMarkLive = {8, 5};
    m_ptMarkSearch = {70, 51};
    m_rcLogoLive = {907, 1, 104, 65};
    // The search logo shares the live one's corner: anywhere left of it, it would lie over the
    // grid's top-right picture.
    m_rcLogoSearch = {907, 1, 0, 0};

    // The buttons stand at y 135, 162, 189 and 216; Full Screen at 243 continues the same 27 pixel
    // step.
    for (int i = 0; i < DIVISION_BUTTONS; ++i)
        m_aDivision[i] = Element(980, 135 + 27 * i, skincells::kDivision[i]);
    m_fullScreen = Element(980, 243, skincells::kFullScreen);
    m_ptFullScreenSearch = {248, 715};

    // Only the off cell's size is kept, so the on cell has to be equally large. The command column
    // steps 60 pixels from here: 135, 195, 255, 315, 375.
    m_rcCurrentScreen = {915, 135, skincells::kCurrentScreenOff.cx,
                         skincells::kCurrentScreenOff.cy};
    m_ptCurrentScreenOffCell = CellOf(skincells::kCurrentScreenOff);
    m_ptCurrentScreenOnCell = CellOf(skincells::kCurrentScreenOn);
    m_search = Element(915, 195, skincells::kSearch);
    m_setup = Element(915, 255, skincells::kSetup);
    m_rcConnect = {915, 315, skincells::kConnectIdle.cx, skincells::kConnectIdle.cy};
    m_ptConnectIdleCell = CellOf(skincells::kConnectIdle);
    m_ptConnectOnCell = CellOf(skincells::kConnectOn);
    m_disconnect = Element(915, 375, skincells::kDisconnect);
    m_closeLive = Element(915, 483, skincells::kCloseLive);
    m_closeSearch = Element(322, 719, skincells::kCloseSearch);
    m_siteUp = Element(396, 717, skincells::kSiteUp);
    m_siteDown = Element(396, 739, skincells::kSiteDown);
    m_siteTitle = Element(164, 715, skincells::kSiteTitlePanel);

    // The remainder folds the second sixteen onto the first: index 16 lands at x 540 like index 0,
    // and index 31 at 900 like index 15. Only their cells differ.
    for (int i = 0; i < CAMERA_BUTTONS; ++i)
        m_aCamera[i] =
            Element(kRowX + kRowPitch * (i % ROW_BUTTONS), kCameraRowY, skincells::CameraCell(i));
    // 924 is 540 + 24 * 16, the place just after the sixteenth button.
    m_cameraToggle = Element(924, 713, skincells::kCameraToggle);
    for (int i = 0; i < ROW_BUTTONS; ++i)
    {
        // Sensors and relays share the same cells; only the row tells them apart.
        m_aSensor[i] = Element(kRowX + kRowPitch * i, kSensorRowY, skincells::RelayCell(i));
        m_aRelay[i] = Element(kRowX + kRowPitch * i, kRelayRowY, skincells::RelayCell(i));
    }
    m_szPresetButton = {16, 16};
    m_ptSearchGrid = {914, 431};
    // The columns step 25 pixels, and 4 columns of 8 rows give 32 places, as many as
    // CAMERA_BUTTONS.
    m_rcSearchGridPitch = {22 + 3, 21, 4, 8};

    m_ptSpinUpCell = CellOf(skincells::kSpinUp);
    m_ptSpinDownCell = CellOf(skincells::kSpinDown);
    m_szSpin = SizeOf(skincells::kSpinUp);
    // Seven pairs in the order of the digit boxes below, the upper spinner first and the lower one
    // 8 pixels beneath. Each pair stands 2 pixels right of its box: the first box ends at 975, its
    // spinners start at 977. Moving a box means moving its pair.
    const tagSKINPOINT spinners[SPINNERS] = {
        {977, 292}, {977, 300},  {951, 329},  {951, 337}, {1002, 329}, {1002, 337}, {951, 379},
        {951, 387}, {1002, 379}, {1002, 387}, {941, 627}, {941, 635},  {992, 627},  {992, 635}};
    std::memcpy(m_aSpinner, spinners, sizeof spinners);
    m_rcSelectDate = {945, 267, skincells::kSelectDate.cx, skincells::kSelectDate.cy};
    m_ptSelectDateCell = CellOf(skincells::kSelectDate);

    // Three buttons on the upper row, four on the lower, 26 pixels apart. The order must match
    // skincells::kPlay, since one index picks both place and cell.
    const tagSKINPOINT play[PLAY_BUTTONS] = {{925, 549}, {951, 549}, {977, 549}, {914, 570},
                                             {940, 570}, {966, 570}, {992, 570}};
    for (int i = 0; i < PLAY_BUTTONS; ++i)
    {
        m_aPlay[i] = play[i];
        m_aPlayCell[i] = CellOf(skincells::kPlay[i]);
    }
    // The first cell's size stands for all seven buttons.
    m_szPlay = SizeOf(skincells::kPlay[0]);
    const tagSKINPOINT pictureButtons[4] = {{700, 715}, {750, 715}, {866, 712}, {912, 712}};
    std::memcpy(m_aPictureButton, pictureButtons, sizeof pictureButtons);
    m_aPictureButtonCell[0] = CellOf(skincells::kBrightnessReset);
    m_aPictureButtonCell[1] = CellOf(skincells::kOriginalSize);
    m_aPictureButtonCell[2] = CellOf(skincells::kSave);
    m_aPictureButtonCell[3] = CellOf(skincells::kPrint);
    // The first two picture buttons share this size, the last two the one below.
    m_szResetButtons = SizeOf(skincells::kBrightnessReset);
    m_szSaveButtons = SizeOf(skincells::kSave);

    // These are edges, not sizes: the first box is 975 - 935 = 40 wide and 16 high.
    const tagSKINAREA digitBoxes[DIGIT_BOXES] = {
        {935, 292, 975, 308},  {919, 326, 949, 348}, {970, 326, 1000, 348}, {919, 376, 949, 398},
        {970, 376, 1000, 398}, {919, 626, 939, 642}, {970, 626, 990, 642}};
    std::memcpy(m_aDigitBox, digitBoxes, sizeof digitBoxes);
    m_ptClock = {916, 99};
    m_ptDate = {916, 80};
    m_rcDateArea = {100, 15, 0, 0};

    m_ptBrightnessTrack = {644, 714};
    m_ptSizeTrack = {644, 735};
    m_rcTrackExtent = {120, 16, 0, 0};
    m_ptThumbCell = CellOf(skincells::kSliderThumb);
    m_szThumb = SizeOf(skincells::kSliderThumb);
    m_rcProgress = {910, 636, 1000, 652};
    m_ptProgressCaption = {918, 621};

    // The three mode labels share one place, so a change of mode paints over the previous label.
    m_modeLive = Element(405, 9, skincells::kModeLive);
    m_modeSearch = Element(405, 9, skincells::kModeSearch);
    m_modePtz = Element(405, 9, skincells::kModePtz);
    m_ptModeLiveIdleCell = CellOf(skincells::kModeLiveIdle);
    // The search panel's cell is never set: the painting takes it from (0, 0).
    m_searchPanel = {901, 259, skincells::kSearchPanel.cx, skincells::kSearchPanel.cy, 0, 0};
    m_datePanel = Element(562, 700, skincells::kDatePanel);
    // The labels step 17 pixels and the button rows 16, so the lower two sit 1 and 2 pixels below
    // the tops of their rows.
    m_rowCamera = Element(470, 713, skincells::kRowCamera);
    m_rowSensor = Element(470, 730, skincells::kRowSensor);
    m_rowRelay = Element(470, 747, skincells::kRowRelay);

    m_ptzPanel = Element(891, 245, skincells::kPtzPanel);
    // The four directions lie 30 pixels from a common middle at (943, 312).
    m_aPtzDirection[0] = Element(943, 282, skincells::kPtzUp);
    m_aPtzDirection[1] = Element(943, 342, skincells::kPtzDown);
    m_aPtzDirection[2] = Element(913, 312, skincells::kPtzLeft);
    m_aPtzDirection[3] = Element(973, 312, skincells::kPtzRight);
    // Even entries form the right column and odd ones the left, each pair 25 pixels below the
    // last.
    m_aPtzLens[0] = Element(988, 443, skincells::kZoomIn);
    m_aPtzLens[1] = Element(957, 443, skincells::kZoomOut);
    m_aPtzLens[2] = Element(988, 468, skincells::kFocusIn);
    m_aPtzLens[3] = Element(957, 468, skincells::kFocusOut);
    m_aPtzLens[4] = Element(988, 493, skincells::kIrisOpen);
    m_aPtzLens[5] = Element(957, 493, skincells::kIrisClose);
    // Each label left of its pair, clear of the left button.
    m_aPtzLabel[0] = Element(896, 448, skincells::kLabelZoom);
    m_aPtzLabel[1] = Element(896, 472, skincells::kLabelFocus);
    m_aPtzLabel[2] = Element(896, 497, skincells::kLabelIris);
    m_ptPtzCamera = {952, 363};
    // C1 to C4 two by two below the "AUXILIARY" caption, C5 under them beside Close; the
    // special camera's "PTZ Util" and its ZUP list below those, above the presets.
    for (int i = 0; i < skincells::kAuxButtons - 1; ++i)
        m_aPtzAux[i] = Element(900 + 61 * (i % 2), 542 + 19 * (i / 2), skincells::AuxCell(i));
    // The same place the loop's formula gives for index 4: 542 + 19 * 2 = 580, level with Close.
    m_aPtzAux[4] = Element(900, 580, skincells::AuxCell(4));
    m_ptzUtil = Element(975, 613, skincells::kPtzUtil);
    m_closePtz = Element(991, 580, skincells::kClosePtz);
    // Index 7 gives x 931 + 17 * 2 = 965 on the lower row, y 667.
    for (int i = 0; i < PRESET_BUTTONS; ++i)
        m_aPreset[i] = {931 + 17 * (i % 5), i < 5 ? 649 : 667};
    m_presetToggle = Element(900, 657, skincells::kPresetToggle);
    m_audioPlaySet = Element(200, 715, skincells::kAudioPlaySet);

    // Listed from the right edge leftwards; the steps are uneven, so each x is written out.
    const int captionX[CAPTION_BUTTONS] = {877, 856, 837, 820, 800};
    for (int i = 0; i < CAPTION_BUTTONS; ++i)
        m_aCaption[i] = Caption(skincells::CaptionCell(i), captionX[i], 3);
    m_emap = Caption(skincells::kEMap, 779, 4);
    m_caret = Element(989, 413, skincells::kCaret);
}

CString COemProfile::GetCompanyName()
{
    return CLangManager::LoadString("_IDS_OEM_COMPANY_NAME");
}

CString COemProfile::GetModelName()
{
    return CLangManager::LoadString("_IDS_OEM_MODEL_NAME");
}
