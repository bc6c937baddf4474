// stationsetup lan-site on the directory the console reads: the site is added to what the
// directory holds, and a directory that cannot be read is kept aside, never replaced unseen.
#include "session/SiteInfo.h"
#include "sites/SiteFiles.h"

#include "StationSetup.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const std::string kDamagedCopy = std::string(sitefiles::LAN_DIRECTORY) + ".damaged";

// The braces zero the fields that are not set here, so the records written to the directory hold
// no leftover values.
tagSITECINFO Entry(int kind, const char* name)
{
    tagSITECINFO entry{};
    entry.nKind = kind;
    SetField(entry.site.szName, name);
    return entry;
}

// The directory is a plain run of records without a header, so its length must be a multiple of
// the record size.
std::string Bytes(const std::vector<tagSITECINFO>& entries)
{
    return std::string(reinterpret_cast<const char*>(entries.data()),
                       entries.size() * sizeof(tagSITECINFO));
}
} // namespace

TEST(StationSetupLanSite, TheSiteJoinsWhatTheDirectoryHolds)
{
    const std::string whole =
        Bytes({Entry(tagSITECINFO::KIND_GROUP, "Shops"), Entry(tagSITECINFO::KIND_SITE, "Mill")});
    // Taking 5 bytes off leaves one whole record and a torn one, and adding "x" leaves one byte
    // over. In both cases nothing is salvaged: the new directory starts with the group "Sites", as
    // when no file was there, and the old bytes go to the damaged copy.
    const struct
    {
        const char* what;
        std::string directory; // empty: no file
        std::vector<std::string> names;
        bool keptAside;
    } cases[] = {
        {"missing", "", {"Sites", "Depot"}, false},
        {"whole", whole, {"Shops", "Mill", "Depot"}, false},
        {"cut short", whole.substr(0, whole.size() - 5), {"Sites", "Depot"}, true},
        {"overlong", whole + "x", {"Sites", "Depot"}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew in each pass, so no directory or damaged copy from the previous case is found.
        TempHome home;
        ASSERT_TRUE(win::MakeFolders(win::NativePath("\\data")));
        if (!c.directory.empty())
            WriteStationFile(sitefiles::LAN_DIRECTORY, c.directory);
        ASSERT_EQ(RunStationSetup("lan-site 100-000 Depot 127.0.0.1 1234 8080 8081"), 0);

        std::vector<tagSITECINFO> entries;
        SiteFileState state = SiteFileState::Missing;
        ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries, &state);
        EXPECT_EQ(state, SiteFileState::Read);
        std::vector<std::string> names;
        for (const tagSITECINFO& entry : entries)
            names.push_back(FieldText(entry.site.szName));
        EXPECT_EQ(names, c.names);
        // Where nothing is kept aside, reading the copy must give an empty string; otherwise it
        // must hold the old bytes unchanged.
        EXPECT_EQ(ReadStationFile(kDamagedCopy), c.keptAside ? c.directory : "");
    }
}
