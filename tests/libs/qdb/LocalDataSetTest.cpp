// Local data sets: the index box files of a folder and their two forms, the record readers, the
// read controllers' moves across boxes, and the station's stored live pictures found like any
// other data set. Damaged files are left out or bounded by what they hold.
#include "qdb/BoxFileList.h"
#include "qdb/BoxIndexFile.h"
#include "qdb/ControllerNowScreenWrite2.h"
#include "qdb/RCBackupDriveSearch2.h"
#include "qdb/RCBoxUnitSearch2.h"
#include "qdb/RCZidiruLocalSearch2.h"
#include "simmedia/SimDataSetWriter.h"
#include "win/WinError.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr LONG kDay = 740000; // a day of 2027
constexpr DWORD kSec = 100;   // centiseconds

tagQDBSITEINFORMATION_3 SiteInfo()
{
    tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
    strcpy(info.szSiteCode, "SITE7");
    info.siteSUID = GUID{0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    info.dwTimeZonePresent = 1; // UTC all year
    return info;
}

// A frame record: a picture (or sound) of a few bytes; only the readers look at it.
std::vector<BYTE> Record(DWORD dwCamera, LONG day, DWORD dwCSec, BYTE byType, DWORD dwKeyCSec,
                         bool bSound = false)
{
    CSIBoxIndex index{};
    index.id = QMakeFrameId(dwCamera, DWORD(day), dwCSec);
    index.keyId = QMakeFrameId(dwCamera, DWORD(day), dwKeyCSec);
    index.byFrameType = byType;
    const BYTE data[8] = {0, 0, 0, 1, BYTE(dwCamera), BYTE(dwCSec), BYTE(dwCSec >> 8), 9};
    CQFrame2 frame;
    if (bSound)
    {
        index.dwFlags = QINDEX_FLAG_AUDIO;
        index.byCodec = QCODEC_NONE;
        index.dwPicture = 1;
        frame.Build(index, nullptr, 0, data, sizeof data);
    }
    else
    {
        index.byCodec = QCODEC_H264;
        index.dwPicture = 1;
        frame.Build(index, data, sizeof data, nullptr, 0);
    }
    BYTE* p = nullptr;
    DWORD n = 0;
    frame.GetBuffer(&p, &n);
    return std::vector<BYTE>(p, p + n);
}

// Seconds s0..s1-1 of kDay, cameras 0 and 1 each second, a key frame every 5 seconds.
void AddSeconds(CSimDataSetWriter& writer, int s0, int s1)
{
    for (int s = s0; s < s1; ++s)
        for (DWORD c = 0; c < 2; ++c)
        {
            const int key = s - s % 5;
            ASSERT_TRUE(writer.AddFrame(Record(c, kDay, s * kSec, s == key ? 1 : 3, key * kSec)));
        }
}

void WriteFile(const std::string& path, const void* p, size_t n)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(p), std::streamsize(n));
}

template <class Header> Header HeaderOf(DWORD dwVersion, LONG nSort, LONG nCount)
{
    Header h{};
    h.dwMagic = QBIX_MAGIC;
    h.dwVersion = dwVersion;
    h.nSortValue = nSort;
    h.nRecordCount = nCount;
    return h;
}

std::vector<const tagBOXFILEENTRY*> Entries(const CBoxFileList& list)
{
    std::vector<const tagBOXFILEENTRY*> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.push_back(list.GetAt(i));
    return v;
}

std::string Name(const tagBOXFILEENTRY* p)
{
    return fs::path(p->szPath).filename().string();
}
} // namespace

