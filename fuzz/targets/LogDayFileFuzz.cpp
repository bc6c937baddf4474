// The day files of an older site's event log ("%Y%m%d.txt", TAB-separated lines), read as the
// log window reads them and shown as its rows. Beside them, day files that are a pipe nobody
// writes and a link to a device are read at every run: refused without waiting on them.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "sitelog/LogRecords.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The day files a site's folder could hold in place of regular ones, made once.
const std::vector<std::string>& TrapDayFiles()
{
    static const std::vector<std::string> paths = []
    {
        const std::string pipe = NorvaleFuzzRoot() + "/20240106.txt";
        const std::string device = NorvaleFuzzRoot() + "/20240107.txt";
        mkfifo(pipe.c_str(), 0600);
        std::error_code error;
        std::filesystem::create_symlink("/dev/zero", device, error);
        return std::vector<std::string>{pipe, device};
    }();
    return paths;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<tagSITELOG> records;
    for (const std::string& trap : TrapDayFiles())
        logview::ReadDayFile(trap, records);
    logview::ReadDayFile(NorvaleFuzzWriteFile("20240105.txt", data, size), records);
    logview::CRecordStore store;
    store.AddDayRecords(records.data(), static_cast<int>(records.size()));
    for (int i = 0; i < store.Size(); ++i)
        logview::SaveLine(logview::RowOf(store.At(i), i % 3));
    for (int f = 0; f < 3; ++f)
        store.DistinctTexts(f);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("two-lines", "2024-1-5\t9:3:7\tx\tadmin\tZididi\t10.0.0.2\tSetup\tchanged\r\n"
                           "2024-1-5\t10:0:0\tx\tguest\tSite\t10.0.0.3\tSearch\tlooked\r\n");
    seeds.Add("short-and-bad", "no tab\n2024-1-5\t25:0:0\tx\n2024-1-6\t0:0:0\n");
    seeds.Add("long-line", "2024-1-5\t9:0:0\tx\t" + std::string(400, 'u') + "\n");
}
