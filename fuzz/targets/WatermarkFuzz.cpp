// What a site hands the system page for its watermark: the watermark record (type 20); loaded
// beside the system page's other files (which this site does not give), its two checks shown and
// read back as the page does, and sent.
#include "FuzzSeeds.h"
#include "SetupPageSite.h"
#include "remotesetup/SystemSetupModel.h"
#include "setup/SetupRecords.h"

#include <string>

namespace
{
using M = CSystemSetupModel;

// An input: a header byte (bits 0-1 the site's version, bit 2 refuse the record, bits 3-4 what
// the operator does with the two checks: bit 3 toggles "use", bit 4 "show proof"), the record.
const char* const kVersions[] = {"4.110 Alpha12", "4.120 Alpha4", "4.130 Alpha13",
                                 "4.130 Patch4 Alpha1"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t header = data[0];
    CFuzzPageSite site(data + 1, size - 1, {CFuzzPageSite::Record(ST_cfgWatermark)},
                       kVersions[header & 3], (header >> 2) & 1);
    M model(&site);
    model.Load();
    if (model.IsWatermarkLoaded())
    {
        // The checks show the fields; Send reads them back.
        tagWATERMARK& watermark = model.Watermark();
        const bool use = watermark.nUse != 0;
        const bool proof = watermark.nShowProof != 0;
        watermark.nUse = use != bool(header & 8);
        watermark.nShowProof = proof != bool(header & 16);
    }
    model.Send();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const tagWATERMARK in{1, 0, 7};
    const tagWATERMARK odd{5, -1, 0};
    seeds.Add("in-use", std::string(1, char(3 | 8)) + FuzzRecordBytes(in));
    seeds.Add("odd-values", std::string(1, char(2)) + FuzzRecordBytes(odd));
    seeds.Add("refused", std::string(1, char(1 | 4)) + FuzzRecordBytes(in));
    seeds.Add("short", std::string(1, char(0)) + FuzzRecordBytes(in).substr(0, 7));
}