TEST(BoxFileList, ListsBoxesOfEachFormInSortOrderWithTheirTimes)
{
    TempFolder folder("bix-list");
    CSimDataSetWriter writer;
    ASSERT_TRUE(writer.Open(folder.String(), SiteInfo()));
    writer.BeginBox("older", QBIX_VERSION_40, 1, 5);
    AddSeconds(writer, 0, 3);
    ASSERT_TRUE(writer.EndBox());
    writer.BeginBox("first", QBIX_VERSION_60, 2, INT_MIN);
    AddSeconds(writer, 3, 4);
    ASSERT_TRUE(writer.EndBox());
    writer.BeginBox("newer", QBIX_VERSION_60B, 3, INT_MAX);
    AddSeconds(writer, 4, 6);
    ASSERT_TRUE(writer.EndBox());
    writer.BeginBox("empty", QBIX_VERSION_60B, 4, 0);
    ASSERT_TRUE(writer.EndBox());
    // A count far past the records the file holds: bounded by the file (2 records here).
    auto big = HeaderOf<tagBIX_HEADER60>(QBIX_VERSION_60, 7, INT_MAX);
    std::vector<BYTE> bytes(sizeof big + 2 * sizeof(tagBIX_RECORD60));
    memcpy(bytes.data(), &big, sizeof big);
    for (int i = 0; i < 2; ++i)
    {
        tagBIX_RECORD60 r{};
        r.id = QMakeFrameId(0, kDay, 100 * kSec + i);
        r.dwInUse = 1;
        memcpy(bytes.data() + sizeof big + i * sizeof r, &r, sizeof r);
    }
    WriteFile(folder / "counted.bix", bytes.data(), bytes.size());
    // Left out: an unknown form, a short header, a header cut inside its form, a folder.
    const auto unknown = HeaderOf<tagBIX_HEADER60>(0x400, 1, 0);
    WriteFile(folder / "unknown.bix", &unknown, sizeof unknown);
    WriteFile(folder / "short.bix", &unknown, 20);
    const auto cut = HeaderOf<tagBIX_HEADER60>(QBIX_VERSION_60B, 1, 0);
    WriteFile(folder / "cut.BIX", &cut, 500);
    fs::create_directory(folder / "folder.bix");
    WriteFile(folder / "notes.txt", "x", 1);

    CBoxFileList list;
    ASSERT_TRUE(list.Load(folder.String().c_str()));
    const auto e = Entries(list);
    ASSERT_EQ(e.size(), 5u);
    // By comparison: INT_MIN and INT_MAX keep their places (a difference would overflow).
    EXPECT_EQ(Name(e[0]), "first");
    EXPECT_EQ(Name(e[1]), "empty");
    EXPECT_EQ(Name(e[2]), "older");
    EXPECT_EQ(Name(e[3]), "counted");
    EXPECT_EQ(Name(e[4]), "newer");
    EXPECT_EQ(std::string(e[2]->szPath), folder / "older");
    EXPECT_EQ(e[2]->nVersion, 0x100);
    EXPECT_EQ(e[2]->nRecordCount, 6);
    EXPECT_EQ(e[2]->first, CQTime(kDay, 0));
    EXPECT_EQ(e[2]->last, CQTime(kDay, 2 * kSec));
    EXPECT_EQ(e[4]->nVersion, 0x300);
    EXPECT_EQ(e[4]->first, CQTime(kDay, 4 * kSec));
    EXPECT_EQ(e[4]->last, CQTime(kDay, 5 * kSec));
    EXPECT_EQ(e[1]->nRecordCount, 0);
    EXPECT_EQ(e[1]->first, CQTime(0, 0));
    EXPECT_EQ(e[1]->last, CQTime(0, 0));
    EXPECT_EQ(e[3]->nRecordCount, 2);
    EXPECT_EQ(e[3]->last, CQTime(kDay, 100 * kSec + 1));
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    // Loaded once only; the older form needs the folder's site information.
    EXPECT_FALSE(list.Load(folder.String().c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_INITIALIZED));
    fs::remove(folder / "qsinfo.qif");
    CBoxFileList noSite;
    ASSERT_TRUE(noSite.Load(folder.String().c_str()));
    EXPECT_EQ(noSite.GetCount(), 4);

    struct Case
    {
        const char* pszFolder;
        DWORD dwError;
    };
    TempFolder empty("bix-empty");
    const std::string emptyPath = empty.String();
    const std::string missing = folder / "missing";
    for (const Case& c :
         {Case{nullptr, ERROR_INVALID_PARAMETER}, Case{missing.c_str(), ERROR_PATH_NOT_FOUND},
          Case{emptyPath.c_str(), CBoxFileList::ERROR_NO_BOX_FILES}})
    {
        CBoxFileList failed;
        EXPECT_FALSE(failed.Load(c.pszFolder));
        EXPECT_EQ(GetLastError(), c.dwError) << (c.pszFolder ? c.pszFolder : "null");
        EXPECT_EQ(failed.GetCount(), 0);
    }
}

