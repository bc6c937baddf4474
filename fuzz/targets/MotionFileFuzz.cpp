// The older motion file "MDSetup.dat" a site hands us, read into the areas' block and written back.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "devicesetup/MotionDetectionInfo.h"

// Writes the input to a real file, because the reader takes a path, and stops when ReadOld rejects
// it. Areas that can be read are set back unchanged, and the block is then written over the same
// file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMotionDetectionInfoEx info;
    const std::string path = NorvaleFuzzWriteFile("MDSetup.dat", data, size);
    if (!info.ReadOld(path.c_str()))
        return 0;
    for (int camera = 0; camera < CMotionDetectionInfoEx::CAMERAS; ++camera)
        for (int slot = 0; slot < CMotionDetectionInfoEx::AREAS; ++slot)
        {
            tagRECT rect{};
            // Only a slot that GetArea reports is stored, so the zeroed rect never replaces one it
            // did not fill.
            if (info.GetArea(camera, slot, &rect))
                info.SetArea(camera, slot, rect);
        }
    info.WriteOld(path.c_str());
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagMDSETUP16 old{};
    for (int camera = 0; camera < 16; ++camera)
    {
        old.area[camera].rect[0][0] = old.area[camera].rect[0][1] = 4;
        old.area[camera].rect[0][2] = 316;
        old.area[camera].rect[0][3] = 236;
        old.bySensitivity[camera] = 25;
    }
    seeds.Add("sixteen-cameras", &old, sizeof old);
}
