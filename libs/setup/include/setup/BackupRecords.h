// Backup planning records of a site: one backup medium, one backup schedule with its media, the
// site's disks and the headers of the files that carry them ("BackupSchedule.dat",
// "backupdisklist.dat" and the station's media list). Packed, little-endian, fixed sizes; the
// file layouts are described in docs/formats.md.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One backup medium: a disk of the site itself (type 1) or a drive of a computer on the network
// (type 2). Type 0 marks an unused slot.
struct tagBACKUP_MEDIA
{
    char szName[64];     // display name; empty for media the station makes
    char szDrive[64];    // "D:"
    int32_t nType;       // MEDIA_LOCAL, MEDIA_NETWORK, 0 unused
    char szAddress[64];  // address or domain name of the network computer
    int32_t nNumber;     // shown after the address in the media list
    char szPassword[64]; // the network drive's password (at most 8 characters); the site needs
                         // it as typed, so files holding media are kept private to the user
};
static_assert(sizeof(tagBACKUP_MEDIA) == 264);
static_assert(offsetof(tagBACKUP_MEDIA, szDrive) == 64);
static_assert(offsetof(tagBACKUP_MEDIA, nType) == 128);
static_assert(offsetof(tagBACKUP_MEDIA, szAddress) == 132);
static_assert(offsetof(tagBACKUP_MEDIA, nNumber) == 196);
static_assert(offsetof(tagBACKUP_MEDIA, szPassword) == 200);

enum : int32_t
{
    MEDIA_UNUSED = 0,
    MEDIA_LOCAL = 1,
    MEDIA_NETWORK = 2,
};

constexpr int BACKUP_MEDIA_SLOTS = 8;

// One backup schedule: the period to back up, when the site starts it, how it repeats and the
// media in backup order. Times are the two halves of a CQTime (day number, centisecond). An
// immediate backup request sends the same record: its client bytes at 300 lie in the first
// slot's password and its AVI options at 2012 in the last slot, which such a request leaves
// unused.
struct BACKUP_SCHEDULE3
{
    int32_t nId;        // the schedule's handle in its file
    char szTitle[64];   // at most 63 bytes of UTF-8
    int32_t nStartDay;  // 68
    int32_t nStartCSec; // 72
    int32_t nEndDay;    // 76
    int32_t nEndCSec;   // 80
    int32_t nRotation;  // 84: ROTATE_NONE...
    int32_t nBackupDay; // 88: when the site starts the backup
    int32_t nBackupCSec;
    int16_t wPriority; // 96: 1 last, 0 first
    BYTE reserved98[2];
    tagBACKUP_MEDIA media[BACKUP_MEDIA_SLOTS]; // 100; used slots contiguous from slot 0
    BYTE byOverwrite;                          // 2212
    BYTE byCaptionFormat;                      // 2213
    BYTE reserved2214[6];
    GUID siteSUID;         // 2220: the site the schedule belongs to
    int32_t nSourceKind;   // 2236: 1001 for a site's own schedule
    int32_t nZoneValue[2]; // 2240
    char szDataPath[276];  // 2248
    char szAviPath[260];   // 2524: the extended part; sites before it take the first 2524 bytes
};
static_assert(sizeof(BACKUP_SCHEDULE3) == 2784);
static_assert(offsetof(BACKUP_SCHEDULE3, szTitle) == 4);
static_assert(offsetof(BACKUP_SCHEDULE3, nStartDay) == 68);
static_assert(offsetof(BACKUP_SCHEDULE3, nEndDay) == 76);
static_assert(offsetof(BACKUP_SCHEDULE3, nRotation) == 84);
static_assert(offsetof(BACKUP_SCHEDULE3, nBackupDay) == 88);
static_assert(offsetof(BACKUP_SCHEDULE3, wPriority) == 96);
static_assert(offsetof(BACKUP_SCHEDULE3, media) == 100);
static_assert(offsetof(BACKUP_SCHEDULE3, byOverwrite) == 2212);
static_assert(offsetof(BACKUP_SCHEDULE3, byCaptionFormat) == 2213);
static_assert(offsetof(BACKUP_SCHEDULE3, siteSUID) == 2220);
static_assert(offsetof(BACKUP_SCHEDULE3, nSourceKind) == 2236);
static_assert(offsetof(BACKUP_SCHEDULE3, nZoneValue) == 2240);
static_assert(offsetof(BACKUP_SCHEDULE3, szDataPath) == 2248);
static_assert(offsetof(BACKUP_SCHEDULE3, szAviPath) == 2524);

