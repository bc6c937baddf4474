// The 92-byte connection record of one LAN site, as the site directory stores it and as the
// session slots and the reconnect entries embed it. Texts end with a NUL inside their field.
#pragma once

#include "win/WinTypes.h"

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
