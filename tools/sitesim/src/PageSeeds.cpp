/*
 * Turns fixed defaults into the raw bytes of setup records and files by filling zeroed
 * packed-style structures and copying out their memory. FillPageRecord works in place on a buffer
 * its caller has sized, while PageFiles builds each file from nothing, two of them in a form
 * chosen by the version text. The older motion file is cut from the record FillPageRecord makes,
 * so a change to the motion defaults reaches both. CapabilityOptions gathers its values through
 * SetOption first, and MakeBlock then lays them out as one block.
 */
#include "PageSeeds.h"

#include "protocol/SiteCapability.h"
#include "protocol/SiteVersion.h"
#include "setup/ScheduleFiles.h"
#include "setup/SetupRecords.h"
#include "win/TextField.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{
// Versions from which a site keeps a file in its newer form.
const char kWholeSystemFileVersion[] = "4.120 Alpha4";
const char kWholeScheduleVersion[] = "4.130 Alpha13";

// The picture size a camera records at: resolution code 0 of an NTSC site.
constexpr int32_t kRecordWidth = 320;
constexpr int32_t kRecordHeight = 240;
// The capture file's default picture size (as in "Capture.dat") and qualities.
constexpr int32_t kDefaultWidth = 352;
constexpr int32_t kDefaultHeight = 240;
constexpr BYTE kDefaultQuality = 2;
// Middle of the pages' 1..10 sliders, and a dwell or full-screen delay the lists offer.
constexpr BYTE kMiddleSetting = 5;
constexpr int32_t kSeconds = 5;
constexpr int32_t kRecordFrames = 5;
constexpr int32_t kBandwidthNoLimit = 5;
constexpr BYTE kEightChannelAudio = 11;
// Time ranges of the recording record: start hour, start minute, end hour, end minute.
constexpr int kRangeFields = 4;
// Hour 24 with minute 0 closes a range at midnight; an end of hour 23 would leave out the last
// hour.
constexpr BYTE kEndOfDay = 24;
// Picture border of the motion area each camera starts with.
constexpr int32_t kAreaBorder = 4;
constexpr int kSystemChangeDiskValue = 10;

uint32_t CameraMask(int cameras)
{
    // Shifting a 32-bit value by 32 is undefined, so 32 cameras and more take the full mask
    // directly. With 4 cameras the result is (1 << 4) - 1 = 0xF.
    return cameras >= 32 ? 0xFFFFFFFFu : (1u << cameras) - 1;
}

// Views the buffer as a record, without a copy or a size check. The buffer must hold at least
// sizeof(T) bytes, and the reference dies when the vector is resized.
template <class T> T& As(std::vector<unsigned char>& record)
{
    return *reinterpret_cast<T*>(record.data());
}

// Copies the memory of a value as it stands, with the padding and byte order of the host. T must
// therefore be a plain structure without pointers or owning members.
template <class T> std::vector<unsigned char> Bytes(const T& value)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    return std::vector<unsigned char>(p, p + sizeof value);
}

// Counts on a zeroed record: only the end hours are written, so the start hours and all minutes
// stay 0. The camera count must fit the record's arrays, as the loop does not check it.
void FillRecording(tagRECSETUP& rec, int cameras)
{
    for (int cam = 0; cam < cameras; ++cam)
    {
        // The first index of the time ranges is range * 4 + field, the second the camera. Field 2
        // is the end hour, so rows 2, 6 and 10 are set and each range runs from 0:00 to 24:00.
        rec.byContinuous[cam] = 1;
        // Continuous, motion and alarm recording all day.
        for (int range = 0; range < 3; ++range)
            rec.byTimeRange[range * kRangeFields + 2][cam] = kEndOfDay;
        rec.nRecordFrames[cam] = kRecordFrames;
    }
    rec.nFullScreenDelay = kSeconds;
}