TEST(BoxFileList, ListsAtMost32768OfAFolderOf40000Boxes)
{
    TempFolder folder("bix-many");
    const auto header = HeaderOf<tagBIX_HEADER60>(QBIX_VERSION_60B, 0, 0);
    const std::string first = folder / "00000.bix";
    WriteFile(first, &header, sizeof header);
    // Links to one file: as many boxes for the list, a fraction of the time to make them.
    char name[32];
    for (int i = 1; i < 40000; ++i)
    {
        snprintf(name, sizeof name, "/%05d.bix", i);
        ASSERT_EQ(link(first.c_str(), (folder.String() + name).c_str()), 0);
    }
    CBoxFileList list;
    ASSERT_TRUE(list.Load(folder.String().c_str()));
    EXPECT_EQ(list.GetCount(), CBoxFileList::MAX_ENTRIES);
}

namespace
{
// A box of the newer form whose records are seconds s0..s1-1 of kDay (in use); its header
// counts nCount records (the records written when negative).
void WriteBox60(const std::string& path, LONG nSort, int s0, int s1, LONG nCount = -1)
{
    const int nRecords = s1 - s0;
    auto header =
        HeaderOf<tagBIX_HEADER60>(QBIX_VERSION_60, nSort, nCount < 0 ? LONG(nRecords) : nCount);
    std::vector<BYTE> bytes(sizeof header + size_t(nRecords) * sizeof(tagBIX_RECORD60));
    memcpy(bytes.data(), &header, sizeof header);
    for (int i = 0; i < nRecords; ++i)
    {
        tagBIX_RECORD60 r{};
        r.id = QMakeFrameId(0, kDay, DWORD(s0 + i) * kSec);
        r.dwInUse = 1;
        memcpy(bytes.data() + sizeof header + size_t(i) * sizeof r, &r, sizeof r);
    }
    WriteFile(path, bytes.data(), bytes.size());
}

// What Load and a look from either end give: the first and last boxes holding records.
bool LoadedEnds(const std::string& folder, tagBOXFILEENTRY* pFirst, tagBOXFILEENTRY* pLast)
{
    CBoxFileList list;
    if (!list.Load(folder.c_str()))
        return false;
    std::vector<const tagBOXFILEENTRY*> recorded;
    for (const tagBOXFILEENTRY* p : Entries(list))
        if (p->nSortValue >= 0 && p->nRecordCount > 0)
            recorded.push_back(p);
    if (recorded.empty())
        return false;
    *pFirst = *recorded.front();
    *pLast = *recorded.back();
    return true;
}
} // namespace

