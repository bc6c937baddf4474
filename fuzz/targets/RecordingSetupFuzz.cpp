// What a site hands the recording page: its capability block (capture boards and decoders), the
// recording setup record (type 11), the recording defaults (type 41) and the per-camera recording
// record (type 17); loaded, its frame coordinators made and asked, resolutions and qualities
// chosen, the lists' views read and the records sent, in an order the input gives.
#include "FuzzSeeds.h"
#include "SetupPageSite.h"
#include "protocol/SiteCapability.h"
#include "protocol/SiteCommands.h"
#include "remotesetup/RecordingSetupModel.h"
#include "setup/SetupRecords.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{
using M = CRecordingSetupModel;

// An input: a header byte (bits 0-1 the site's version, 2-3 its camera count, bit 4 the site
// answers the capability request, bits 5-7 refuse records 11, 41, 17), the mask of present
// cameras (4 bytes), the capability block, the three records, then steps of three bytes each.
constexpr size_t kMaskSize = 4;
constexpr size_t kRecordsAt = 1 + kMaskSize + sizeof(tagSITECAPABILITY);
const char* const kVersions[] = {"4.110 Alpha12", "4.120 Patch1 Alpha3", "4.130 Patch4 Alpha1",
                                 "5.010"};
const int kCameraCounts[] = {4, 8, 16, 32};
// Steps of one input; a longer script is the same script.
constexpr size_t kMaxSteps = 256;
constexpr size_t kStepSize = 3;

enum Step
{
    SET_RESOLUTION,
    COORDINATE,
    STORE_GRANTED,
    RECONFIGURE,
    SET_QUALITY,
    SET_EMERGENCY,
    SEND,
    READ_VIEWS,
    CREATE,
    COORDINATE_STORED,
    STEPS
};

// A camera number from a byte, now and then one out of range.
int CameraOf(uint8_t value)
{
    return int(value % (M::MAX_CAMERAS + 2)) - 1;
}

void ReadViews(M& model)
{
    (void)model.IsKnownBoard();
    (void)model.GetFrameLimit();
    for (int camera = -1; camera <= M::MAX_CAMERAS; ++camera)
    {
        (void)model.IsPresent(camera);
        const int index = model.GetResolutionIndex(camera);
        const int code = model.ResolutionIndexToCode(index);
        (void)model.ResolutionCodeToIndex(code);
        (void)model.ResolutionText(code);
        int frames = 0;
        (void)model.GetGrantedFrames(camera, &frames);
        (void)model.GetShownFrames(camera);
    }
    for (int code = -1; code <= M::CODE_LARGE + 1; ++code)
    {
        (void)model.CountCamerasAtResolution(code);
        (void)model.NeedsFrameRateWarning(code);
    }
}