void FillMotion(tagMDSETUPEX& md, int cameras)
{
    // Every camera's motion grid (the entry's two words: columns and rows of 8-pixel cells) for
    // the picture size it records at.
    constexpr int32_t kGridStep = 8;
    // Each entry gets its grid, even for cameras the site does not have: 320 / 8 = 40 columns and
    // 240 / 8 = 30 rows.
    for (tagMDAREA& area : md.area)
    {
        area.nValue[0] = kRecordWidth / kGridStep;
        area.nValue[1] = kRecordHeight / kGridStep;
    }
    for (int cam = 0; cam < cameras; ++cam)
    {
        // Only the first rectangle of an existing camera is set, as left, top, right and bottom:
        // 4, 4, 316, 236. The others stay zero.
        int32_t* rect = md.area[cam].rect[0];
        rect[0] = rect[1] = kAreaBorder;
        rect[2] = kRecordWidth - kAreaBorder;
        rect[3] = kRecordHeight - kAreaBorder;
        md.bySensitivity[cam] = kMiddleSetting;
    }
}

void FillCameraRecording(tagCAMRECSETUP& rec)
{
    // Sizes and qualities are filled for all 32 entries whatever the camera count, so this record
    // has no entries of size zero.
    for (int cam = 0; cam < 32; ++cam)
    {
        rec.nWidth[cam] = kRecordWidth;
        rec.nHeight[cam] = kRecordHeight;
        rec.byRecordQuality[cam] = rec.byTransferQuality[cam] = kDefaultQuality;
    }
}

std::vector<unsigned char> SystemSetupFile(const std::string& version)
{
    // Header and body sit in one zeroed structure so that the newer form can be copied out in one
    // piece. A field added between them would shift the body in the file.
    struct
    {
        tagSYSFILEHEADER header;
        tagSYSTEMSETUP body;
    } system{};
    std::memcpy(system.header.szHeader, kSystemSetupHeaderText, sizeof kSystemSetupHeaderText);
    system.header.nSize = kSystemSetupHeaderSize;
    system.body.nChangeDiskValue = kSystemChangeDiskValue;
    if (IsVersionAtLeast(version.c_str(), kWholeSystemFileVersion))
        return Bytes(system);
    // An older site keeps the first bytes of the body alone.
    const auto* body = reinterpret_cast<const unsigned char*>(&system.body);
    // The older form has no header at all: the bytes start at the body and stop after
    // kOldSystemSetupBytes.
    return std::vector<unsigned char>(body, body + kOldSystemSetupBytes);
}

// Every camera records all the time on normal days and Saturdays, on motion on holidays.
std::vector<unsigned char> ScheduleFile(const std::string& version)
{
    tagSCHEDULE_FILEHEADER header{};
    std::memcpy(header.szMagic, SCHEDULE_FILE_MAGIC, sizeof header.szMagic);
    header.nVersion = SCHEDULE_FILE_VERSION;
    // The version decides the number of cameras in the file. The loop below takes its limit from
    // this field, so the header and the records behind it agree.
    header.nCameras = IsVersionAtLeast(version.c_str(), kWholeScheduleVersion)
                          ? SCHEDULE_CAMERAS
                          : SCHEDULE_CAMERAS_16;
    header.nRecordSize = sizeof(tagCAMERA_SCHEDULE);
    tagCAMERA_SCHEDULE camera{};
    for (int hour = 0; hour < SCHEDULE_HOURS; ++hour)
    {
        // The first index is the kind of day: 0 and 1 record continuously, 2 on motion. Each hour
        // also gets its split value for every kind of day.
        camera.dwFlags[0][hour] = camera.dwFlags[1][hour] = SCHEDULE_CONTINUOUS;
        camera.dwFlags[2][hour] = SCHEDULE_MOTION;
        for (auto& split : camera.bySplit)
            split[hour] = SCHEDULE_WHOLE_HOUR;
    }
    std::vector<unsigned char> file = Bytes(header);
    // The cameras share one schedule, so a single record is turned into bytes once and appended
    // for each of them.
    const std::vector<unsigned char> one = Bytes(camera);
    for (int cam = 0; cam < header.nCameras; ++cam)
        file.insert(file.end(), one.begin(), one.end());
    return file;
}

// New Year's Day and Christmas, every year.
std::vector<unsigned char> HolidayFile()
{
    constexpr int kEveryYear = 1;
    tagHOLIDAY_FILEHEADER header{};
    std::memcpy(header.szMagic, HOLIDAY_FILE_MAGIC, sizeof header.szMagic);
    header.nVersion = HOLIDAY_FILE_VERSION;
    const tagHOLIDAY days[] = {{2026, 1, 1, {}}, {2026, 12, 25, {}}};
    // The header counts holidays by kind, and only the every-year count is set, here to 2. The
    // count comes from the array, so a day added there is counted and written without another
    // change.
    header.nCount[kEveryYear] = sizeof days / sizeof days[0];
    std::vector<unsigned char> file = Bytes(header);
    for (const tagHOLIDAY& day : days)
    {
        const std::vector<unsigned char> one = Bytes(day);
        file.insert(file.end(), one.begin(), one.end());
    }
    return file;
}

