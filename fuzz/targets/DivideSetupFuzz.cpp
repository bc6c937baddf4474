// What a site hands the screen division page: its screen division record (type 8) and display
// options (type 35); loaded for a site model, the divisions' cameras and large panes chosen, the
// large panes put right, the VIP layouts read and the record sent, in an order the input gives.
#include "FuzzSeeds.h"
#include "SetupPageSite.h"
#include "remotesetup/DivideSetupModel.h"
#include "setup/SetupRecords.h"

#include <cstring>
#include <string>

namespace
{
using M = CDivideSetupModel;

// An input: a header byte (bits 0-1 the site's version, 2-3 its model number, bits 4-5 refuse
// records 8 and 35), the two records, then steps of six bytes each: what (bit 7: the second large
// pane), a division, a value.
const char* const kVersions[] = {"4.120 Alpha4", "4.130 Alpha13", "4.130 Patch4 Alpha1", "5.010"};
const int kModels[] = {1004, 1008, 1016, 1032};
// The divisions and a pane count that is none of them.
const int kPanes[] = {4, 6, 9, 10, 13, 16, 33, 36, 0, 7};
constexpr size_t kMaxSteps = 256;
constexpr size_t kStepSize = 6;

enum Step
{
    SET_MASK,
    SET_LARGE,
    VALIDATE,
    READ_VIEWS,
    LOAD_DISPLAY_OPTIONS,
    SEND,
    STEPS
};

void ReadViews(M& model)
{
    (void)model.IsLoaded();
    (void)model.IsVipMode();
    (void)model.HasVipMarks();
    for (int panes : kPanes)
    {
        const uint32_t mask = model.GetMask(panes);
        (void)M::FindDivision(panes);
        (void)M::IsVipLayout(model.Division(), panes);
        (void)M::LowestCamera(mask);
        for (BOOL second : {FALSE, TRUE})
            if (const int32_t* large = model.LargePane(panes, second))
                (void)M::LowestCamera(mask, *large);
    }
}

void RunStep(M& model, const uint8_t* step)
{
    const int panes = kPanes[step[1] % std::size(kPanes)];
    uint32_t value = 0;
    std::memcpy(&value, step + 2, sizeof value);
    switch ((step[0] & 0x7F) % STEPS)
    {
        case SET_MASK:
            model.SetMask(panes, value);
            break;
        case SET_LARGE:
            if (int32_t* large = model.LargePane(panes, step[0] & 0x80))
                *large = int32_t(value);
            break;
        case VALIDATE:
            M::ValidateLargeScreens(model.Division());
            break;
        case READ_VIEWS:
            ReadViews(model);
            break;
        case LOAD_DISPLAY_OPTIONS:
            model.LoadDisplayOptions();
            break;
        case SEND:
            model.Send();
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t header = data[0];
    CFuzzPageSite site(
        data + 1, size - 1,
        {CFuzzPageSite::Record(ST_cfgScreenDivision), CFuzzPageSite::Record(ST_cfgSetupEtc)},
        kVersions[header & 3], uint32_t(header >> 4) & 3);
    M model(&site);
    model.Load(kModels[(header >> 2) & 3]);
    model.LoadDisplayOptions();
    ReadViews(model);
    const uint8_t* steps = data + 1 + site.GetEnd();
    const size_t count = std::min((size - 1 - site.GetEnd()) / kStepSize, kMaxSteps);
    for (size_t i = 0; i < count; ++i)
        RunStep(model, steps + i * kStepSize);
    model.Send();
    return 0;
}

namespace
{
// A step on the division of kPanes[division].
std::string MakeStep(Step what, uint8_t division, uint32_t value, bool second = false)
{
    return std::string(1, char(what | (second ? 0x80 : 0))) + char(division) +
           FuzzRecordBytes(value);
}
} // namespace

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagSCREENDIVISION division{};
    division.dwDivisionMask[0] = 0xF;
    division.dwDivisionMask[1] = 0x3F;
    division.dwDivisionMask[3] = 0x3FF;
    division.dwDivisionMask[5] = 0xFFFF;
    division.nLarge6 = 1;
    division.nLarge10First = 1;
    division.nLarge10Second = 2;
    division.nLarge13 = 40;
    division.dwOtherMask = 0x5;
    tagSETUPETC etc{};
    etc.byVipDisplay = 1;
    const std::string records = FuzzRecordBytes(division) + FuzzRecordBytes(etc);
    // The 10 division on cameras 3 and 3, a 6-pane large pane beyond the site, views, a send.
    const std::string steps = MakeStep(SET_LARGE, 3, 3) + MakeStep(SET_LARGE, 3, 3, true) +
                              MakeStep(SET_LARGE, 1, 40) + MakeStep(SET_MASK, 4, 0x1FFF) +
                              MakeStep(READ_VIEWS, 0, 0) + MakeStep(VALIDATE, 0, 0) +
                              MakeStep(SEND, 0, 0);
    seeds.Add("vip-16-cameras", std::string(1, char(1 | 2 << 2)) + records + steps);
    seeds.Add("model-1008", std::string(1, char(2 | 1 << 2)) + records + steps);
    seeds.Add("32-cameras-no-options", std::string(1, char(3 | 3 << 2 | 2 << 4)) + records + steps);
    seeds.Add("older-site", std::string(1, char(0)) + records);
}
