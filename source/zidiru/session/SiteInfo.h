// The 92-byte connection record of one LAN site, as the site directory stores it and as the
// session slots and the reconnect entries embed it. Texts end with a NUL inside their field.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
struct tagSITEINFO
{
    WORD wControlPort; // 0 = not set
    WORD wPassword;
    char szAddress[16]; // dotted IPv4 address
    char szSiteCode[8]; // 1 to 7 characters
    char szName[64];
};
#pragma pack(pop)
static_assert(sizeof(tagSITEINFO) == 92);
static_assert(offsetof(tagSITEINFO, szAddress) == 4);
static_assert(offsetof(tagSITEINFO, szSiteCode) == 20);
static_assert(offsetof(tagSITEINFO, szName) == 28);

// The 204-byte entry of the site directory files: a site's connection record, then the kind,
// the two other ports and the address as the operator typed it. Of a group entry only the name
// counts; entries of other kinds are kept as they are.
#pragma pack(push, 1)
struct tagSITECINFO
{
    enum
    {
        KIND_GROUP = 0,
        KIND_SITE = 1
    };
    tagSITEINFO site;
    int32_t nKind;
    WORD wVideoPort;    // 0 = not set
    WORD wUserMgmtPort; // 0 = not set
    char szHost[104];   // host name or dotted address as typed; a telephone number in the phone
                        // directory
};
#pragma pack(pop)
static_assert(sizeof(tagSITECINFO) == 204);
static_assert(offsetof(tagSITECINFO, nKind) == 92);
static_assert(offsetof(tagSITECINFO, wVideoPort) == 96);
static_assert(offsetof(tagSITECINFO, wUserMgmtPort) == 98);
static_assert(offsetof(tagSITECINFO, szHost) == 100);