TEST(BoxFileList, RecordedEndsAreThoseOfTheSortedListReadingOnlyTheirBoxesWhole)
{
    TempFolder folder("bix-ends");
    const auto box = [&](const char* name) { return folder / name; };
    // A recorder's ring of boxes: names and sort values disagree once it wrapped.
    WriteBox60(box("00000001.bix"), 30, 300, 310);
    WriteBox60(box("00000002.bix"), 31, 310, 312);
    WriteBox60(box("00000003.bix"), 10, 100, 105);
    WriteBox60(box("00000004.bix"), 11, 110, 120);
    // Around and between them boxes that hold no records or are damaged: not in use, empty,
    // counting records the file lacks, cut in the header, of an unknown form, a folder and a
    // pipe named as boxes.
    WriteBox60(box("00000000.bix"), -1, 1, 50);
    WriteBox60(box("00000005.bix"), 5, 0, 0);
    WriteBox60(box("00000006.bix"), 40, 0, 0, 9);
    WriteBox60(box("00000007.bix"), 50, 0, 0);
    fs::resize_file(box("00000007.bix"), 600);
    const auto unknown = HeaderOf<tagBIX_HEADER60>(0x400, 2, 1);
    WriteFile(box("00000008.bix"), &unknown, sizeof unknown);
    fs::create_directory(box("00000009.bix"));
    ASSERT_EQ(mkfifo(box("0000000A.bix").c_str(), 0600), 0);

    tagBOXFILEENTRY first{}, last{}, loadedFirst{}, loadedLast{};
    ASSERT_TRUE(CBoxFileList::FindRecordedEnds(folder.String().c_str(), nullptr, &first, &last));
    EXPECT_EQ(GetLastError(), 0u);
    ASSERT_TRUE(LoadedEnds(folder.String(), &loadedFirst, &loadedLast));
    EXPECT_EQ(Name(&first), "00000003");
    EXPECT_EQ(first.first, CQTime(kDay, 100 * kSec));
    EXPECT_EQ(Name(&last), "00000002");
    EXPECT_EQ(last.last, CQTime(kDay, 311 * kSec));
    for (const auto& [pFound, pLoaded] : {std::pair{&first, &loadedFirst}, {&last, &loadedLast}})
    {
        EXPECT_STREQ(pFound->szPath, pLoaded->szPath);
        EXPECT_EQ(pFound->nVersion, pLoaded->nVersion);
        EXPECT_EQ(pFound->nSortValue, pLoaded->nSortValue);
        EXPECT_EQ(pFound->nRecordCount, pLoaded->nRecordCount);
        EXPECT_EQ(pFound->first, pLoaded->first);
        EXPECT_EQ(pFound->last, pLoaded->last);
    }

    // One box alone is both ends; none holding records, no box or no folder is an error.
    for (const char* name : {"00000001.bix", "00000002.bix", "00000003.bix", "00000004.bix"})
        fs::remove(box(name));
    WriteBox60(box("00000004.bix"), 11, 110, 120);
    ASSERT_TRUE(CBoxFileList::FindRecordedEnds(folder.String().c_str(), nullptr, &first, &last));
    EXPECT_EQ(first.first, CQTime(kDay, 110 * kSec));
    EXPECT_EQ(last.last, CQTime(kDay, 119 * kSec));
    fs::remove(box("00000004.bix"));
    TempFolder empty("bix-ends-empty");
    const std::string noRecords = folder.String(), none = empty.String();
    const std::string missing = folder / "missing";
    const struct
    {
        const char* pszFolder;
        DWORD dwError;
    } failures[] = {{noRecords.c_str(), CBoxFileList::ERROR_NO_BOX_FILES},
                    {none.c_str(), CBoxFileList::ERROR_NO_BOX_FILES},
                    {missing.c_str(), ERROR_PATH_NOT_FOUND},
                    {nullptr, ERROR_INVALID_PARAMETER}};
    for (const auto& f : failures)
    {
        EXPECT_FALSE(CBoxFileList::FindRecordedEnds(f.pszFolder, nullptr, &first, &last));
        EXPECT_EQ(GetLastError(), f.dwError) << (f.pszFolder ? f.pszFolder : "null");
    }
}

TEST(BoxIndexFile, ReadsTheRecordsTheFileHolds)
{
    TempFolder folder("bix-records");
    CSimDataSetWriter writer;
    ASSERT_TRUE(writer.Open(folder.String(), SiteInfo()));
    writer.BeginBox("older", QBIX_VERSION_40, 1, 1);
    AddSeconds(writer, 0, 1);
    writer.AddUnused();
    ASSERT_TRUE(writer.EndBox());
    // A header that counts 2^31-1 records of a file that holds two and a half.
    auto big = HeaderOf<tagBIX_HEADER60>(QBIX_VERSION_60, 2, INT_MAX);
    std::vector<BYTE> bytes(sizeof big + 2 * sizeof(tagBIX_RECORD60) + 30, 0);
    memcpy(bytes.data(), &big, sizeof big);
    bytes[sizeof big + 44] = 1;
    WriteFile(folder / "big.bix", bytes.data(), bytes.size());
    auto none = HeaderOf<tagBIX_HEADER60>(QBIX_VERSION_60, 3, 0);
    WriteFile(folder / "none.bix", &none, sizeof none);

    CBoxFileList list;
    ASSERT_TRUE(list.Load(folder.String().c_str()));
    ASSERT_EQ(list.GetCount(), 3);
    const tagBOXFILEENTRY* pOlder = list.GetAt(0);
    const tagBOXFILEENTRY* pBig = list.GetAt(1);
    const tagBOXFILEENTRY* pNone = list.GetAt(2);

    CBoxIndex40File older;
    ASSERT_TRUE(older.Open(pOlder));
    ASSERT_EQ(older.GetCount(), 3);
    EXPECT_EQ(older.GetAt(1)->byCamera, 1);
    EXPECT_NE(older.GetAt(0)->dwInUse, 0u);
    EXPECT_EQ(older.GetAt(2)->dwInUse, 0u);
    EXPECT_EQ(older.GetAt(3), nullptr);
    CQTime t;
    EXPECT_EQ(BoxRecordTimeToQTime(t, &older.GetAt(1)->dwSeconds, nullptr), CQTime(kDay, 0));
    EXPECT_FALSE(older.Open(pOlder));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_INITIALIZED));

    CBoxIndex60File bounded;
    ASSERT_TRUE(bounded.Open(pBig));
    EXPECT_EQ(bounded.GetCount(), 2);
    EXPECT_EQ(bounded.GetAt(0)->dwInUse, 1u);

    struct Case
    {
        const tagBOXFILEENTRY* pEntry;
        bool b40;
        DWORD dwError;
    };
    tagBOXFILEENTRY gone = *pBig;
    strcat(gone.szPath, "-gone");
    for (const Case& c :
         {Case{nullptr, false, ERROR_INVALID_PARAMETER}, Case{&gone, false, ERROR_FILE_NOT_FOUND},
          Case{pNone, false, ERROR_INVALID_DATA}, Case{pOlder, false, ERROR_INVALID_DATA},
          Case{pBig, true, ERROR_INVALID_DATA}})
    {
        std::unique_ptr<CBoxIndexFile> file;
        if (c.b40)
            file = std::make_unique<CBoxIndex40File>();
        else
            file = std::make_unique<CBoxIndex60File>();
        EXPECT_FALSE(file->Open(c.pEntry));
        EXPECT_EQ(GetLastError(), c.dwError);
        EXPECT_EQ(file->GetCount(), 0);
        EXPECT_EQ(file->GetRecord(0), nullptr);
    }
}

