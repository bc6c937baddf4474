// The data sets of a playback source folder: which sub-folders are listed, the period each
// shows (box headers trusted, or for kept remote-search data the records in use), and the
// texts of the list.
#include "qdb/BoxIndexFormat.h"
#include "qdb/QIFManager.h"
#include "qdb/QUtil.h"
#include "qdb/SearchDataSetScan.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr LONG kDay = CQTime::DAY_OF_1970 + 20423; // 2025-12-01
constexpr LONG kHour = 360000;

struct Record
{
    bool inUse;
    LONG day;
    LONG csec;
};

void WriteSiteInfo(const std::string& folder, const char* code, const char* title = "")
{
    tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
    std::snprintf(info.szSiteCode, sizeof info.szSiteCode, "%s", code);
    std::snprintf(info.szSiteTitle, sizeof info.szSiteTitle, "%s", title);
    info.dwTimeZonePresent = 1; // UTC all year: local fields are the stored ones
    CQIFManager manager;
    ASSERT_TRUE(manager.WriteQIF((folder + "/qsinfo.qif").c_str(), &info));
}

template <class Header, class Rec>
void WriteBoxFile(const std::string& path, DWORD version, LONG sort, const std::vector<Rec>& recs,
                  const Header& header)
{
    Header h = header;
    h.dwMagic = QBIX_MAGIC;
    h.dwVersion = version;
    h.nSortValue = sort;
    h.nRecordCount = LONG(recs.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (const Rec& r : recs)
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
}

// A box file of either form with the records given.
void WriteBox(const std::string& folder, const std::string& name, DWORD version, LONG sort,
              const std::vector<Record>& records)
{
    const std::string path = folder + "/" + name + ".bix";
    if (version == QBIX_VERSION_40)
    {
        std::vector<tagBIX_RECORD40> recs;
        for (const Record& r : records)
        {
            tagBIX_RECORD40 rec{};
            rec.dwInUse = r.inUse;
            rec.dwSeconds = DWORD((r.day - CQTime::DAY_OF_1970) * 86400 + r.csec / 100);
            rec.byCSec = BYTE(r.csec % 100);
            recs.push_back(rec);
        }
        WriteBoxFile(path, version, sort, recs, tagBIX_HEADER40{});
        return;
    }
    std::vector<tagBIX_RECORD60> recs;
    for (const Record& r : records)
    {
        tagBIX_RECORD60 rec{};
        rec.dwInUse = r.inUse;
        rec.id = QMakeFrameId(0, DWORD(r.day), DWORD(r.csec));
        rec.keyId = rec.id;
        recs.push_back(rec);
    }
    tagBIX_HEADER60 header{};
    if (!records.empty())
    {
        header.firstId = recs.front().id;
        header.lastId = recs.back().id;
    }
    WriteBoxFile(path, version, sort, recs, header);
}

std::vector<std::string> Names(const CSearchDataSetScan::DataSets& sets)
{
    std::vector<std::string> names;
    for (const auto& set : sets)
        names.push_back(set->szFolderName);
    std::sort(names.begin(), names.end());
    return names;
}

const tagSEARCHDATASET* Find(const CSearchDataSetScan::DataSets& sets, const std::string& name)
{
    for (const auto& set : sets)
        if (name == set->szFolderName)
            return set.get();
    return nullptr;
}

int HourOf(const SYSTEMTIME& st)
{
    return st.wHour;
}
} // namespace

TEST(SearchDataSetScan, ListsOnlyDataSetFoldersThatHoldARecordedPeriod)
{
    TempHome home;
    const std::string qdb = home.root + "/drives/d/Qdb";
    const auto set = [&](const std::string& name)
    {
        std::filesystem::create_directories(qdb + "/" + name);
        return qdb + "/" + name;
    };
    // A data set of each form, and one whose first box is not in use (negative sort value).
    // SITE-B's information gives its title, the others' only their codes.
    for (const char* name : {"SITE-A", "SITE-B", "SITE-C"})
        WriteSiteInfo(set(name), name, std::string(name) == "SITE-B" ? "Harbour Gate" : "");
    WriteBox(qdb + "/SITE-A", "b1", QBIX_VERSION_60, 1,
             {{true, kDay, 10 * kHour}, {true, kDay, 11 * kHour}});
    WriteBox(qdb + "/SITE-A", "b2", QBIX_VERSION_60B, 2, {{true, kDay + 1, 12 * kHour}});
    WriteBox(qdb + "/SITE-B", "b1", QBIX_VERSION_40, 5,
             {{true, kDay, 8 * kHour}, {true, kDay, 9 * kHour}});
    WriteBox(qdb + "/SITE-C", "b0", QBIX_VERSION_60, -1, {{true, kDay - 5, 0}});
    WriteBox(qdb + "/SITE-C", "b1", QBIX_VERSION_60, 3, {{true, kDay, 7 * kHour}});
    // Not listed: the other sources under Qdb in any case, anything with "avi" in its name,
    // a folder without site information, one whose boxes hold no records, a stray file.
    for (const char* name : {"backup", "NowScreen", "REMOTESEARCH", "BACKUP_AVI", "my avi", "Avi2"})
    {
        WriteSiteInfo(set(name), name);
        WriteBox(qdb + "/" + name, "b1", QBIX_VERSION_60, 1, {{true, kDay, 0}});
    }
    WriteBox(set("NO-INFO"), "b1", QBIX_VERSION_60, 1, {{true, kDay, 0}});
    WriteSiteInfo(set("EMPTY"), "EMPTY");
    WriteBox(qdb + "/EMPTY", "b1", QBIX_VERSION_60, 1, {});
    std::ofstream(qdb + "/FILE.bix") << "x";

    const std::string source = CSearchDataSetScan::SourceFolder("D:\\", SST_REMOVABLE_HDD);
    EXPECT_EQ(source, "D:\\Qdb");
    CSearchDataSetScan::DataSets sets;
    CSearchDataSetScan::ScanSourceFolder(source.c_str(), SST_REMOVABLE_HDD, sets);
    EXPECT_EQ(Names(sets), (std::vector<std::string>{"SITE-A", "SITE-B", "SITE-C"}));

    const tagSEARCHDATASET* a = Find(sets, "SITE-A");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->szSiteTitle, "SITE-A");
    EXPECT_EQ(CSearchDataSetScan::FormatPeriod(a->stFirst, a->stLast),
              "12/01/2025 10:00~12/02/2025 12:00");
    const tagSEARCHDATASET* b = Find(sets, "SITE-B");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->szSiteTitle, "Harbour Gate");
    EXPECT_EQ(CSearchDataSetScan::FormatPeriod(b->stFirst, b->stLast),
              "12/01/2025 08:00~12/01/2025 09:00");
    const tagSEARCHDATASET* c = Find(sets, "SITE-C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(HourOf(c->stFirst), 7) << "the box not in use gives no time";
    EXPECT_EQ(c->stFirst.wDay, 1);

    // The same drive's backup source is its own folder; a missing one lists nothing.
    sets.clear();
    CSearchDataSetScan::ScanSourceFolder(
        CSearchDataSetScan::SourceFolder("D:\\", SST_SITE_NOWSCREEN).c_str(), SST_SITE_NOWSCREEN,
        sets);
    EXPECT_TRUE(sets.empty());
    sets.clear();
    CSearchDataSetScan::ScanSourceFolder("D:\\Qdb\\missing", SST_BACKUP_DATA, sets);
    EXPECT_TRUE(sets.empty());
}

