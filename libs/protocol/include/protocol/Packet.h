// The packet of the site protocol: a 12-byte header {command, part 1 length, part 2 length},
// 32-bit little-endian each, followed by part 1 and part 2.
#pragma once

#include "win/WinTypes.h"

#include <bit>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "packet headers are copied as they lie in memory");

#pragma pack(push, 1)
struct tagPACKET_HEADER
{
    int32_t nCommand;
    int32_t nPart1Length;
    int32_t nPart2Length;
};
#pragma pack(pop)
static_assert(sizeof(tagPACKET_HEADER) == 12);

constexpr int PACKET_HEADER_SIZE = 12;

// Largest body (part 1 + part 2) a peer may announce. The biggest things that travel are
// live frames and downloaded files, far below this; a larger or negative length is a broken
// or hostile peer and closes the link before anything is allocated.
constexpr int PACKET_MAX_BODY = 64 * 1024 * 1024;

// TRUE when both lengths are 0 or more and their sum stays within PACKET_MAX_BODY.
inline BOOL IsValidPacketHeader(const tagPACKET_HEADER& header)
{
    return header.nPart1Length >= 0 && header.nPart2Length >= 0 &&
           header.nPart1Length <= PACKET_MAX_BODY &&
           header.nPart2Length <= PACKET_MAX_BODY - header.nPart1Length;
}

// The body of a received packet as a reply's handler reads it: part 1 followed by part 2, from
// its start. A site may put a reply's data in either part or split it over both, so handlers
// that do not tell the parts apart take this view, never part 2 alone.
struct tagPACKET_BODY
{
    const BYTE* pData; // null when the packet has no body
    int nSize;
};

inline tagPACKET_BODY WholeBody(const tagPACKET_HEADER& header, const void* pBody)
{
    if (!pBody)
        return {nullptr, 0};
    return {static_cast<const BYTE*>(pBody), header.nPart1Length + header.nPart2Length};
}

// Part 1 of a received packet as text. The text ends at the first NUL within the part; a part 1
// without a NUL inside its length is refused (FALSE), so nothing is read past the received body.
inline BOOL GetPart1Text(const void* body, int part1Length, std::string& text)
{
    if (body == nullptr || part1Length <= 0)
        return FALSE;
    const char* p = static_cast<const char*>(body);
    for (int i = 0; i < part1Length; ++i)
        if (p[i] == '\0')
        {
            text.assign(p, i);
            return TRUE;
        }
    return FALSE;
}
