// The site directory files a station keeps (and that an operator may copy from another one): a
// directory of 204-byte entries, and the auto-connect file of one entry.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "sites/SiteFiles.h"

#include <string>
#include <vector>

namespace
{
tagSITECINFO Entry(int kind, const char* name, const char* code)
{
    tagSITECINFO entry{};
    entry.nKind = kind;
    SetField(entry.site.szName, name);
    SetField(entry.site.szSiteCode, code);
    SetField(entry.site.szAddress, "127.0.0.1");
    SetField(entry.szHost, "localhost");
    return entry;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = NorvaleFuzzWriteFile("LSiteCInfo.dat", data, size);
    std::vector<tagSITECINFO> entries;
    SiteFileState state;
    ReadSiteDirectory(path, entries, &state);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        FindGroupOf(entries, int(i));
        FieldText(entries[i].site.szName);
        FieldText(entries[i].szHost);
        CompareSiteRecords(entries[i], entries[0]);
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const std::vector<tagSITECINFO> entries = {Entry(tagSITECINFO::KIND_GROUP, "Remote", ""),
                                               Entry(tagSITECINFO::KIND_SITE, "Gate", "100-000"),
                                               Entry(2, "Other", "")};
    seeds.Add("group-site-other", entries.data(), entries.size() * sizeof(tagSITECINFO));
    seeds.Add("one-entry", entries.data() + 1, sizeof(tagSITECINFO));
}
