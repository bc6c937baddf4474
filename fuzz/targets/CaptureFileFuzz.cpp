// The capture file "Capture.dat" a site hands us (272 or 268 bytes): read, its adjustments stepped
// and reset as the motion page's buttons do.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "devicesetup/MotionSetupModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tagCAPTUREFILE record{};
    BOOL bShort = FALSE;
    if (!CCaptureFile::Parse(data, size, &record, &bShort))
        return 0;
    for (int camera = 0; camera < 32; ++camera)
    {
        CMotionSetupModel::StepUp(record.chBrightness[camera]);
        CMotionSetupModel::StepDown(record.chHue[camera]);
        CMotionSetupModel::StepDown(record.chContrast[camera]);
        CMotionSetupModel::StepUp(record.chVerticalDelay[camera]);
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagCAPTUREFILE record{};
    record.nWidth = 352;
    record.nHeight = 240;
    record.chBrightness[0] = 127;
    record.chHue[1] = -128;
    record.chContrast[2] = 126;
    record.byTransferQuality = 2;
    seeds.Add("whole", &record, sizeof record);
    seeds.Add("short", &record, CCaptureFile::SHORT_SIZE);
}
