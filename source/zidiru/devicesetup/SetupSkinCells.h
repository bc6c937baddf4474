// Where each picture lies in the setup skin "QD5Setup.Bmp", the button skin of the remote setup
// pages, the setup password dialog and the E-map setup: the pages' Send ("Setup"), Close and Help
// buttons in each caption set, the screen-division buttons, the numbered buttons, the motion
// page's camera buttons, the keypad with its panel, the setup password dialog's face and the
// E-map object icons. A button cell is the first of kStates equally sized state pictures side by
// side (normal, hover, pressed or checked, pressed or checked while lit); a piece is a single
// picture. Header-only: the skin generator draws from it and the skin layout hands it to the
// windows.
#pragma once

namespace setupcells
{
// One picture of a skin: origin and size. The console's button skin uses the same type.
struct Cell
{
    int x;
    int y;
    int cx;
    int cy;
};

// State pictures per button cell (what CSkinButton draws from).
constexpr int kStates = 4;
// The picture's size.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Object kinds of an E-map: camera, control output, sensor.
constexpr int kEMapKinds = 3;
constexpr Cell kEMapIcon[kEMapKinds] = {{780, 20, 25, 25}, {890, 20, 16, 16}, {890, 70, 16, 16}};
// Distance from one icon of a kind to the next, and icons per kind.
constexpr int kEMapIconStep[kEMapKinds] = {26, 19, 19};
constexpr int kEMapIconCount[kEMapKinds] = {17, 2, 3};

// Numbered buttons 1 to 36: three columns of twelve. The E-map setup's screen and number buttons,
// and the pages' camera, sensor and numbered buttons.
constexpr int kNumbers = 36;
constexpr int kNumberRows = 12;
constexpr int kNumberSide = 16;
constexpr int kNumberPitchY = 17;
constexpr int kNumberColumnPitch = 66;
constexpr int kNumberOriginX = 780;
constexpr int kNumberOriginY = 480;

// The cell of numbered button number (1 to 36).
constexpr Cell NumberCell(int number)
{
    const int i = number - 1;
    return {kNumberOriginX + kNumberColumnPitch * (i / kNumberRows),
            kNumberOriginY + kNumberPitchY * (i % kNumberRows), kNumberSide, kNumberSide};
}

// The keypad's panel (drawn behind the keys where a window shows a keypad).
constexpr Cell kKeypadPanel = {660, 140, 99, 105};
// Keypad keys, each the first of kStates pictures: Del (it stands above the rows), then the rows
// of three: 1 2 3, 4 5 6, 7 8 9, "," 0 "<-".
constexpr int kKeys = 13;
constexpr int kKeyDel = 0;
constexpr int kKeyWidth = 28;
constexpr int kKeyHeight = 19;
constexpr int kKeyOriginX = 20;
constexpr int kKeyOriginY = 20;
constexpr int kKeyCellPitchX = kStates * kKeyWidth + 4;
constexpr int kKeyCellPitchY = kKeyHeight + 2;
constexpr const char* kKeyLabels[kKeys] = {"DEL", "1", "2", "3", "4", "5", "6",
                                           "7",   "8", "9", ",", "0", "<-"};

constexpr Cell KeyCell(int key)
{
    return {kKeyOriginX + kKeyCellPitchX * (key % 3), kKeyOriginY + kKeyCellPitchY * (key / 3),
            kKeyWidth, kKeyHeight};
}

// The setup password dialog's face: its client area is this part of the picture.
constexpr Cell kPasswordDialogFace = {400, 516, 360, 240};

// The pages' Send ("Setup"), Close and Help buttons: one cell per caption; a language layout
// picks its own captions where it has them and the base ones elsewhere.
enum PageButtonCaption
{
    kSendBase,
    kCloseBase,
    kHelpBase,
    kSendKorean,
    kCloseKorean,
    kHelpKorean,
    kSendChinese,
    kHelpTaiwan,
    kClosePortuguese,
    kSendJapanese,
    kCloseJapanese,
    kHelpJapanese,
    kSendPortuguese,
    kPageButtonCaptions
};
constexpr int kPageButtonWidth = 54;
constexpr int kPageButtonHeight = 52;
// Captions in UTF-8.
constexpr const char* kPageButtonLabels[kPageButtonCaptions] = {
    "SETUP", "CLOSE",  "HELP", "설정",   "닫기",   "도움말", "设置",
    "說明",  "FECHAR", "設定", "閉じる", "ヘルプ", "ENVIAR"};

// Rows of three cells; the rows whose first cell starts a language's set lie where its Send
// cell always lay.
constexpr Cell PageButtonCell(int caption)
{
    constexpr int kRowY[] = {321, 321, 321, 268, 268, 268, 374, 374, 374, 427, 427, 427, 534};
    constexpr int kColumn[] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    constexpr int kPitchX = kStates * kPageButtonWidth + 2;
    return {1 + kPitchX * kColumn[caption], kRowY[caption], kPageButtonWidth, kPageButtonHeight};
}

// The screen-division page's division buttons: 4, 6, 9, 10, 13, 16, 33 and 36 panes, two rows of
// four.
constexpr int kDivisions = 8;
constexpr int kDivisionPanes[kDivisions] = {4, 6, 9, 10, 13, 16, 33, 36};
constexpr int kDivisionWidth = 35;
constexpr int kDivisionHeight = 36;

constexpr Cell DivisionCell(int division)
{
    constexpr int kPitchX = kStates * kDivisionWidth + 4;
    constexpr int kPitchY = kDivisionHeight + 4;
    return {1 + kPitchX * (division % 4), 140 + kPitchY * (division / 4), kDivisionWidth,
            kDivisionHeight};
}

// The motion page's camera buttons 1 to 32: four columns of eight.
constexpr int kMotionCameras = 32;
constexpr int kMotionCameraWidth = 24;
constexpr int kMotionCameraHeight = 20;

constexpr Cell MotionCameraCell(int camera) // camera from 0
{
    constexpr int kPitchX = kStates * kMotionCameraWidth + 2;
    constexpr int kPitchY = kMotionCameraHeight + 2;
    return {1 + kPitchX * (camera % 4), 590 + kPitchY * (camera / 4), kMotionCameraWidth,
            kMotionCameraHeight};
}
} // namespace setupcells
