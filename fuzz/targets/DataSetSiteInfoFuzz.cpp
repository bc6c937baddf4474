// The site information file "qsinfo.qif" as a data set on a drive carries it: read by the box
// list beside boxes of the older form (whose times need it), by the search source choice and by
// the read controller, whose month query walks the days of the file's time zone. The source
// folder is scanned as search scans a drive, beside a data set whose site information and box
// files are pipes and links to a device: the scan refuses them without waiting on them.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "qdb/BoxFileList.h"
#include "qdb/BoxIndexWriter.h"
#include "qdb/QIFManager.h"
#include "qdb/RCZidiruLocalSearch2.h"
#include "qdb/SearchDataSetScan.h"
#include "win/Time.h"

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
constexpr LONG kDay = 740000;

constexpr char kSources[] = "sets";

// A data set a removable disk could hold: every file of it a pipe or a link to a device.
void MakeTrapSet(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    mkfifo((folder + "/qsinfo.qif").c_str(), 0600);
    mkfifo((folder + "/box.bix").c_str(), 0600);
    std::error_code error;
    std::filesystem::create_symlink("/dev/zero", folder + "/box.qbx", error);
}

const std::string& Folder()
{
    static const std::string folder = []
    {
        MakeTrapSet(NorvaleFuzzRoot() + "/" + kSources + "/traps");
        const std::string f = NorvaleFuzzRoot() + "/" + kSources + "/set";
        std::filesystem::create_directories(f);
        // One box of the older form with one picture, for the file to be read beside.
        CSIBoxIndex head{};
        head.id = head.keyId = QMakeFrameId(0, kDay, 4321);
        head.byCodec = QCODEC_H264;
        head.byFrameType = QFRAME_TYPE_KEY;
        head.dwPicture = 1;
        const BYTE picture[16] = {0, 0, 0, 1};
        CQFrame2 frame;
        frame.Build(head, picture, sizeof picture, nullptr, 0);
        BYTE* p = nullptr;
        DWORD len = 0;
        frame.GetBuffer(&p, &len);
        CBoxIndexWriter index(0x100, 0, 0, "SEED");
        index.Add(*frame.GetIndex(), 0, len);
        index.Save(f + "/box.bix");
        NorvaleFuzzWriteFile(std::string(kSources) + "/set/box.qbx", p, len);
        return f;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = Folder();
    const std::string path =
        NorvaleFuzzWriteFile(std::string(kSources) + "/set/qsinfo.qif", data, size);
    CBoxFileList list;
    list.Load(folder.c_str());
    CSearchDataSetScan::DataSets dataSets;
    CSearchDataSetScan::ScanSourceFolder((NorvaleFuzzRoot() + "/" + kSources).c_str(), 0, dataSets);
    CQIFManager site;
    if (!site.ReadQIF(path.c_str(), 0))
        return 0;
    site.GetSiteZidiruGMTDiff();
    site.IsTimeZoneDiff();
    SYSTEMTIME st;
    CQTime(kDay, 4321).GetLocalSystemTime(&site.GetTimeZoneInfo(), &st, nullptr);
    CRCZidiruLocalSearch2 source;
    if (source.Create(folder.c_str(), &site) == 0)
    {
        DWORD dwDays = 0;
        source.GetMonthInDay(CQTime(kDay, 0), 0, &dwDays);
        long lStart = 0, lEnd = 0;
        source.GetTimeZone(CQTime(kDay, 0), CQTime(kDay + 200, 0), &lStart, &lEnd);
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
    strcpy(info.szSiteCode, "SEED");
    info.dwTimeZonePresent = 1;
    seeds.Add("utc", std::string(reinterpret_cast<const char*>(&info), sizeof info));
    // A zone with daylight saving (last Sunday of March to last Sunday of October).
    info.tzi.Bias = -60;
    info.tzi.DaylightBias = -60;
    info.tzi.DaylightDate = SYSTEMTIME{0, 3, 0, 5, 2, 0, 0, 0};
    info.tzi.StandardDate = SYSTEMTIME{0, 10, 0, 5, 3, 0, 0, 0};
    seeds.Add("summer-time", std::string(reinterpret_cast<const char*>(&info), sizeof info));
}