namespace
{
// Reads one frame; its camera and second (-1, -1 without one).
struct Read
{
    int r;
    int nCamera;
    int nSecond;
    BYTE byType;
};

Read ReadOne(CReadController2& source, DWORD dwMode, const CQTime* pTime = nullptr,
             int nCamera = -1, const tagBOX_FRAMEID2* pStart = nullptr)
{
    CQFrame2* p = nullptr;
    const int r = source.ReadFrame(dwMode, pTime, nCamera, pStart, &p);
    std::unique_ptr<CQFrame2> frame(p);
    if (!frame)
        return {r, -1, -1, 0};
    const CSIBoxIndex& index = *frame->GetIndex();
    return {r, int(index.GetCamera()), int(index.GetCSec() / kSec), index.GetFrameType()};
}

// A data set of two boxes of the two forms, played in sort order although found in another:
// seconds 0..9 in the older form, 10..19 in the newer, cameras 0 and 1, a sound frame of
// camera 0 at 12 s, an unused record, and a record whose frame is not where it says.
void WriteTwoBoxes(const std::string& folder)
{
    CSimDataSetWriter writer;
    ASSERT_TRUE(writer.Open(folder, SiteInfo()));
    writer.BeginBox("b", QBIX_VERSION_60B, 2, 20);
    AddSeconds(writer, 10, 12);
    ASSERT_TRUE(writer.AddFrame(Record(0, kDay, 12 * kSec, 1, 12 * kSec, true)));
    AddSeconds(writer, 12, 20);
    writer.AddUnused();
    ASSERT_TRUE(writer.EndBox());
    writer.BeginBox("a", QBIX_VERSION_40, 1, 10);
    AddSeconds(writer, 0, 10);
    ASSERT_TRUE(writer.EndBox());
    // Box a's record of camera 1 at 7 s names the frame of camera 0 at 7 s.
    std::fstream index(folder + "/a.bix", std::ios::in | std::ios::out | std::ios::binary);
    tagBIX_RECORD40 r0, r1;
    index.seekg(sizeof(tagBIX_HEADER40) + 14 * sizeof r0);
    index.read(reinterpret_cast<char*>(&r0), sizeof r0);
    index.read(reinterpret_cast<char*>(&r1), sizeof r1);
    r1.dwOffset = r0.dwOffset;
    index.seekp(sizeof(tagBIX_HEADER40) + 15 * sizeof r1);
    index.write(reinterpret_cast<const char*>(&r1), sizeof r1);
}
} // namespace

