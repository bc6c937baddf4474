/*
 * Turns a site's model number into a camera count by one switch, which five wrappers share. The
 * wrappers differ in the rule they pass: the fallback count, then the 4000 flag, then the 1032
 * flag.
 */
#include "session/SiteModelCameras.h"

namespace
{
constexpr int kFourCameraModel = 1004;
constexpr int kOtherFourCameraModel = 4000;
constexpr int kEightCameraModel = 1008;
constexpr int kSixteenCameraModel = 1016;
constexpr int kThirtyTwoCameraModel = 1032;
} // namespace

int CameraCountOfModel(int nSiteModel, const tagMODELCAMERARULE& rule, BOOL bConsole32)
{
    switch (nSiteModel)
    {
        case kFourCameraModel:
            return 4;
        case kOtherFourCameraModel:
            return rule.b4000HasFour ? 4 : rule.nOtherModel;
        case kEightCameraModel:
            return 8;
        case kSixteenCameraModel:
            return 16;
        case kThirtyTwoCameraModel:
            // Sixteen comes out only when the rule restricts 1032 and the console lacks 32: {16,
            // TRUE, TRUE} with bConsole32 FALSE gives 16, while {4, FALSE, FALSE} gives 32
            // whatever the console shows.
            return !rule.bThirtyTwoOnlyOn32 || bConsole32 ? 32 : 16;
        default:
            return rule.nOtherModel;
    }
}

int SetupPageCameraCount(int nSiteModel, BOOL bConsole32)
{
    return CameraCountOfModel(nSiteModel, {16, TRUE, TRUE}, bConsole32);
}

int AudioPageCameraCount(int nSiteModel)
{
    return CameraCountOfModel(nSiteModel, {16, FALSE, FALSE}, FALSE);
}

int SearchPanelCameraCount(int nSiteModel)
{
    return CameraCountOfModel(nSiteModel, {4, FALSE, FALSE}, FALSE);
}

int LiveButtonCameraCount(int nSiteModel)
{
    return CameraCountOfModel(nSiteModel, {16, TRUE, FALSE}, FALSE);
}

int ModelChannelCount(int nSiteModel)
{
    return CameraCountOfModel(nSiteModel, {8, TRUE, FALSE}, FALSE);
}
