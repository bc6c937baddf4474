// The older LAN site list "\Data\SiteInfo.dat" (92-byte records) that the console converts once
// into the site directory, and the marker "\data\cflist.dat" that says it did.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "shell/SiteListFiles.h"
#include "sites/SiteFiles.h"

#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<tagSITECINFO> entries;
    BuildLanSiteList(bytes, "Remote Sites", entries);
    for (const tagSITECINFO& entry : entries)
    {
        FieldText(entry.site.szName);
        FieldText(entry.szHost);
    }
    std::filesystem::create_directories(NorvaleFuzzRoot() + "/data");
    NorvaleFuzzWriteFile("data/cflist.dat", data, size);
    ReadSiteListFlag();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    std::vector<tagSITECINFO> entries(3);
    entries[0].nKind = tagSITECINFO::KIND_GROUP;
    SetField(entries[0].site.szName, "Remote Sites");
    for (int i = 1; i <= 2; ++i)
    {
        entries[i].nKind = tagSITECINFO::KIND_SITE;
        entries[i].site.wPassword = WORD(8067 + i);
        entries[i].site.wControlPort = 8080;
        SetField(entries[i].site.szSiteCode, i == 1 ? "100-001" : "100-002");
        SetField(entries[i].site.szAddress, "127.0.0.1");
        SetField(entries[i].site.szName, i == 1 ? "Gate" : "Yard");
    }
    // The flat list is what the station writes beside its LAN directory.
    std::filesystem::create_directories(NorvaleFuzzRoot() + "/Data");
    std::filesystem::create_directories(NorvaleFuzzRoot() + "/data");
    if (WriteSiteTreeFile(entries, FALSE) == 0)
        seeds.Add("two-sites", NorvaleFuzzReadFile(NorvaleFuzzRoot() + "/Data/SiteInfo.dat"));
    const int32_t converted = 1;
    seeds.Add("converted-marker", &converted, sizeof converted);
}
