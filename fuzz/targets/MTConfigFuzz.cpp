// The multi-transfer table "MTcfg.dat": read, written back and read again unchanged.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "mt/MTConfig.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Loads the input as a table, saves it under a second name and loads that copy; input the first
// load rejects is skipped, but a failed save, a failed reread or a differing camera entry aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = NorvaleFuzzWriteFile("MTcfg.dat", data, size);
    CMTConfig config;
    if (!config.Load(path))
        return 0;
    const std::string again = NorvaleFuzzRoot() + "/MTcfg-again.dat";
    if (!config.Save(again))
        std::abort();
    CMTConfig reread;
    if (!reread.Load(again))
        std::abort();
    // Whole structs are compared, so a field added to tagMT_CONFIG is checked without a change
    // here.
    for (int camera = 0; camera < CMTConfig::MAX_CAMERAS; ++camera)
        if (std::memcmp(config.GetConfig(camera), reread.GetConfig(camera), sizeof(tagMT_CONFIG)))
            std::abort();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    CMTConfig config;
    config.GetConfig(3)->nSourceSite = 2;
    config.GetConfig(3)->nSourceCamera = 7;
    config.GetConfig(31)->nSourceSite = 1;
    config.GetConfig(31)->nSourceCamera = 1;
    const std::string path = NorvaleFuzzRoot() + "/seed.dat";
    // Saving through CMTConfig keeps the seed in step with the format Save writes.
    config.Save(path);
    seeds.Add("relayed", NorvaleFuzzReadFile(path));
}
