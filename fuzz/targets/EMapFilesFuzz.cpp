// The E-map files: an object file, "CurrentEMap.dat" and "SoundConfig.dat" as a copied or
// damaged folder may hold them, parsed alone and loaded by the configuration manager.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "emap/EMapConfigManager.h"
#include "emap/EMapFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<EMapObject> objects;
    const bool isObjects = emapfile::ParseObjects(bytes, objects);
    if (isObjects)
    {
        // What was read saves to bytes that read back the same (site codes already fit).
        std::vector<EMapObject> again;
        if (!emapfile::ParseObjects(emapfile::EncodeObjects(objects), again) ||
            again.size() != objects.size())
            abort();
    }
    std::string text;
    const bool isCurrent = emapfile::ParseCurrentSetting(bytes, text);
    const bool isSound = emapfile::ParseSoundConfig(bytes, text);
    emapfile::IsValidSettingName(bytes);
    // Bytes that are none of the files load as any other such bytes do: the manager is run on
    // those that are one of them (its folder walk costs more than all the parsing).
    if (!isObjects && !isCurrent && !isSound)
        return 0;

    // The same bytes as every file of a base folder with one setting.
    const std::string base = NorvaleFuzzRoot() + "/EMap";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base + "/Plan");
    NorvaleFuzzWriteFile("EMap/Plan/Image_4_0", data, size);
    NorvaleFuzzWriteFile("EMap/Plan/EMap_4_0.dat", data, size);
    NorvaleFuzzWriteFile("EMap/CurrentEMap.dat", data, size);
    NorvaleFuzzWriteFile("EMap/SoundConfig.dat", data, size);
    EMapConfigManager manager;
    manager.SetBaseDirectory(base);
    manager.LoadAll();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("objects",
              emapfile::EncodeObjects({{"100-000", EMapObject::KIND_CAMERA, 0, 10, 20, 3},
                                       {"100-000", EMapObject::KIND_SENSOR, 2, 319, 239, 1},
                                       {"100-000", EMapObject::KIND_CONTROL, 1, 0, 0, 0}}));
    seeds.Add("no-objects", emapfile::EncodeObjects({}));
    seeds.Add("current", emapfile::EncodeCurrentSetting("Plan"));
    seeds.Add("sound", emapfile::EncodeSoundConfig("C:\\Sounds\\alarm.wav"));
}
