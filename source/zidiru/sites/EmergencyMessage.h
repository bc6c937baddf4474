// The message a site sends on a connection of its own to report an emergency: which site to log
// in to, which camera to show and for how long. The station connects to the connection's peer,
// whatever address the message carries.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tagEMERGENCYMSG
{
    char szSiteCode[8];   // zero-terminated, at most 7 characters
    char szAddress[16];   // not read: the receiver writes the sender's dotted address over it
    int32_t nPassword;    // the site password; logged in with as decimal text
    BYTE byReserved[4];   // not read
    int32_t nDisplayTime; // seconds until the display ends; 0: no automatic end
    uint32_t nCamera;     // 0-based camera to show
};
#pragma pack(pop)
static_assert(sizeof(tagEMERGENCYMSG) == 40);
static_assert(offsetof(tagEMERGENCYMSG, szAddress) == 8);
static_assert(offsetof(tagEMERGENCYMSG, nPassword) == 24);
static_assert(offsetof(tagEMERGENCYMSG, nDisplayTime) == 32);
static_assert(offsetof(tagEMERGENCYMSG, nCamera) == 36);
