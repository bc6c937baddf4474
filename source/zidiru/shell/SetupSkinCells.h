// Where the E-map pictures lie in the setup skin "QD5Setup.Bmp": the object icons of the E-map
// windows (one column per object kind, icon n lies n steps below the first) and the 36 numbered
// cells of the E-map setup's screen and number buttons. Every cell is the first of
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
} // namespace setupcells
