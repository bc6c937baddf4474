// Where each picture lies in the console's button skin "QD5Btns.Bmp": the one table that the
// skin generator draws from and the OEM profile hands to the console. A button cell is the first
// of kStates equally sized state pictures side by side (normal, hover, pressed or checked,
// pressed or checked while lit); a piece is a single picture. Header-only: the generator reads it
// without linking the program.
#pragma once

#include "devicesetup/SetupSkinCells.h"

namespace skincells
{
// The skinned button draws every skin alike: one cell type and state count for all of them.
using Cell = setupcells::Cell;

constexpr int kAtlasWidth = 1120;
constexpr int kAtlasHeight = 1500;
// State pictures per button cell.
constexpr int kStates = setupcells::kStates;

// Pieces painted by the console's skin painting.
// The search face's right-hand panel: the painting takes it from (0, 0) because the profile
// leaves that cell unset.
constexpr Cell kSearchPanel{0, 0, 117, 399};
constexpr Cell kSiteTitlePanel{0, 700, 223, 48};
constexpr Cell kDatePanel{0, 760, 274, 58};
constexpr Cell kPtzPanel{600, 420, 133, 453};
constexpr Cell kModeLive{130, 0, 52, 14};
constexpr Cell kModeSearch{130, 16, 52, 14};
constexpr Cell kModePtz{130, 32, 52, 14};
// The live face's label while the live view is off.
constexpr Cell kModeLiveIdle{130, 46, 52, 14};
constexpr Cell kRowCamera{190, 0, 67, 15};
constexpr Cell kRowSensor{190, 16, 67, 15};
constexpr Cell kRowRelay{190, 32, 67, 15};
constexpr Cell kLabelZoom{750, 420, 59, 9};
constexpr Cell kLabelFocus{750, 431, 59, 9};
constexpr Cell kLabelIris{750, 442, 59, 9};
constexpr Cell kSliderThumb{465, 8, 15, 16};

// Buttons (kStates pictures each).
constexpr Cell kSpinUp{496, 8, 10, 7};
constexpr Cell kSpinDown{496, 16, 10, 7};
constexpr Cell kSelectDate{550, 0, 29, 11}; // SDATE
// BPlay, STOP, Play, First, -1, +1, Last.
constexpr int kPlayButtons = 7;
constexpr Cell kPlay[kPlayButtons] = {{270, 0, 16, 15},  {270, 17, 16, 15}, {270, 34, 16, 15},
                                      {270, 51, 16, 15}, {270, 68, 16, 15}, {270, 85, 16, 15},
                                      {270, 102, 16, 15}};
// Screen divisions 4, 9, 16, 36.
constexpr int kDivisionButtons = 4;
constexpr Cell kDivision[kDivisionButtons] = {
    {130, 60, 31, 27}, {130, 89, 31, 27}, {130, 118, 31, 27}, {130, 147, 31, 27}};
constexpr Cell kFullScreen{130, 176, 31, 27};
// The command column.
constexpr Cell kCurrentScreenOff{350, 60, 39, 49};
constexpr Cell kCurrentScreenOn{350, 111, 39, 49};
constexpr Cell kSearch{350, 162, 39, 49};
constexpr Cell kSetup{350, 213, 39, 49};
constexpr Cell kConnectIdle{350, 264, 39, 49};
constexpr Cell kConnectOn{350, 315, 39, 49};
constexpr Cell kDisconnect{350, 366, 39, 49};
constexpr Cell kCloseLive{520, 60, 28, 28};
constexpr Cell kCloseSearch{520, 90, 28, 29};
constexpr Cell kClosePtz{520, 121, 28, 28};
constexpr Cell kSiteUp{520, 152, 29, 21};
constexpr Cell kSiteDown{520, 175, 29, 21};
constexpr Cell kCameraToggle{520, 198, 16, 16};
constexpr Cell kCaret{600, 198, 16, 14}; // "^"
constexpr Cell kSaveCd{520, 230, 38, 38};
constexpr Cell kBackUp{520, 270, 38, 38};
constexpr Cell kEMap{557, 310, 15, 15};
// Camera buttons 1 to 32: the numbers 1 to 32 (presets use the first ten).
constexpr int kCameraButtons = 32;
constexpr Cell CameraCell(int n) // n from 0
{
    return Cell{n < 16 ? 130 : 200, 420 + (n % 16) * 17, 16, 16};
}
// Relay buttons 1 to 16; the sensor indicators show the same pictures.
constexpr int kRelayButtons = 16;
constexpr Cell RelayCell(int n) // n from 0
{
    return Cell{270, 420 + n * 17, 16, 16};
}
constexpr Cell kSave{350, 420, 38, 38};
constexpr Cell kPrint{350, 460, 38, 38};
constexpr Cell kBrightnessReset{350, 500, 46, 35};
constexpr Cell kOriginalSize{350, 537, 46, 35};
constexpr Cell kAudioPlaySet{288, 970, 38, 38};
constexpr Cell kPresetToggle{592, 1466, 30, 17}; // "Presset"
// Pan/tilt/zoom panel.
constexpr Cell kPtzUp{750, 460, 28, 28};
constexpr Cell kPtzDown{750, 490, 28, 28};
constexpr Cell kPtzLeft{750, 520, 28, 28};
constexpr Cell kPtzRight{750, 550, 28, 28};
constexpr Cell kZoomIn{870, 460, 30, 17};
constexpr Cell kZoomOut{870, 479, 30, 17};
constexpr Cell kFocusIn{870, 498, 30, 17};
constexpr Cell kFocusOut{870, 517, 30, 17};
constexpr Cell kIrisOpen{870, 536, 30, 17};
constexpr Cell kIrisClose{870, 555, 30, 17};
// C1 to C5, as wide as the caption area of a named button (59 x 17), so a name shows whole.
constexpr int kAuxButtons = 5;
constexpr Cell AuxCell(int n) // n from 0
{
    return Cell{870, 580 + n * 19, 59, 17};
}
constexpr Cell kAuxBlank{870, 680, 59, 17};
// Keypad 1, 2, 3, A, B, C, D.
constexpr int kKeypadButtons = 7;
constexpr Cell KeypadCell(int n) // n from 0
{
    return Cell{750, 600 + n * 19, 20, 17};
}
constexpr Cell kPtzUtil{750, 760, 48, 17};
// The console's own title-bar buttons: Close, Maximise, Minimise, Help, P2P.
constexpr int kCaptionButtons = 5;
constexpr Cell CaptionCell(int n) // n from 0
{
    return Cell{1043, n * 20, 18, 18};
}
constexpr Cell kScrollUp{1043, 100, 16, 16};   // SBarU
constexpr Cell kScrollDown{1043, 118, 16, 16}; // SBarD

// The clock's digit pictures (bitmaps 138 and 156): ten digits of 12 x 18 from x 0, then the
// separator of 8 x 18 at x 120.
constexpr int kDigitWidth = 12;
constexpr int kDigitHeight = 18;
constexpr int kSeparatorX = 120;
constexpr int kSeparatorWidth = 8;
constexpr int kDigitsWidth = kSeparatorX + kSeparatorWidth;
} // namespace skincells