TEST(ReadController2, MovesThroughTheBoxesOfADataSet)
{
    TempFolder folder("bix-play");
    WriteTwoBoxes(folder.String());
    CQIFManager site;
    ASSERT_TRUE(site.ReadQIF((folder / "qsinfo.qif").c_str(), 0));
    CRCBoxUnitSearch2 source;
    ASSERT_EQ(source.Create(folder.String().c_str(), SiteInfo().siteSUID, &site), 0);
    ASSERT_NE(source.GetConstitutionData(), nullptr);
    EXPECT_EQ(source.GetConstitutionData()->GetBoxCount(), 2);
    // 40 frames and a sound frame (the damaged record is found when it is read).
    EXPECT_EQ(source.GetIndexManager()->GetCount(), 41);

    // Camera 1 forward from the start: every second but the damaged one, across the boxes.
    source.SetCameraSelect(0x2);
    const CQTime start(kDay, 0);
    std::vector<int> seconds;
    for (Read r = ReadOne(source, 0xE30000, &start); r.r == 0; r = ReadOne(source, 0x420000))
    {
        EXPECT_EQ(r.nCamera, 1);
        seconds.push_back(r.nSecond);
    }
    std::vector<int> expected;
    for (int s = 0; s < 20; ++s)
        if (s != 7)
            expected.push_back(s);
    EXPECT_EQ(seconds, expected);
    EXPECT_EQ(ReadOne(source, 0x420000).r, CReadController2::RC_END_OF_DATA);

    struct Case
    {
        const char* pszWhat;
        DWORD dwMode;
        int nAtCSec; // -1: no time
        int nCamera;
        int nFromSecond; // -1: no frame id; camera nCamera
        DWORD dwMask;
        int nExpectCamera;
        int nExpectSecond;
    };
    const Case cases[] = {
        {"seek forward", 0xE30000, 300, -1, -1, 0x3, 0, 3},
        {"seek forward between frames", 0xE30000, 350, -1, -1, 0x2, 1, 4},
        {"seek backward", 0xE50000, 1300, -1, -1, 0x3, 1, 13},
        {"day end backward", 0x650000, 3000, -1, -1, 0x1, 0, 19},
        {"key frames only", 0xE30010, 1100, -1, -1, 0x1, 0, 15},
        {"the sound frame counts", 0xE30000, 1200, -1, -1, 0x1, 0, 12},
        {"the key frame of a frame", 0x5C0010, -1, 1, 5, 0x1, 1, 5},
        {"a frame by its id", 0x5A0000, -1, 1, 13, 0x1, 1, 13},
        {"a frame by its id, first fallback", 0xDA0000, -1, 0, 16, 0x2, 0, 16},
        {"at the sound's position", 0xDC0000, -1, 0, 17, 0x1, 0, 17},
        {"a frame gone: the next one", 0x5A0000, -1, 1, 7, 0x3, 1, 8},
        {"past the end", 0xE30000, 2500, -1, -1, 0x3, -1, -1},
        {"before the start", 0xE50000, 0, -1, -1, 0x3, 1, 0},
        {"no camera selected", 0xE30000, 0, -1, -1, 0x0, -1, -1},
    };
    for (const Case& c : cases)
    {
        source.SetCameraSelect(c.dwMask);
        const CQTime at(kDay, LONG(c.nAtCSec));
        const tagBOX_FRAMEID2 from = QMakeFrameId(DWORD(c.nCamera), kDay, c.nFromSecond * kSec);
        const Read r = ReadOne(source, c.dwMode, c.nAtCSec >= 0 ? &at : nullptr, c.nCamera,
                               c.nFromSecond >= 0 ? &from : nullptr);
        EXPECT_EQ(r.nCamera, c.nExpectCamera) << c.pszWhat;
        EXPECT_EQ(r.nSecond, c.nExpectSecond) << c.pszWhat;
        EXPECT_EQ(r.r, c.nExpectCamera < 0 ? CReadController2::RC_END_OF_DATA : 0) << c.pszWhat;
    }
    // The sound frame was one: the next camera-0 frame after it is its picture of 12 s.
    source.SetCameraSelect(0x1);
    const CQTime twelve(kDay, 12 * kSec);
    ReadOne(source, 0xE30000, &twelve);
    const Read next = ReadOne(source, 0x420000);
    EXPECT_EQ(next.nSecond, 12);
    EXPECT_EQ(next.byType, 3);

    DWORD dwDays = 0;
    EXPECT_EQ(source.GetMonthInDay(CQTime(kDay, 0), 0, &dwDays), 0);
    SYSTEMTIME st;
    CQTime(kDay, 0).GetGMTSystemTime(&st);
    EXPECT_EQ(dwDays, 1u << (st.wDay - 1));
    EXPECT_EQ(source.GetMonthInDay(CQTime(kDay - 40, 0), 0, &dwDays), 0);
    EXPECT_EQ(dwDays, 0u);
    long lStart = -1, lEnd = -1;
    EXPECT_EQ(source.GetTimeZone(start, start, &lStart, &lEnd), 0);
    EXPECT_EQ(lStart, 0);

    // Local kept data takes the site's id from its site information.
    CRCZidiruLocalSearch2 kept;
    ASSERT_EQ(kept.Create(folder.String().c_str(), &site), 0);
    const GUID suid = SiteInfo().siteSUID;
    EXPECT_EQ(memcmp(&kept.GetConstitutionData()->GetSiteSUID(), &suid, sizeof suid), 0);

    // Folders that hold no data set.
    TempFolder empty("bix-none");
    CRCBackupDriveSearch2 none;
    EXPECT_EQ(none.Create(empty.String().c_str(), GUID{}, nullptr), CReadController2::RC_NO_BOXES);
    EXPECT_EQ(none.Create((folder / "missing").c_str(), GUID{}, nullptr),
              CReadController2::RC_NOT_CREATED);
    EXPECT_EQ(ReadOne(none, 0xE30000, &start).r, CReadController2::RC_NOT_CREATED);
    EXPECT_EQ(none.GetIndexManager(), nullptr);
    EXPECT_EQ(none.GetMonthInDay(start, 0, &dwDays), CReadController2::RC_NOT_CREATED);
    EXPECT_EQ(dwDays, 0u);
}

