// Records of the site's event log on the wire: one entry (written with command 844, read back in
// the reply 843) and the query that asks for entries (command 842).
#pragma once

#include "win/WinTypes.h"

#pragma pack(push, 1)

// Texts are NUL-terminated within their fields.
struct tagSITELOG
{
    int32_t nRecord; // 0 when written; the reader's record number otherwise
    int32_t nTime;   // seconds since 1970-01-01
    char szUser[20];
    char szSource[32];
    char szAddress[16];
    char szCategory[32];
    char szMessage[128];
};
static_assert(sizeof(tagSITELOG) == 236);

// Header of the reply 843; `nCount` records of tagSITELOG follow it.
struct tagLOGREPLYHEADER
{
    int32_t nReserved;
    int32_t nCount; // records in this reply
    int32_t nTotal; // records matching the query
};
static_assert(sizeof(tagLOGREPLYHEADER) == 12);

struct tagLOGQUERY
{
    int32_t nReserved;
    int32_t nLength; // bytes after the first two fields: 268
    int32_t nFirst;  // first record of the page
    int32_t nCount;  // page size
    char szQuery[260];
};
static_assert(sizeof(tagLOGQUERY) == 276);

#pragma pack(pop)
