// The site's capability block, its answer to the capability request (830/831): what capture
// hardware the recorder has. Little-endian, packed, 84 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Capture boards whose type codes the block has room for.
constexpr int SITE_CAPABILITY_MAX_BOARDS = 10;

// Board type codes the setup pages tell apart.
constexpr uint32_t SITE_BOARD_QVC3300 = 0x2002;  // four audio channels per board
constexpr uint32_t SITE_BOARD_QVC6612A = 0x2003; // four audio channels; no external monitor
// The video-output word that gives the external monitor its second output (VOUT2).
constexpr uint32_t SITE_VIDEO_OUT_VOUT2 = 0x1003;

#pragma pack(push, 1)
struct tagSITECAPABILITY
{
    uint32_t dwReserved1;
    int32_t nBoardCount;   // capture boards
    int32_t nDecoderCount; // decoders of all boards together
    uint32_t dwBoardType[SITE_CAPABILITY_MAX_BOARDS];
    uint32_t dwVideoOut; // SITE_VIDEO_OUT_VOUT2, or another value
    uint8_t byReserved2[28];
};
#pragma pack(pop)
static_assert(sizeof(tagSITECAPABILITY) == 84);
static_assert(offsetof(tagSITECAPABILITY, dwBoardType) == 12);
static_assert(offsetof(tagSITECAPABILITY, dwVideoOut) == 52);
