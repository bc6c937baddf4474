// A site's "backupdisklist.dat": read as the Add Media dialog reads it, every disk's type and
// name taken.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "setup/DiskList.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDiskList list;
    if (!list.Open(NorvaleFuzzWriteFile("backupdisklist.dat", data, size).c_str()))
        return 0;
    for (int i = 0; i < list.GetItemCount(); ++i)
    {
        list.GetDiskType(i);
        list.GetDiskName(i);
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const std::vector<BYTE> disks =
        CDiskList::Build({{1, "c: System"}, {5, "e: DVD-RAM"}, {3, "g: Unknown"}});
    seeds.Add("three-disks", std::string(disks.begin(), disks.end()));
    const std::vector<BYTE> none = CDiskList::Build({});
    seeds.Add("no-disk", std::string(none.begin(), none.end()));
}
