// Key-value setup files of a site ("NetworkSetup.ini"): read, put into the record by the schema,
// taken back and written.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "setup/CfgFile.h"
#include "setup/SetupRecords.h"

#include <string>

// Takes the input through text, keys and a fixed record, then back the same way, with one schema
// table steering both directions. Nothing is compared; a load or conversion that reports failure
// ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = NorvaleFuzzWriteFile("NetworkSetup.ini", data, size);
    CfgFile file;
    if (file.Load(path.c_str()) != CfgFile::CFG_OK)
        return 0;
    tagNETWORKSETUP record{};
    if (file.GetData(&record, Cfg_aSetupNetwork, Cfg_nSetupNetwork) != CfgFile::CFG_OK)
        return 0;
    // A separate object, so what is saved comes from the record and not from the keys loaded
    // above.
    CfgFile again;
    again.SetData(&record, Cfg_aSetupNetwork, Cfg_nSetupNetwork);
    again.Save(path.c_str());
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagNETWORKSETUP record{};
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    // Repeats A to Z (byte 25 is 'Z', byte 26 'A' again), leaving no zero byte in the record.
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>('A' + i % 26);
    CfgFile file;
    file.SetData(&record, Cfg_aSetupNetwork, Cfg_nSetupNetwork);
    const std::string path = NorvaleFuzzRoot() + "/seed.ini";
    file.Save(path.c_str());
    seeds.Add("network-setup", NorvaleFuzzReadFile(path));
    seeds.Add("comments", "; site settings\r\n\r\nUnknownKey=1\r\n");
}