namespace
{
// Picture sizes of the read-ahead data set, in turn: small ones many to a read, one more than
// half a read, one more than a whole read.
constexpr DWORD kPictureSizes[] = {300, 5000, 70000, 900, 140000, 20000};

// The picture bytes of a camera's second: sized in turn, and unlike any other picture's.
std::vector<BYTE> Picture(DWORD dwCamera, int nSecond)
{
    std::vector<BYTE> bytes(kPictureSizes[(nSecond + dwCamera) % std::size(kPictureSizes)]);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = BYTE(dwCamera * 97 + DWORD(nSecond) * 31 + i * 7 + i / 251);
    return bytes;
}

std::vector<BYTE> PictureRecord(DWORD dwCamera, int nSecond, int nGop)
{
    CSIBoxIndex index{};
    const int key = nSecond - nSecond % nGop;
    index.id = QMakeFrameId(dwCamera, DWORD(kDay), DWORD(nSecond) * kSec);
    index.keyId = QMakeFrameId(dwCamera, DWORD(kDay), DWORD(key) * kSec);
    index.byFrameType = nSecond == key ? 1 : 3;
    index.byCodec = QCODEC_H264;
    index.dwPicture = 1;
    const std::vector<BYTE> picture = Picture(dwCamera, nSecond);
    CQFrame2 frame;
    frame.Build(index, picture.data(), DWORD(picture.size()), nullptr, 0);
    BYTE* p = nullptr;
    DWORD n = 0;
    frame.GetBuffer(&p, &n);
    return std::vector<BYTE>(p, p + n);
}

// The seconds read by one move and the next ones of the same way, each checked against the
// picture written for it.
std::vector<int> ReadPictures(CReadController2& source, DWORD dwFirst, DWORD dwNext,
                              const CQTime& at, int nMax)
{
    std::vector<int> seconds;
    CQFrame2* p = nullptr;
    for (int r = source.ReadFrame(dwFirst, &at, -1, nullptr, &p); r == 0;
         r = source.ReadFrame(dwNext, nullptr, -1, nullptr, &p))
    {
        std::unique_ptr<CQFrame2> frame(p); // the one read past nMax too
        if (int(seconds.size()) >= nMax)
            break;
        const CSIBoxIndex& index = *frame->GetIndex();
        const int nSecond = int(index.GetCSec() / kSec);
        BYTE* pVideo = nullptr;
        DWORD dwVideo = 0;
        EXPECT_TRUE(frame->GetVideoBuffer(&pVideo, &dwVideo));
        EXPECT_EQ(std::vector<BYTE>(pVideo, pVideo + dwVideo), Picture(index.GetCamera(), nSecond))
            << "second " << nSecond;
        seconds.push_back(nSecond);
    }
    return seconds;
}
} // namespace

