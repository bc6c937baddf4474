// The motion detection record (type 15) a site hands us: its areas read, shown, moved down,
// stored again and its grid refreshed, as the motion page does.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "devicesetup/MotionSetupModel.h"
#include "setup/SetupManager.h"

#include <cstring>

// Loads the input into the model's own motion block, so every later step works on that one block.
// Input that the setup manager does not accept ends the run before any area is read. Each camera
// then has its shown areas read and stored back, one area deleted and its grid size set again, and
// camera 0 is finally filled whole.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetupManager setup;
    CMotionSetupModel model(nullptr);
    tagMDSETUPEX& block = model.Motion().MDSetupEx;
    if (setup.LoadFromMemory(&block, ST_cfgMotionDetection, data, int(size)) != SetupManager::SE_OK)
        return 0;
    for (int camera = 0; camera < CMotionSetupModel::CAMERAS; ++camera)
    {
        // This list is a copy, so storing one slot cannot alter the rectangles still waiting to be
        // stored.
        const std::vector<CRect> areas = model.GetShownAreas(camera);
        for (size_t slot = 0; slot < areas.size(); ++slot)
            model.StoreShownArea(camera, int(slot), areas[slot]);
        model.Motion().DeleteElement(camera, camera % CMotionSetupModel::AREAS);
        model.Motion().UpdateSize(block.area[camera].nValue[0], block.area[camera].nValue[1],
                                  CMotionSetupModel::MOTION_GRID_STEP, camera);
    }
    model.FillWholePicture(0);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagMDSETUPEX block{};
    for (int camera = 0; camera < 32; ++camera)
    {
        // A reference to the whole array of four, so the writes below land in the block itself.
        int32_t(&rect)[4] = block.area[camera].rect[0];
        rect[0] = rect[1] = 4;
        rect[2] = 316;
        rect[3] = 236;
        block.area[camera].nValue[0] = 40;
        block.area[camera].nValue[1] = 30;
        block.bySensitivity[camera] = 25;
    }
    block.area[1].rect[1][0] = -8; // beyond the picture
    block.area[1].rect[1][3] = 5000;
    seeds.Add("areas", &block, sizeof block);
}
