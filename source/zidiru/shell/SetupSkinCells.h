// Where the E-map pictures lie in the setup skin "QD5Setup.Bmp": the object icons of the E-map
// windows (one column per object kind, icon n lies n steps below the first) and the 36 numbered
// cells of the E-map setup's screen and number buttons; the keypad keys of the modem page and
// the setup password dialog, and that dialog's face. Every cell is the first of
// skincells::kStates state pictures side by side. Header-only: the skin generator draws from it
// and the skin layout hands it to the windows.
#pragma once

#include "shell/SkinCells.h"

namespace setupcells
{
using skincells::Cell;

// Object kinds of an E-map: camera, control output, sensor.
constexpr int kEMapKinds = 3;
constexpr Cell kEMapIcon[kEMapKinds] = {{780, 20, 25, 25}, {890, 20, 16, 16}, {890, 70, 16, 16}};
// Distance from one icon of a kind to the next, and icons per kind.
constexpr int kEMapIconStep[kEMapKinds] = {26, 19, 19};
constexpr int kEMapIconCount[kEMapKinds] = {17, 2, 3};

// Numbered buttons 1 to 36: three columns of twelve.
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

// The keypad's panel (drawn where the modem page shows it).
constexpr Cell kKeypadPanel = {637, 397, 99, 105};
// Keypad keys, each the first of kStates pictures: the key above the panel ("CLR", the setup
// password dialog's Del), the twelve keys in rows of three (1 2 3, 4 5 6, 7 8 9, * 0 #), then
// the setup password dialog's own comma and back keys for the first and last of the bottom row.
constexpr int kKeys = 15;
constexpr int kKeyAbove = 0;
constexpr int kKeyComma = 13;
constexpr int kKeyBack = 14;
constexpr int kKeyWidth = 28;
constexpr int kKeyHeight = 19;
constexpr int kKeyOriginX = 20;
constexpr int kKeyOriginY = 20;
constexpr int kKeyCellPitchX = skincells::kStates * kKeyWidth + 4;
constexpr int kKeyCellPitchY = kKeyHeight + 2;
constexpr const char* kKeyLabels[kKeys] = {"CLR", "1", "2", "3", "4", "5", "6", "7",
                                           "8",   "9", "*", "0", "#", ",", "<"};

constexpr Cell KeyCell(int key)
{
    return {kKeyOriginX + kKeyCellPitchX * (key % 3), kKeyOriginY + kKeyCellPitchY * (key / 3),
            kKeyWidth, kKeyHeight};
}

// The setup password dialog's face: its client area is this part of the picture.
constexpr Cell kPasswordDialogFace = {400, 516, 360, 240};
} // namespace setupcells
