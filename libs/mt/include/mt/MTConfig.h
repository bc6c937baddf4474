// A site's multi-transfer table: for each of its 32 cameras, whether the camera's picture is
// relayed from a camera of another site. The file "MTcfg.dat" holds it (see docs/formats.md).
#pragma once

#include "win/WinTypes.h"

#include <cstdint>
#include <string>

#pragma pack(push, 1)
// One camera's entry. A camera with both nSourceSite and nSourceCamera non-zero is relayed.
struct tagMT_CONFIG
{
    int32_t nCamera;       // 0..31
    int32_t nSourceSite;   // 1-based site number of the relaying site, 0 = none
    int32_t nSourceCamera; // 1-based camera of that site, 0 = none
    int32_t nFlags;        // reserved, 0
    int32_t anReserved[4];
};
// Header of "MTcfg.dat".
struct tagMT_FILEHEADER
{
    char szMagic[4];     // "MTCF"
    uint32_t dwVersion;  // 1
    uint32_t dwCount;    // entries that follow, 0..32
    uint32_t dwItemSize; // sizeof(tagMT_CONFIG)
};
#pragma pack(pop)
static_assert(sizeof(tagMT_CONFIG) == 32);
static_assert(sizeof(tagMT_FILEHEADER) == 16);

class CMTConfig
{
public:
    static constexpr int MAX_CAMERAS = 32;

    CMTConfig();

    // Every camera its own, none relayed.
    void SetDefault();
    // Reads "MTcfg.dat"; false (and the table unchanged) when the file is missing or malformed.
    bool Load(const std::string& path);
    // Writes the whole table; false when the file cannot be written.
    bool Save(const std::string& path) const;

    // The camera's entry; null outside 0..31.
    const tagMT_CONFIG* GetConfig(int nCamera) const;
    tagMT_CONFIG* GetConfig(int nCamera);

private:
    tagMT_CONFIG m_aConfig[MAX_CAMERAS];
};