// Sample phone numbers and addresses, set through SetTextField with the size of each field;
// whatever is not set stays zero.
std::vector<unsigned char> EmergencyFile()
{
    tagBACKTEL backTel{};
    win::SetTextField(backTel.szPhone1, sizeof backTel.szPhone1, "0212345678");
    win::SetTextField(backTel.szPhone2, sizeof backTel.szPhone2, "0298765432");
    win::SetTextField(backTel.szAddress1, sizeof backTel.szAddress1, "192.168.0.10");
    win::SetTextField(backTel.szAddress2, sizeof backTel.szAddress2, "192.168.0.11");
    return Bytes(backTel);
}

// The older motion file: the first 16 cameras of the motion record.
std::vector<unsigned char> MotionFile(int cameras)
{
    // The buffer must be zeroed and of full record size before FillPageRecord, which neither
    // resizes nor clears it.
    std::vector<unsigned char> record(sizeof(tagMDSETUPEX), 0);
    FillPageRecord(ST_cfgMotionDetection, cameras, record);
    const tagMDSETUPEX& md = As<tagMDSETUPEX>(record);
    tagMDSETUP16 older{};
    // Each copy is as long as the older field, so the cameras behind the 16th drop out. This holds
    // only while both structures lay out a camera's entry alike.
    std::memcpy(older.area, md.area, sizeof older.area);
    std::memcpy(older.bySensitivity, md.bySensitivity, sizeof older.bySensitivity);
    std::memcpy(older.byUpdate, md.byUpdate, sizeof older.byUpdate);
    return Bytes(older);
}

// Reads a whole text as a 32-bit number. Base 0 takes the prefix into account: "16", "0x10" and
// "020" all give 16. The value is left alone on failure.
bool ParseNumber(const std::string& text, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    // strtoul accepts a minus sign and wraps the number, so the sign is refused here. The upper
    // limit matters where unsigned long has 64 bits, and errno, cleared before the call, reports a
    // number too large even for that.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || v > 0xFFFFFFFFul)
        return false;
    value = uint32_t(v);
    return true;
}
} // namespace

bool CapabilityOptions::IsOption(const std::string& option)
{
    return option == "--capability-boards" || option == "--capability-decoders" ||
           option == "--capability-video-out";
}

// Returns false with a text in error for a bad value, but with error untouched for an option that
// is not one of these, so callers ask IsOption first. The given flag turns true only once a value
// was accepted.
bool CapabilityOptions::SetOption(const std::string& option, const std::string& value,
                                  std::string& error)
{
    if (option == "--capability-boards")
    {
        // A repeated option replaces the earlier list instead of adding to it.
        boardTypes.clear();
        std::istringstream in(value);
        // "1,0x2" gives two boards and an empty value gives none. An empty code between two commas
        // fails in ParseNumber, so "1,,2" is refused.
        for (std::string code; std::getline(in, code, ',');)
        {
            uint32_t type = 0;
            if (!ParseNumber(code, type))
                return error = "--capability-boards takes type codes separated by commas", false;
            boardTypes.push_back(type);
        }
        if (boardTypes.size() > size_t(SITE_CAPABILITY_MAX_BOARDS))
            return error = "--capability-boards takes at most " +
                           std::to_string(SITE_CAPABILITY_MAX_BOARDS) + " boards",
                   false;
    }
    else if (option == "--capability-decoders")
    {
        uint32_t count = 0;
        // The count is kept in a signed 32-bit field, so anything above 0x7fffffff would turn
        // negative.
        if (!ParseNumber(value, count) || count > 0x7fffffffu)
            return error = "--capability-decoders takes a count", false;
        decoders = int32_t(count);
    }
    else if (option == "--capability-video-out")
    {
        if (!ParseNumber(value, videoOut))
            return error = "--capability-video-out takes a 32-bit number", false;
    }
    else
        return false;
    given = true;
    return true;
}

