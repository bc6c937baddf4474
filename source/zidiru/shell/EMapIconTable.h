// The E-map object icons by kind: names and bitmap resource ids, in icon-index order (the index an
// E-map object stores). Each bitmap is a 20 x 20, 16-colour BMP file "bitmaps/emap/<name>.bmp" in
// the resource folder. Header-only: the skin generator draws the files from it.
#pragma once

#include <span>

namespace emapicons
{
struct Icon
{
    const char* name;
    unsigned resourceId;
};

constexpr int kKinds = 3;
constexpr int kSide = 20;
constexpr Icon kCamera[] = {
    {"CCD1", 293},     {"CCD2", 278},     {"CCD3", 307},     {"CCD4", 308},     {"CCD5", 309},
    {"CCD6", 310},     {"CCD7", 311},     {"CCD8", 312},     {"PinHole1", 300}, {"PinHole2", 279},
    {"PinHole3", 313}, {"PinHole4", 314}, {"PinHole5", 315}, {"PinHole6", 316}, {"PinHole7", 317},
    {"PinHole8", 318}, {"SDome", 301}};
constexpr Icon kControl[] = {{"Light", 305}, {"Alarm", 306}};
constexpr Icon kSensor[] = {{"Fire", 302}, {"Laser", 303}, {"Heat", 304}};

// The icons of kind 0 (camera), 1 (control output) or 2 (sensor); empty for another kind.
constexpr std::span<const Icon> IconsOf(int kind)
{
    switch (kind)
    {
        case 0:
            return kCamera;
        case 1:
            return kControl;
        case 2:
            return kSensor;
        default:
            return {};
    }
}
} // namespace emapicons