void RunStep(M& model, const uint8_t* step)
{
    const int camera = CameraOf(step[1]);
    switch (step[0] % STEPS)
    {
        case SET_RESOLUTION:
            model.SetResolutionIndex(camera, int(step[2] % 4) - 1);
            break;
        case COORDINATE:
            model.CoordinateCamera(camera, int8_t(step[2]));
            break;
        case STORE_GRANTED:
            model.StoreGrantedFrames();
            break;
        case RECONFIGURE: // a resolution change, accepted with the frame-rate warning or not
            model.ConfigureCoordinators();
            if (step[2] & 1)
                model.BalanceCoordinators();
            model.StoreGrantedFrames();
            break;
        case SET_QUALITY:
            if (camera >= 0 && camera < M::MAX_CAMERAS)
                (step[2] & 1 ? model.Cameras().byRecordQuality
                             : model.Cameras().byTransferQuality)[camera] = BYTE(step[2] >> 1);
            break;
        case SET_EMERGENCY:
            if (camera >= 0 && camera < M::MAX_CAMERAS)
                model.Cameras().nEmergencyFrames[camera] = int8_t(step[2]);
            break;
        case SEND:
            model.Send();
            break;
        case READ_VIEWS:
            ReadViews(model);
            break;
        case CREATE:
            model.CreateCoordinators();
            break;
        case COORDINATE_STORED:
            model.CoordinateStoredFrames();
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t header = data[0];
    DWORD present = 0;
    std::memcpy(&present, data + 1, std::min(size - 1, kMaskSize));
    auto capability = std::make_unique<BYTE[]>(sizeof(tagSITECAPABILITY));
    if (size > 1 + kMaskSize)
        std::memcpy(capability.get(), data + 1 + kMaskSize,
                    std::min(size - 1 - kMaskSize, sizeof(tagSITECAPABILITY)));
    // The block as the session keeps it from the site's reply (the session takes the body).
    CServiceManager session;
    session.DispatchReceived({SITE_CMD_CAPABILITY_DATA, 0, int32_t(sizeof(tagSITECAPABILITY))},
                             capability.release(), int(sizeof(tagSITECAPABILITY)));
    const size_t at = std::min(size, kRecordsAt);
    CFuzzPageSite site(data + at, size - at,
                       {CFuzzPageSite::Record(ST_cfgRecording),
                        CFuzzPageSite::Record(ST_cfgRecordingDefault),
                        CFuzzPageSite::Record(ST_cfgCameraRecording)},
                       kVersions[header & 3], uint32_t(header >> 5));
    site.SetSession(&session, (header >> 4) & 1);
    {
        M model(&site, kCameraCounts[(header >> 2) & 3], present);
        model.Load();
        // As the page's activation does.
        model.CreateCoordinators();
        model.ConfigureCoordinators();
        model.CoordinateStoredFrames();
        ReadViews(model);
        const uint8_t* steps = data + at + site.GetEnd();
        const size_t count = std::min((size - at - site.GetEnd()) / kStepSize, kMaxSteps);
        for (size_t i = 0; i < count; ++i)
            RunStep(model, steps + i * kStepSize);
        model.Send();
    }
    session.DropPayload();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagRECSETUP recording{};
    tagRECDEFAULT defaults{};
    defaults.nWidth = 352;
    defaults.nHeight = 240;
    defaults.byRecordQuality = defaults.byTransferQuality = 2;
    tagCAMRECSETUP cameras{};
    for (int camera = 0; camera < M::MAX_CAMERAS; ++camera)
    {
        recording.nRecordFrames[camera] = 5;
        cameras.nWidth[camera] = 320;
        cameras.nHeight[camera] = 240;
        cameras.byRecordQuality[camera] = cameras.byTransferQuality[camera] = 2;
        cameras.nEmergencyFrames[camera] = 1;
    }
    cameras.nWidth[1] = 640;
    cameras.byResolution[1] = M::CODE_LARGE;
    const std::string records =
        FuzzRecordBytes(recording) + FuzzRecordBytes(defaults) + FuzzRecordBytes(cameras);
    // Steps: choose large for camera 3, ask 30 frames for camera 1, rebalance, a quality, send.
    const std::string steps = std::string("\x00\x03\x03", 3) + std::string("\x01\x01\x1e", 3) +
                              std::string("\x03\x01\x01", 3) + std::string("\x04\x02\x05", 3) +
                              std::string("\x07\x00\x00", 3) + std::string("\x06\x00\x00", 3);
    struct Boards
    {
        const char* name;
        int cameras; // index into the counts
        int count;   // boards
        uint32_t types[2];
        int decoders;
    };
    const Boards boards[] = {
        {"quad-two-boards", 2, 2, {2, 2}, 8},
        {"octal-two-boards", 2, 2, {3, 3}, 16},
        {"mixed-boards", 2, 2, {SITE_BOARD_QVC3300, SITE_BOARD_QVC6612A}, 4},
        {"6612-32-cameras", 3, 2, {SITE_BOARD_QVC6612A, SITE_BOARD_QVC6612A}, 8},
        {"one-decoder", 0, 1, {1, 0}, 1},
        {"no-decoders", 2, 1, {2, 0}, 0},
    };
    for (const Boards& b : boards)
    {
        tagSITECAPABILITY block{};
        block.nBoardCount = b.count;
        block.nDecoderCount = b.decoders;
        for (int board = 0; board < b.count; ++board)
            block.dwBoardType[board] = b.types[board];
        const uint8_t header = uint8_t(2 | b.cameras << 2 | 1 << 4);
        const DWORD present = 0xFFFFFFFFu;
        seeds.Add(b.name, std::string(1, char(header)) + FuzzRecordBytes(present) +
                              FuzzRecordBytes(block) + records + steps);
    }
    // An older site without the per-camera record, and a site whose record 17 did not load.
    tagSITECAPABILITY quad{};
    quad.nBoardCount = 1;
    quad.nDecoderCount = 4;
    quad.dwBoardType[0] = 2;
    const DWORD four = 0xF;
    seeds.Add("older-site", std::string(1, char(0 | 2 << 2)) + FuzzRecordBytes(four) +
                                FuzzRecordBytes(quad) + records + steps);
    seeds.Add("refused-17", std::string(1, char(1 | 1 << 4 | 4 << 5)) + FuzzRecordBytes(four) +
                                FuzzRecordBytes(quad) + records + steps);
}