// The first bytes of a schedule that sites before the extended form know.
constexpr size_t BACKUP_SCHEDULE_OLDER_SIZE = offsetof(BACKUP_SCHEDULE3, szAviPath);

enum : int32_t
{
    ROTATE_NONE = 0,
    ROTATE_YEAR = 1,
    ROTATE_MONTH = 2,
    ROTATE_WEEK = 3,
};

// The source kind of a schedule the station plans for a site.
constexpr int32_t BACKUP_SOURCE_SITE = 1001;

// Where an immediate backup request keeps its extra bytes inside the schedule (see above).
constexpr size_t BACKUP_CLIENT_INFO_OFFSET = 300;
constexpr size_t BACKUP_CLIENT_INFO_SIZE = 8;
constexpr size_t BACKUP_AVI_OPTION_OFFSET = 2012;

// AVI options of an immediate backup, at BACKUP_AVI_OPTION_OFFSET of the schedule. The whole
// block goes to the site with the schedule, so it holds no address: the compressor's state stays
// with the station (CQThreadBackup::StartBackup takes it) and its word here is always 0.
struct tagBACKUP_AVIOPTION
{
    int32_t nEnable;        // 1
    uint32_t dwCameraMask;  // 4: bit n-1 for camera n
    uint32_t fccType;       // 8: "vids" when a compressor was chosen, else 0
    uint32_t fccHandler;    // 12: the compressor, else 0
    uint32_t dwStateRef;    // 16: always 0 (see above)
    int32_t nStateSize;     // 20: bytes of the compressor's state, else 0
    int32_t bKorean;        // 24: 1 when the language is Korean
    char szDescription[32]; // 28: the compressor's description, NUL-terminated
    int32_t nDivision;      // 60: minutes of recording per AVI file
};
static_assert(sizeof(tagBACKUP_AVIOPTION) == 64);
static_assert(offsetof(tagBACKUP_AVIOPTION, dwCameraMask) == 4);
static_assert(offsetof(tagBACKUP_AVIOPTION, fccType) == 8);
static_assert(offsetof(tagBACKUP_AVIOPTION, fccHandler) == 12);
static_assert(offsetof(tagBACKUP_AVIOPTION, dwStateRef) == 16);
static_assert(offsetof(tagBACKUP_AVIOPTION, nStateSize) == 20);
static_assert(offsetof(tagBACKUP_AVIOPTION, bKorean) == 24);
static_assert(offsetof(tagBACKUP_AVIOPTION, szDescription) == 28);
static_assert(offsetof(tagBACKUP_AVIOPTION, nDivision) == 60);
// The block lies in the last medium slot, which an immediate request leaves unused.
static_assert(BACKUP_AVI_OPTION_OFFSET + sizeof(tagBACKUP_AVIOPTION) <=
              offsetof(BACKUP_SCHEDULE3, byOverwrite));
static_assert(BACKUP_AVI_OPTION_OFFSET >= offsetof(BACKUP_SCHEDULE3, media) +
                                              (BACKUP_MEDIA_SLOTS - 1) * sizeof(tagBACKUP_MEDIA));

// The stream type of a chosen compressor ("vids").
constexpr uint32_t BACKUP_AVI_STREAM_VIDEO = 0x73646976;

// Copies the AVI options out of a schedule and into it; the write clears the state word.
tagBACKUP_AVIOPTION GetBackupAviOption(const BACKUP_SCHEDULE3& schedule);
void SetBackupAviOption(BACKUP_SCHEDULE3& schedule, const tagBACKUP_AVIOPTION& option);

