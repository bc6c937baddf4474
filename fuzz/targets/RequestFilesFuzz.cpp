// The request files a second start leaves for the running console: "ZidiruDConnect.dat" (the
// site record) and ".\rcam.dat" (start time and camera mask). The first byte chooses the file.
#include "FuzzSeeds.h"
#include "session/SiteInfo.h"
#include "shell/MainDlg.h"

#include <cstring>
#include <string>

// Hands the bytes after the selector to one of the console's two request parsers and traps when a
// parser accepts input that breaks the rule checked here; a rejected input passes. The seeds below
// put the same selector byte in front of well-formed requests, so both parsers are reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool site = data[0] & 1;
    // The size check above keeps this from wrapping; a one-byte input gives the parser an empty
    // request.
    ++data, --size;
    if (site)
    {
        tagSITEINFO info;
        // The fields are examined only after acceptance, since info starts uninitialised. Each
        // text needs a terminator inside its own array.
        if (CMainDlg::ParseConnectRequest(data, size, info) &&
            (!std::memchr(info.szAddress, 0, sizeof info.szAddress) ||
             !std::memchr(info.szSiteCode, 0, sizeof info.szSiteCode) ||
             !std::memchr(info.szName, 0, sizeof info.szName)))
            __builtin_trap();
        return 0;
    }
    int32_t start = 0;
    DWORD mask = 0;
    // One-sided: refusing 8 or 16 bytes is no failure.
    if (CMainDlg::ParseCameraRequest(data, size, &start, &mask) && size != 8 && size != 16)
        __builtin_trap();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // Zeroed first, so the bytes after each copied text are the same in every run.
    tagSITEINFO info{};
    info.wControlPort = 8000;
    info.wPassword = 8067;
    std::strcpy(info.szAddress, "127.0.0.1");
    std::strcpy(info.szSiteCode, "100-000");
    std::strcpy(info.szName, "127.0.0.1");
    seeds.Add("site", std::string(1, '\x01') +
                          std::string(reinterpret_cast<const char*>(&info), sizeof info));
    const int32_t shortForm[2] = {1764669600, 0x4};
    seeds.Add("camera-8",
              std::string(1, '\0') + std::string(reinterpret_cast<const char*>(shortForm), 8));
    // On a little-endian machine, the same bytes as two 64-bit values, 1764669600 and 0xC.
    const int32_t longForm[4] = {1764669600, 0, 0xC, 0};
    seeds.Add("camera-16",
              std::string(1, '\0') + std::string(reinterpret_cast<const char*>(longForm), 16));
}
