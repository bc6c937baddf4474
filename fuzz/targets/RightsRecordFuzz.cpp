// A setup level's rights file as the site sends it: taken only when it holds exactly the 14 bytes
// of the record, all zero (no rights) otherwise.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "devicesetup/SetupBlockFile.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = NorvaleFuzzWriteFile("PSUser1.Dat", data, size);
    BYTE rights[RIGHTS_SIZE];
    std::memset(rights, 0xCC, sizeof rights);
    const BOOL read = ReadRightsFile(path, rights);
    if (read != (size == RIGHTS_SIZE))
        std::abort();
    for (size_t i = 0; i < RIGHTS_SIZE; ++i)
        if (rights[i] != (read ? data[i] : 0))
            std::abort();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const BYTE all[RIGHTS_SIZE] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const BYTE some[RIGHTS_SIZE] = {1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0};
    seeds.Add("all", all, sizeof all);
    seeds.Add("some", some, sizeof some);
    seeds.Add("short", some, sizeof some - 1);
}
