// A camera's pan/tilt/zoom description as a site sends it (answer to 610) and as the station keeps
// it in "%i%i%iPtzspec.dat": 152 bytes, little-endian, one record per camera, 32 back to back.
#pragma once

#include <cstdint>

// Packed for its byte layout, yet 4-aligned wherever it is kept, so its 32-bit fields and arrays
// are read in place (a table of them may follow bytes in a larger object).
#pragma pack(push, 1)
struct alignas(4) tagPTZSPEC
{
    // Names are NUL-terminated, at most 14 characters in their 15 bytes.
    static constexpr int NAME_SIZE = 15;

    int32_t nReserved0;          // carried, not interpreted
    int32_t nDirections;         // nonzero: Up, Down, Left, Right shown
    int32_t nReserved8;          // carried
    int32_t nAuxButtons;         // nonzero: the four auxiliary buttons shown
    int32_t anAuxEnabled[4];     // auxiliary buttons 1 to 4
    int32_t nIris;               // nonzero: IRISO and IRISC shown
    int32_t anAuxPicture2to4[3]; // picture flags of auxiliary buttons 2, 3, 4
    int32_t nAuxPicture1;        // picture flag of auxiliary button 1
    char aszAuxName[4][NAME_SIZE];
    int32_t anAuxKind[4]; // skinned-button types 1001 to 1007
    int32_t nZoom;        // nonzero: ZIN and ZOUT shown
    int32_t nFocus;       // nonzero: TIN and TOUT shown
    int32_t nReserved136; // carried
    int32_t nPresets;     // nonzero: the preset keypad shown
    int32_t nReserved144; // not taken into the working copy
    int32_t nPresetValue; // carried with the preset flag
};
#pragma pack(pop)
static_assert(sizeof(tagPTZSPEC) == 152, "the site's PTZ record is 152 bytes");
static_assert(alignof(tagPTZSPEC) == 4, "its fields are read in place");

// The cameras of a site's table.
constexpr int PTZ_SPEC_CAMERAS = 32;
constexpr int PTZ_SPEC_TABLE_SIZE = PTZ_SPEC_CAMERAS * int(sizeof(tagPTZSPEC));