// What the station's own backup thread burns into AVI pictures: the caption's place and pattern
// and the camera names. Zero-filled, then set.
struct tagBACKUP_DATA_EX
{
    int32_t nVersion;          // 1
    int16_t nCaptionX;         // 4: offset of the caption from its place (0)
    int16_t nCaptionY;         // 6
    int32_t nCaptionPlace;     // 8: 2..10, left/centre/right by top/middle/bottom
    char szCaptionPattern[32]; // 12: "[<NO>] [<NC>] [<DT>] [<TM>]"...; empty for no caption
    char szCameraName[32][32]; // 44: cameras 1..32, each NUL-terminated
    BYTE reserved1068[216];
};
static_assert(sizeof(tagBACKUP_DATA_EX) == 1284);
static_assert(offsetof(tagBACKUP_DATA_EX, nCaptionX) == 4);
static_assert(offsetof(tagBACKUP_DATA_EX, nCaptionY) == 6);
static_assert(offsetof(tagBACKUP_DATA_EX, nCaptionPlace) == 8);
static_assert(offsetof(tagBACKUP_DATA_EX, szCaptionPattern) == 12);
static_assert(offsetof(tagBACKUP_DATA_EX, szCameraName) == 44);
static_assert(offsetof(tagBACKUP_DATA_EX, reserved1068) == 1068);

// The caption places of tagBACKUP_DATA_EX::nCaptionPlace.
enum : int32_t
{
    CAPTION_LEFT_TOP = 2,
    CAPTION_LEFT_MIDDLE = 3,
    CAPTION_LEFT_BOTTOM = 4,
    CAPTION_CENTRE_TOP = 5,
    CAPTION_CENTRE_MIDDLE = 6,
    CAPTION_CENTRE_BOTTOM = 7,
    CAPTION_RIGHT_TOP = 8,
    CAPTION_RIGHT_MIDDLE = 9,
    CAPTION_RIGHT_BOTTOM = 10,
};

// Where an AVI backup writes: the file name and folder the operator chose.
struct tagAVIMEDIA
{
    BYTE bChosen;         // 1 once a default was made
    char cDrive;          // the folder's drive letter
    char szFileName[260]; // 2
    char szFolder[260];   // 262
};
static_assert(sizeof(tagAVIMEDIA) == 522);
static_assert(offsetof(tagAVIMEDIA, szFileName) == 2);
static_assert(offsetof(tagAVIMEDIA, szFolder) == 262);

// Head of "BackupSchedule.dat": the format version is the second word.
struct tagBACKUP_SCHEDULE_HEADER
{
    char szMagic[4];     // "QBSC"
    uint32_t dwVersion;  // BACKUP_SCHEDULE_VERSION or BACKUP_SCHEDULE_VERSION_OLDER
    int32_t nCount;      // schedules that follow
    int32_t nRecordSize; // 2784, or 2524 in the older form
};
static_assert(sizeof(tagBACKUP_SCHEDULE_HEADER) == 16);

constexpr uint32_t BACKUP_SCHEDULE_VERSION = 0x20000;
constexpr uint32_t BACKUP_SCHEDULE_VERSION_OLDER = 0x10000;

// One disk of the site in "backupdisklist.dat".
struct tagBACKUP_DISK
{
    int32_t nType;   // 1 fixed disk, 2 removable disk, 4 and 5 optical, 6 network; others unknown
    char szName[64]; // begins with the drive letter in lower case: "d: Data (120 GB)"
};
static_assert(sizeof(tagBACKUP_DISK) == 68);

// Head of "backupdisklist.dat" and of the media list file.
struct tagBACKUP_LIST_HEADER
{
    char szMagic[4];  // "QBDL" disks, "QBMD" media
    int32_t nVersion; // 1
    int32_t nCount;   // entries that follow
};
static_assert(sizeof(tagBACKUP_LIST_HEADER) == 12);

#pragma pack(pop)
