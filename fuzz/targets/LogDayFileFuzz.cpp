// The day files of an older site's event log ("%Y%m%d.txt", TAB-separated lines), read as the
// log window reads them and shown as its rows.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "playback/LogRecords.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<tagSITELOG> records;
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
