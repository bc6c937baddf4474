// The OEM profile: the texts that name the product to the operator, the font face of drawn
// texts (chosen by the language file) and the pixel geometry of the console's skin: where each
// skinned control and painted piece sits on the 1024 x 768 console and which cell of
// "QD5Btns.Bmp" it shows. Built once at start-up (g_pOemProfile); afterwards only the two video
// areas change (the video view keeps them up to date). Every entry not set reads as zero.
#pragma once

#include "afx/String.h"

#include <cstdint>

// A skinned control or painted piece: position, size, cell. Field order as stored.
struct tagSKINELEMENT
{
    int32_t x, y, cx, cy;
    int32_t cellX, cellY;
};

// A rectangle: either x, y, width, height or left, top, right, bottom (each entry says which).
struct tagSKINAREA
{
    int32_t a, b, c, d;
};

struct tagSKINPOINT
{
    int32_t x, y;
};

// A button of the console's own title bar: cell left, top, right, bottom, then its position.
struct tagCAPTIONBUTTON
{
    int32_t cellLeft, cellTop, cellRight, cellBottom;
    int32_t x, y;
};

class COemProfile
{
public:
    static constexpr int DIVISION_BUTTONS = 4;
    static constexpr int CAMERA_BUTTONS = 32;
    static constexpr int ROW_BUTTONS = 16;
    static constexpr int PLAY_BUTTONS = 7;
    static constexpr int SPINNERS = 14;
    static constexpr int DIGIT_BOXES = 7;
    static constexpr int CAPTION_BUTTONS = 5;
    static constexpr int PRESET_BUTTONS = 10;

    COemProfile();
    virtual ~COemProfile() = default;

    // "_IDS_OEM_COMPANY_NAME" of the language file, fetched on every call.
    virtual CString GetCompanyName();
    // "_IDS_OEM_MODEL_NAME": the caption of most message boxes and the start of the console's
    // title.
    virtual CString GetModelName();

    // Font face for drawn texts (up to 63 bytes and a terminator) and its character set.
    char m_szFontFace[64];
    int32_t m_nFontCharset;

    // Video areas (x, y, width, height): the live and the search layout's.
    tagSKINAREA m_rcLiveVideo, m_rcSearchVideo;
    // Where the mark bitmap is drawn.
    tagSKINPOINT m_ptMarkLive, m_ptMarkSearch;
    // Logo areas (x, y, width, height); the search entry holds only its position.
    tagSKINAREA m_rcLogoLive, m_rcLogoSearch;
    // Screen divisions 4, 9, 16 and 32 (36), then Full Screen and its search position.
    tagSKINELEMENT m_aDivision[DIVISION_BUTTONS];
    tagSKINELEMENT m_fullScreen;
    tagSKINPOINT m_ptFullScreenSearch;
    // The command column: Current screen (area x, y, width, height and two cells), Search,
    // Setup, Connect (area and two cells), Disconnect.
    tagSKINAREA m_rcCurrentScreen;
    tagSKINPOINT m_ptCurrentScreenOffCell, m_ptCurrentScreenOnCell;
    tagSKINELEMENT m_search, m_setup;
    tagSKINAREA m_rcConnect;
    tagSKINPOINT m_ptConnectIdleCell, m_ptConnectOnCell;
    tagSKINELEMENT m_disconnect;
    // Close button: live and search layout.
    tagSKINELEMENT m_closeLive, m_closeSearch;
    tagSKINELEMENT m_siteUp, m_siteDown, m_siteTitle;
    // Live camera buttons 1 to 32 (17 to 32 on the places of 1 to 16), the camera toggle, the
    // sensor indicators and the relay buttons.
    tagSKINELEMENT m_aCamera[CAMERA_BUTTONS];
    tagSKINELEMENT m_cameraToggle;
    tagSKINELEMENT m_aSensor[ROW_BUTTONS];
    tagSKINELEMENT m_aRelay[ROW_BUTTONS];
    tagSKINPOINT m_szPresetButton;
    // The search layout's camera grid: origin, and (column pitch, row pitch, columns, rows).
    tagSKINPOINT m_ptSearchGrid;
    tagSKINAREA m_rcSearchGridPitch;
    // Date and time spinners: up and down cells, size, and one position per spinner.
    tagSKINPOINT m_ptSpinUpCell, m_ptSpinDownCell, m_szSpin;
    tagSKINPOINT m_aSpinner[SPINNERS];
    // The date selector (x, y, width, height) and its cell.
    tagSKINAREA m_rcSelectDate;
    tagSKINPOINT m_ptSelectDateCell;
    // Play buttons BPlay, STOP, Play, First, -1, +1, Last: positions, cells, size.
    tagSKINPOINT m_aPlay[PLAY_BUTTONS], m_aPlayCell[PLAY_BUTTONS], m_szPlay;
    // Picture buttons BReset, OrgSize, Save, Print: positions, cells and two sizes.
    tagSKINPOINT m_aPictureButton[4], m_aPictureButtonCell[4], m_szResetButtons, m_szSaveButtons;
    // Digit boxes (left, top, right, bottom): year, month, day, hour, minute, speed, delay.
    tagSKINAREA m_aDigitBox[DIGIT_BOXES];
    // The clock's time and date text positions and the date's area (width, height).
    tagSKINPOINT m_ptClock, m_ptDate;
    tagSKINAREA m_rcDateArea;
    // Brightness and picture-size sliders: track origins, track extents (width, height, 0, 0),
    // thumb cell and thumb size.
    tagSKINPOINT m_ptBrightnessTrack, m_ptSizeTrack;
    tagSKINAREA m_rcTrackExtent;
    tagSKINPOINT m_ptThumbCell, m_szThumb;
    // Progress bar (left, top, right, bottom) and its caption.
    tagSKINAREA m_rcProgress;
    tagSKINPOINT m_ptProgressCaption;
    // Mode labels live, search, PTZ; the right-hand search panel (its cell stays unset); the
    // bottom date panel; the row labels of cameras, sensors and relays.
    tagSKINELEMENT m_modeLive, m_modeSearch, m_modePtz;
    // The cell of the live face's label while the live view is off (drawn at m_modeLive's
    // place).
    tagSKINPOINT m_ptModeLiveIdleCell;
    tagSKINELEMENT m_searchPanel, m_datePanel;
    tagSKINELEMENT m_rowCamera, m_rowSensor, m_rowRelay;
    // The pan/tilt/zoom panel: background, directions, zoom, focus and iris pairs with their
    // labels, and where the panel's camera number is written.
    tagSKINELEMENT m_ptzPanel, m_aPtzDirection[4], m_aPtzLens[6], m_aPtzLabel[3];
    tagSKINPOINT m_ptPtzCamera;
    // The auxiliary outputs C1 to C5, "PTZ Util" and the PTZ face's Close.
    tagSKINELEMENT m_aPtzAux[5], m_ptzUtil, m_closePtz;
    // The preset digits 1 to 10 (two rows of five) and the preset toggle.
    tagSKINPOINT m_aPreset[PRESET_BUTTONS];
    tagSKINELEMENT m_presetToggle;
    // The search layout's audio play set button.
    tagSKINELEMENT m_audioPlaySet;
    // Title-bar buttons Close, Maximise, Minimise, Help, P2P, and the E-map button.
    tagCAPTIONBUTTON m_aCaption[CAPTION_BUTTONS];
    tagCAPTIONBUTTON m_emap;
    // The '^' button.
    tagSKINELEMENT m_caret;
};

extern COemProfile* g_pOemProfile;