TEST(SearchDataSetScan, KeptSearchDataTakesItsPeriodFromTheRecordsInUse)
{
    TempHome home;
    const std::string source = home.root + "/drives/d/Qdb/REMOTESEARCH";
    for (DWORD version : {QBIX_VERSION_40, QBIX_VERSION_60})
    {
        SCOPED_TRACE(version);
        const std::string folder = source + "/SITE-" + std::to_string(version);
        std::filesystem::create_directories(folder);
        WriteSiteInfo(folder, "KEPT");
        // Box 1 holds no record in use; box 2's first in-use record is its second; box 3's last
        // record is not in use, nor is box 4 any more.
        WriteBox(folder, "b1", version, 1, {{false, kDay, 1 * kHour}, {false, kDay, 2 * kHour}});
        WriteBox(folder, "b2", version, 2, {{false, kDay, 3 * kHour}, {true, kDay, 4 * kHour}});
        WriteBox(folder, "b3", version, 3, {{true, kDay, 5 * kHour}, {false, kDay, 6 * kHour}});
        WriteBox(folder, "b4", version, 4, {{false, kDay, 7 * kHour}});
    }
    CSearchDataSetScan::DataSets sets;
    CSearchDataSetScan::ScanSourceFolder("D:\\Qdb\\REMOTESEARCH", SST_SITE_SEARCH_DATA, sets);
    ASSERT_EQ(sets.size(), 2u);
    for (const auto& set : sets)
        EXPECT_EQ(CSearchDataSetScan::FormatPeriod(set->stFirst, set->stLast),
                  "12/01/2025 04:00~12/01/2025 05:00")
            << set->szFolderName;

    // Trusting the headers instead (the other sources) takes the boxes' first and last records.
    sets.clear();
    CSearchDataSetScan::ScanSourceFolder("D:\\Qdb\\REMOTESEARCH", SST_BACKUP_DATA, sets);
    ASSERT_EQ(sets.size(), 2u);
    for (const auto& set : sets)
        EXPECT_EQ(CSearchDataSetScan::FormatPeriod(set->stFirst, set->stLast),
                  "12/01/2025 01:00~12/01/2025 07:00")
            << set->szFolderName;
}

TEST(SearchDataSetScan, SourceFoldersAndCandidateNames)
{
    const struct
    {
        int type;
        const char* folder;
    } folders[] = {{SST_BACKUP_DATA, "E:\\Qdb\\BACKUP"},
                   {SST_REMOVABLE_HDD, "E:\\Qdb"},
                   {SST_SITE_NOWSCREEN, "E:\\Qdb\\NOWSCREEN"},
                   {SST_SITE_SEARCH_DATA, "E:\\Qdb\\REMOTESEARCH"},
                   {4, ""},
                   {-1, ""}};
    for (const auto& f : folders)
        EXPECT_EQ(CSearchDataSetScan::SourceFolder("E:\\", f.type), f.folder) << f.type;
    const struct
    {
        const char* name;
        bool candidate;
    } names[] = {{"1B2C3D4E-0001-0002-0304-05060708090A", true},
                 {"Backups", true},
                 {".", false},
                 {"..", false},
                 {"", false},
                 {"backup", false},
                 {"RemoteSearch", false},
                 {"nowscreen", false},
                 {"x_aVi_y", false}};
    for (const auto& n : names)
        EXPECT_EQ(CSearchDataSetScan::IsDataSetCandidate(n.name), n.candidate) << n.name;
}