// A play reads a box's records a window at a time: every picture is still its own bytes,
// whichever way and by whatever steps the play goes, small or larger than a window.
TEST(ReadController2, PicturesReadAheadAreTheirOwnBytesEveryWayOfPlaying)
{
    constexpr int kSeconds = 40;
    constexpr int kGop = 4;
    TempFolder folder("bix-window");
    {
        CSimDataSetWriter writer;
        ASSERT_TRUE(writer.Open(folder.String(), SiteInfo()));
        writer.BeginBox("w", QBIX_VERSION_60B, 1, 1);
        for (int s = 0; s < kSeconds; ++s)
            for (DWORD c = 0; c < 2; ++c)
                ASSERT_TRUE(writer.AddFrame(PictureRecord(c, s, kGop)));
        ASSERT_TRUE(writer.EndBox());
    }
    CQIFManager site;
    ASSERT_TRUE(site.ReadQIF((folder / "qsinfo.qif").c_str(), 0));
    CRCBoxUnitSearch2 source;
    ASSERT_EQ(source.Create(folder.String().c_str(), SiteInfo().siteSUID, &site), 0);

    std::vector<int> all(kSeconds), keys, back(kSeconds);
    for (int s = 0; s < kSeconds; ++s)
    {
        all[size_t(s)] = s;
        back[size_t(s)] = kSeconds - 1 - s;
        if (s % kGop == 0)
            keys.push_back(s);
    }
    struct Case
    {
        const char* pszWhat;
        DWORD dwFirst, dwNext;
        int nAtSecond;
        int nMax;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"camera 1 forward", 0xE30000, 0x420000, 0, kSeconds, all},
        {"camera 1 backward", 0xE50000, 0x440000, kSeconds, kSeconds, back},
        {"key frames forward", 0xE30010, 0x420010, 0, kSeconds, keys},
        {"a few forward after a seek", 0xE30000, 0x420000, 10, 3, {10, 11, 12}},
        {"then backward from before them", 0xE50000, 0x440000, 9, 4, {9, 8, 7, 6}},
        {"forward again from the end's side",
         0xE30000,
         0x420000,
         30,
         100,
         {30, 31, 32, 33, 34, 35, 36, 37, 38, 39}},
    };
    source.SetCameraSelect(0x2);
    for (const Case& c : cases)
    {
        const CQTime at(kDay, LONG(c.nAtSecond) * LONG(kSec));
        EXPECT_EQ(ReadPictures(source, c.dwFirst, c.dwNext, at, c.nMax), c.expected) << c.pszWhat;
    }
}

TEST(ControllerNowScreenWrite2, StoredPicturesAreListedAndPlayedAsADataSet)
{
    TempFolder folder("ns-bix");
    const std::string store = folder / "NOWSCREEN/site";
    CQIFManager site;
    site.SetSiteInformation(SiteInfo());
    CControllerNowScreenWrite2 writer;
    // Boxes of about five frames, written two frames at a time.
    const DWORD dwFrame = DWORD(Record(0, kDay, 0, 1, 0).size());
    ASSERT_TRUE(writer.Create(store.c_str(), SiteInfo().siteSUID, 2 * dwFrame,
                              DWORD(sizeof(tagBOX_FILE_INDEXHDR2)) + 5 * dwFrame, 100, site));
    for (int s = 0; s < 12; ++s)
    {
        CQFrame2 frame;
        std::vector<BYTE> record = Record(DWORD(s % 2), kDay, DWORD(s) * kSec, 1, DWORD(s) * kSec);
        ASSERT_TRUE(frame.Create(record.data(), DWORD(record.size()), 1));
        ASSERT_TRUE(writer.SetFrame(frame, 0));
        if (s == 6)
        {
            // While the store writes, the frames written so far are found already.
            CBoxFileList during;
            ASSERT_TRUE(during.Load(store.c_str()));
            EXPECT_GE(during.GetCount(), 1);
        }
    }
    ASSERT_TRUE(writer.Close());

    CBoxFileList list;
    ASSERT_TRUE(list.Load(store.c_str()));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0)->first, CQTime(kDay, 0));
    EXPECT_EQ(list.GetAt(2)->last, CQTime(kDay, 11 * kSec));
    EXPECT_EQ(Name(list.GetAt(1)), "NS00000001");

    CRCBackupDriveSearch2 source;
    ASSERT_EQ(source.Create(store.c_str(), SiteInfo().siteSUID, &site), 0);
    const CQTime start(kDay, 0);
    std::vector<int> seconds;
    for (Read r = ReadOne(source, 0xE30000, &start); r.r == 0; r = ReadOne(source, 0x420000))
        seconds.push_back(r.nSecond);
    EXPECT_EQ(seconds, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}
