// "Favorites.dat": named sets of connected sites with the cameras shown for each. A 44-byte
// header (version 1 at offset 32), a 72-byte count block (count, display-after-connect flag),
// then the favourites. Files of other versions hold shorter entries, converted when read.
// UI thread only.
#pragma once

#include "session/SiteInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tagFAVORITESITE
{
    tagSITEINFO site;
    uint32_t dwCameraMask; // bit n = camera n from 0
    uint32_t dwExtra;      // written as 0; carried over from older files
};
static_assert(sizeof(tagFAVORITESITE) == 100);

struct tagFAVORITE
{
    enum
    {
        MAX_SITES = 36,
        NAME_SIZE = 128
    };
    char szName[NAME_SIZE];
    int32_t nCurrentSite;
    int32_t nLastSite;
    tagFAVORITESITE sites[MAX_SITES];
};
static_assert(sizeof(tagFAVORITE) == 3736);
static_assert(offsetof(tagFAVORITE, sites) == 136);

struct tagFAVORITESHEADER
{
    BYTE reserved1[32];
    int32_t nVersion; // 1
    BYTE reserved2[8];
};
static_assert(sizeof(tagFAVORITESHEADER) == 44);

struct tagFAVORITESCOUNT
{
    int32_t nCount;
    BYTE bDisplayAfterConnect; // 0 or 1
    BYTE reserved[67];
};
static_assert(sizeof(tagFAVORITESCOUNT) == 72);

// An entry of an older file (version other than 1).
struct tagFAVORITE_OLD
{
    enum
    {
        MAX_SITES = 16
    };
    char szName[128];
    tagSITEINFO sites[MAX_SITES];
    uint16_t wCameraMask[MAX_SITES];
    uint16_t wExtra[MAX_SITES];
    int32_t nCurrentSite;
    int32_t nLastSite;
    BYTE unused[256];
};
static_assert(sizeof(tagFAVORITE_OLD) == 1928);
static_assert(offsetof(tagFAVORITE_OLD, wCameraMask) == 1600);
static_assert(offsetof(tagFAVORITE_OLD, nCurrentSite) == 1664);
#pragma pack(pop)

class CFavoritesFile
{
public:
    static constexpr int CURRENT_VERSION = 1;
    static constexpr size_t HEAD_SIZE = sizeof(tagFAVORITESHEADER) + sizeof(tagFAVORITESCOUNT);
    // Far more than an operator keeps; a count above it marks a damaged file.
    static constexpr int MAX_FAVORITES = 10000;

    // The path of "%s\data\Favorites.dat" below the current folder.
    static std::string DefaultPath();

    // Reads the file. FALSE when it is missing, short or damaged; the favourites read before the
    // fault stay. A file that exists but cannot be read whole is kept aside by the next Save.
    BOOL Load(const std::string& designPath);
    // Writes header, count block and favourites in one step. FALSE when it cannot be written.
    BOOL Save(const std::string& designPath);
    // Parses the bytes of a file (also for the fuzz target).
    BOOL Parse(const std::string& bytes);
    // The bytes Save writes.
    std::string Serialize() const;

    BOOL IsDamaged() const { return m_bDamaged; }
    BOOL GetDisplayAfterConnect() const { return m_bDisplayAfterConnect; }
    void SetDisplayAfterConnect(BOOL bOn) { m_bDisplayAfterConnect = bOn ? 1 : 0; }

    std::vector<tagFAVORITE> m_favorites;

private:
    BYTE m_bDisplayAfterConnect = 0;
    BOOL m_bDamaged = FALSE;
};
