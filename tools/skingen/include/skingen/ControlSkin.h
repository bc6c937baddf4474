// The controls' skin picture: where each piece lies and the colours it is drawn in, so owners
// and tests address the pieces by name.
#pragma once

#include "ctrl/SkinInfo.h"

class CDibImage;

namespace skin
{
// Push button: normal, pressed, disabled, hover cells side by side.
constexpr tagBTNSKININFO kButton{48, 20, 0, 0};
// Slider pieces.
constexpr tagBTNSKININFO kTrack{120, 12, 0, 20};
constexpr tagBTNSKININFO kStartCap{6, 12, 120, 20};
constexpr tagBTNSKININFO kEndCap{6, 12, 126, 20};
constexpr tagBTNSKININFO kThumb{10, 16, 0, 32}; // the disabled thumb lies to its right
constexpr tagBTNSKININFO kMinButton{12, 16, 0, 48};
constexpr tagBTNSKININFO kMaxButton{12, 16, 48, 48};
constexpr tagBTNSKININFO kVTrack{12, 120, 200, 0};
constexpr tagBTNSKININFO kVThumb{16, 10, 216, 0}; // the disabled thumb lies to its right
// Spin box arrows: up and down, four cells each.
constexpr tagBTNSKININFO kSpinUp{14, 10, 0, 64};
constexpr tagBTNSKININFO kSpinDown{14, 10, 56, 64};

constexpr int kWidth = 256;
constexpr int kHeight = 128;

// The fill colour of each piece and state, as COLORREF.
constexpr DWORD kButtonFace[4] = {0x00C8C8C8, 0x00787878, 0x00E6E6E6, 0x00E6B496};
constexpr DWORD kTrackColour = 0x005A5A5A;
constexpr DWORD kCapColour = 0x003C3C3C;
constexpr DWORD kThumbColour = 0x0000C8FA;
constexpr DWORD kThumbDisabled = 0x00A0A0A0;
constexpr DWORD kArrowFace[4] = {0x00B4B4B4, 0x00646464, 0x00DCDCDC, 0x00E6B496};

// Draws the picture into a new 24-bit raster.
bool DrawControlSkin(CDibImage& image);
// Draws it and writes it as a GS file.
bool WriteControlSkin(const char* path);
} // namespace skin
