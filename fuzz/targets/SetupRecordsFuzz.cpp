// Setup records a site hands us: memory images of every type, and the record files of a
// repository folder (older sites), each read into every form of its family and converted.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "setup/SetupManager.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Setup type numbers lie below this.
constexpr int TYPE_LIMIT = 64;

std::vector<int> KnownTypes()
{
    std::vector<int> types;
    for (int type = 0; type < TYPE_LIMIT; ++type)
        if (SetupManager::GetTypeSize(type) > 0)
            types.push_back(type);
    return types;
}

const std::string& Repository()
{
    static const std::string folder = NorvaleFuzzRoot() + "/repository/";
    return folder;
}
} // namespace

// The first byte picks the type, the rest is its image or file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<int> types = KnownTypes();
    if (size < 1)
        return 0;
    const int type = types[data[0] % types.size()];
    const uint8_t* image = data + 1;
    const int length = static_cast<int>(size - 1);
    std::vector<BYTE> record(SetupManager::kMaxRecordSize);

    SetupManager manager;
    if (manager.LoadFromMemory(record.data(), type, image, length) == SetupManager::SE_OK)
    {
        BYTE* out = nullptr;
        int outLength = 0;
        if (manager.SaveToMemory(record.data(), type, out, outLength) == SetupManager::SE_OK)
            delete[] out;
    }

    // The same bytes as the type's file, read as each type that shares the file.
    const char* fileName = SetupManager::GetFileNameFromTypeName(type);
    if (!fileName)
        return 0;
    NorvaleFuzzWriteFile(std::string("repository/") + fileName, image, size - 1);
    manager.SetRepositoryInstanceName(Repository().c_str());
    for (int other : types)
    {
        const char* otherFile = SetupManager::GetFileNameFromTypeName(other);
        if (!otherFile || std::strcmp(otherFile, fileName) != 0)
            continue;
        if (manager.Load(record.data(), other) != SetupManager::SE_OK)
            continue;
        std::vector<BYTE> converted(SetupManager::kMaxRecordSize);
        SetupManager::ConvertRecord(record.data(), other, converted.data(),
                                    SetupManager::Get16ChTypeFrom32ChType(other));
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // Every type's record, filled with a pattern and saved through the manager.
    const std::vector<int> types = KnownTypes();
    SetupManager manager;
    for (size_t i = 0; i < types.size(); ++i)
    {
        std::vector<BYTE> record(SetupManager::kMaxRecordSize);
        for (size_t b = 0; b < record.size(); ++b)
            record[b] = static_cast<BYTE>(b * 7 + i);
        BYTE* image = nullptr;
        int length = 0;
        if (manager.SaveToMemory(record.data(), types[i], image, length) != SetupManager::SE_OK)
            continue;
        std::string seed(1, static_cast<char>(i));
        seed.append(reinterpret_cast<const char*>(image), length);
        delete[] image;
        seeds.Add(std::string("type-") + std::to_string(types[i]), seed);
    }
}