// The loop over the boards has no limit of its own and relies on the one SetOption enforces. Code
// that fills boardTypes directly must keep to SITE_CAPABILITY_MAX_BOARDS too.
std::vector<unsigned char> CapabilityOptions::MakeBlock() const
{
    tagSITECAPABILITY block{};
    block.nBoardCount = int32_t(boardTypes.size());
    block.nDecoderCount = decoders;
    for (size_t board = 0; board < boardTypes.size(); ++board)
        block.dwBoardType[board] = boardTypes[board];
    block.dwVideoOut = videoOut;
    return Bytes(block);
}

// The record must already be as large as the structure of its type, since the cases write into it
// without a check. A type without a case leaves the record as it came.
void FillPageRecord(int type, int cameras, std::vector<unsigned char>& record)
{
    switch (type)
    {
        case ST_cfgScreenDivision:
            As<tagSCREENDIVISION>(record).nRotationTime = kSeconds;
            break;
        case ST_cfgRecording:
            FillRecording(As<tagRECSETUP>(record), cameras);
            break;
        case ST_cfgAlarmRecording:
            // This record is used as one byte per camera from the start of the buffer, so it needs
            // at least as many bytes as there are cameras.
            for (int cam = 0; cam < cameras; ++cam)
                record[size_t(cam)] = 1;
            break;
        case ST_cfgMotionDetection:
            FillMotion(As<tagMDSETUPEX>(record), cameras);
            break;
        case ST_cfgCameraRecording:
            FillCameraRecording(As<tagCAMRECSETUP>(record));
            break;
        case ST_cfgPreAlarm:
            record[0] = 1; // camera 1 keeps what came before an alarm
            break;
        case ST_cfgWatermark:
            As<tagWATERMARK>(record).nUse = 1;
            break;
        case ST_cfgStreamRate:
            As<tagSTREAMRATE>(record).nBandwidth = kBandwidthNoLimit;
            break;
        case ST_cfgRecordingSpeed:
            record[0] = kMiddleSetting;
            break;
        case ST_cfgExtMonitor:
            // Bit 0 stands for the first camera: a site of 16 cameras gets 0xFFFF.
            As<tagEXTMONITOR>(record).dwCameraMask = CameraMask(cameras);
            As<tagEXTMONITOR>(record).nDwell = kSeconds;
            break;
        case ST_cfgAudio:
        {
            auto& audio = As<tagAUDIOSETUP>(record);
            audio.byCardKind = kEightChannelAudio;
            audio.byAudioSave = 1;
            audio.dwSaveMask = 0x3; // cameras 1 and 2 recorded, camera 1 live
            audio.dwLiveMask = 0x1;
            break;
        }
        case ST_cfgRecordingDefault:
        {
            auto& rec = As<tagRECDEFAULT>(record);
            rec.nWidth = kDefaultWidth;
            rec.nHeight = kDefaultHeight;
            rec.byRecordQuality = rec.byTransferQuality = kDefaultQuality;
            break;
        }
        case ST_cfgMotionControl:
        {
            auto& control = As<tagMOTIONCTRL>(record);
            for (int cam = 0; cam < 32; ++cam)
            {
                control.nOutput[cam] = 1;
                control.nSeconds[cam] = kSeconds;
            }
            break;
        }
    }
}

// The version shapes only the system and schedule files, the camera count only the motion file.
std::vector<SiteFileSeed> PageFiles(const std::string& version, int cameras)
{
    // Level 2 may do everything but the system setup and the disk allocation; level 3 may
    // search and leave.
    const unsigned char level2[14] = {1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0};
    // The user files are numbered one below their level: PSUser1.Dat holds level 2 and PSUser2.Dat
    // level 3, one byte per right.
    const unsigned char level3[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    return {
        {"sSystem.dat", SystemSetupFile(version)},
        {"schedule.dat", ScheduleFile(version)},
        {"holiday.dat", HolidayFile()},
        {"CBackTel.Dat", EmergencyFile()},
        {"MDSetup.dat", MotionFile(cameras)},
        {"PSUser1.Dat", std::vector<unsigned char>(level2, level2 + sizeof level2)},
        {"PSUser2.Dat", std::vector<unsigned char>(level3, level3 + sizeof level3)},
    };
}
