// The site's recording schedule "schedule.dat" and holiday list "holiday.dat", as station and
// site exchange them. Little-endian, packed; each file is a header and whole records only.
#pragma once

#include "win/WinTypes.h"

// Kinds of day a schedule tells apart, and its hours.
constexpr int SCHEDULE_DAY_KINDS = 3; // 0 normal day, 1 Saturday, 2 holiday
constexpr int SCHEDULE_HOURS = 24;
// Cameras of the two forms: sites before "4.130 Alpha13" keep the 16-channel form.
constexpr int SCHEDULE_CAMERAS = 32;
constexpr int SCHEDULE_CAMERAS_16 = 16;

// Record flags of one hour of one kind of day.
constexpr DWORD SCHEDULE_CONTINUOUS = 0x0001;
constexpr DWORD SCHEDULE_MOTION = 0x0002;
constexpr DWORD SCHEDULE_SENSOR = 0x0004;
constexpr DWORD SCHEDULE_PRE_ALARM = 0x1000;
// Split minute of an hour that is not divided.
constexpr BYTE SCHEDULE_WHOLE_HOUR = 60;

constexpr char SCHEDULE_FILE_MAGIC[4] = {'Q', 'R', 'S', 'C'};
constexpr int32_t SCHEDULE_FILE_VERSION = 1;

#pragma pack(push, 1)

// "schedule.dat": this header, then nCameras tagCAMERA_SCHEDULE (camera 1 first).
struct tagSCHEDULE_FILEHEADER
{
    char szMagic[4];     // SCHEDULE_FILE_MAGIC
    int32_t nVersion;    // SCHEDULE_FILE_VERSION
    int32_t nCameras;    // SCHEDULE_CAMERAS or SCHEDULE_CAMERAS_16
    int32_t nRecordSize; // sizeof(tagCAMERA_SCHEDULE)
};
static_assert(sizeof(tagSCHEDULE_FILEHEADER) == 16);

struct tagCAMERA_SCHEDULE
{
    DWORD dwFlags[SCHEDULE_DAY_KINDS][SCHEDULE_HOURS]; // SCHEDULE_... flags, 0 no recording
    BYTE bySplit[SCHEDULE_DAY_KINDS][SCHEDULE_HOURS];  // split minute, 0..SCHEDULE_WHOLE_HOUR
    int32_t nDisplayMode;                              // 0 simple, 1 advanced
};
static_assert(sizeof(tagCAMERA_SCHEDULE) == 364);

// One holiday.
struct tagHOLIDAY
{
    WORD wYear;
    BYTE byMonth; // 1..12
    BYTE byDay;   // 1..31
    BYTE byReserved[4];
};
static_assert(sizeof(tagHOLIDAY) == 8);

// Kinds of holiday by how it repeats; each kind is a list of its own.
constexpr int HOLIDAY_KINDS = 4; // 0 once, 1 every year, 2 every month, 3 every week
constexpr int HOLIDAY_MOST_PER_KIND = 366;

constexpr char HOLIDAY_FILE_MAGIC[4] = {'Q', 'H', 'O', 'L'};
constexpr int32_t HOLIDAY_FILE_VERSION = 1;

// "holiday.dat": this header, then the holidays of kind 0, those of kind 1, ... in list order.
struct tagHOLIDAY_FILEHEADER
{
    char szMagic[4];               // HOLIDAY_FILE_MAGIC
    int32_t nVersion;              // HOLIDAY_FILE_VERSION
    int32_t nCount[HOLIDAY_KINDS]; // 0..HOLIDAY_MOST_PER_KIND each
};
static_assert(sizeof(tagHOLIDAY_FILEHEADER) == 24);

#pragma pack(pop)
