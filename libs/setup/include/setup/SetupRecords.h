// Setup records of a site, as they travel on the wire and lie in the site's files: packed,
// little-endian, fixed sizes. Fields nobody here interprets are kept as reserved bytes so a
// record read from a site goes back to it unchanged.
#pragma once

#include "win/WinTypes.h"

// Setup types: the number that selects one record of a site. 32-camera records with a
// 16-camera form for older sites are listed beside that form.
enum SetupTypeId : int32_t
{
    ST_cfgHardware = 2,
    ST_cfgSiteDesc = 4,
    ST_cfgControlOutput = 6,
    ST_cfgScreenDivision = 8,
    ST_cfgModem = 9,
    ST_cfgRecording = 11,
    ST_cfgAlarmRecording = 13,
    ST_cfgMotionDetection16 = 14,
    ST_cfgMotionDetection = 15,
    ST_cfgCameraRecording16 = 16,
    ST_cfgCameraRecording = 17,
    ST_cfgPreAlarm = 19,
    ST_cfgWatermark = 20,
    ST_cfgStreamRate = 23,
    ST_cfgRecordingSpeed = 24,
    ST_cfgExtMonitor = 25,
    ST_cfgCameraSchedule16Hourly = 26,
    ST_cfgCameraSchedule16 = 27,
    ST_cfgCameraSchedule = 28,
    ST_cfgAudio = 31,
    ST_cfgCamPtzModel = 33,
    ST_cfgSetupEtc = 35,
    ST_cfgSecureChannel = 38,
    ST_cfgRecordingDefault = 41,
    ST_cfgMotionControl16 = 42,
    ST_cfgMotionControl = 43,
    ST_cfgTimeSync = 44,
    ST_cfgLogOption = 45,
    ST_cfgNetwork = 46,
    ST_cfgSensorPreset = 47,
};

#pragma pack(push, 1)

// Type 2. Camera n uses index n - 1, sensor n index n - 1.
struct tagHWSETUP
{
    BYTE byCamera[32]; // low nibble: camera on; high nibble: pan/tilt head fitted
    char szCameraName[32][14];
    char szCameraSensor[32][31];
    BYTE bySensorUse[16];
    BYTE bySensorType[16]; // 0 normally closed, else normally open
    BYTE bySensorOnHour[16];
    BYTE bySensorOnMinute[16];
    BYTE bySensorOffHour[16];
    BYTE bySensorOffMinute[16];
    BYTE bySensorByte[16];
    SHORT nSensorValue[16];
    BYTE byReserved1[16];
    BYTE byEmergencySensor[40]; // emergency call-out of the modem page
    BYTE byTransferTime;
    char szCameraMotion[32][31];
    BYTE byReserved2[3];
    int32_t nAlarmUse; // 0 use alarm, 1 not, -1 neither
    uint32_t dwEmergencyMotionMask;
    int32_t nEmergencyPreset[32];
};
static_assert(sizeof(tagHWSETUP) == 2804);
static_assert(offsetof(tagHWSETUP, byEmergencySensor) == 1632);
static_assert(offsetof(tagHWSETUP, szCameraMotion) == 1673);
static_assert(offsetof(tagHWSETUP, nAlarmUse) == 2668);
static_assert(offsetof(tagHWSETUP, nEmergencyPreset) == 2676);

// Type 4.
struct tagSITEDESC
{
    char szSiteCode[8];
    char szLocation[41];
    char szModel[41];
    char szDistributor[21];
    char szSaleDate[21];
    char szNotation[41];
    char szServiceNote[1001];
    BYTE byReserved1;
    BYTE byShowCameraBar;
    BYTE byShowSensorBar;
    BYTE byShowControlBar;
    BYTE byShowMotionBox;
    BYTE byReserved2;
    BYTE byStillToDiskA;
    BYTE bySent; // 1 on every send
    BYTE byIntelliSearchTip;
    char szSiteName[32];
    BYTE byShowDuration;
};
static_assert(sizeof(tagSITEDESC) == 1216);
static_assert(offsetof(tagSITEDESC, szServiceNote) == 173);
static_assert(offsetof(tagSITEDESC, szSiteName) == 1183);

// Type 6. Output i = 0..15 stands for output i + 1.
struct tagCONTROLOUTPUT
{
    BYTE byUse[16];
    char szName[16][20];
    BYTE byOnHour[16];
    BYTE byOnMinute[16];
    BYTE byOffHour[16];
    BYTE byOffMinute[16];
    BYTE bySensor[16];
    uint32_t dwWorkSeconds[16];
    BYTE byResetByte;
    BYTE byInUseMask; // bits 0..3: outputs 1..4
    BYTE byReserved[34];
};
static_assert(sizeof(tagCONTROLOUTPUT) == 516);
static_assert(offsetof(tagCONTROLOUTPUT, byOnHour) == 336);
static_assert(offsetof(tagCONTROLOUTPUT, dwWorkSeconds) == 416);

// Type 8. Camera masks have bit n for camera n + 1; large-pane cameras count from 1.
struct tagSCREENDIVISION
{
    uint32_t dwDivisionMask[8]; // 4, 6, 9, 10, 13, 16, 33 and 36 panes
    int32_t nLarge6;
    int32_t nLarge10First;
    int32_t nLarge10Second;
    int32_t nLarge13;
    int32_t nLarge33;
    uint32_t dwOtherMask;
    int32_t nOtherMaskBits;
    int32_t nRotationTime; // seconds, four-picture division
};
static_assert(sizeof(tagSCREENDIVISION) == 64);

// Type 9.
struct tagMODEMSETUP
{
    BYTE byReserved1[8];
    int32_t nLineType; // 0 PSTN, 1 ISDN, 2 leased, 3 router, 4 not used
    BYTE byReserved2[96];
};
static_assert(sizeof(tagMODEMSETUP) == 108);

// Type 11.
struct tagRECSETUP
{
    BYTE byContinuous[32];
    BYTE byTimeRange[12][32]; // continuous, motion, alarm: start h/m, end h/m
    int32_t nRecordFrames[32];
    BYTE byReserved1[128];
    char szFullOnMotion[40];
    int32_t nFullScreenDelay;
    int32_t nMotionAreaColor; // 0 green, 1 red
    BYTE byReserved2[128];
    char szFullOnSensor[40];
};
static_assert(sizeof(tagRECSETUP) == 888);
static_assert(offsetof(tagRECSETUP, nRecordFrames) == 416);
static_assert(offsetof(tagRECSETUP, szFullOnMotion) == 672);
static_assert(offsetof(tagRECSETUP, szFullOnSensor) == 848);

// Types 15 (32 cameras) and 14 (16 cameras): motion areas. Each camera's entry holds five
// area rectangles and two words of the motion library; sensitivity and update flag follow.
struct tagMDAREA
{
    int32_t rect[5][4];
    int32_t nValue[2];
};
static_assert(sizeof(tagMDAREA) == 88);

template <int N> struct tagMDSETUPN
{
    tagMDAREA area[N];
    BYTE bySensitivity[N];
    BYTE byUpdate[N];
    BYTE byReserved[N];
};
typedef tagMDSETUPN<32> tagMDSETUPEX;
typedef tagMDSETUPN<16> tagMDSETUP16;
static_assert(sizeof(tagMDSETUPEX) == 2912);
static_assert(offsetof(tagMDSETUPEX, bySensitivity) == 2816);
static_assert(sizeof(tagMDSETUP16) == 1456);

// Types 17 (32 cameras) and 16 (16 cameras): per-camera recording.
template <int N> struct tagCAMRECSETUPN
{
    BYTE byResolution[N]; // 0 middle, 1 small, 2 large
    int32_t nWidth[N];
    int32_t nHeight[N];
    BYTE byRecordQuality[N];
    BYTE byTransferQuality[N];
    BYTE byReserved[2][N];
    int32_t nEmergencyFrames[N];
};
typedef tagCAMRECSETUPN<32> tagCAMRECSETUP;
typedef tagCAMRECSETUPN<16> tagCAMRECSETUP16;
static_assert(sizeof(tagCAMRECSETUP) == 544);
static_assert(offsetof(tagCAMRECSETUP, byRecordQuality) == 288);
static_assert(offsetof(tagCAMRECSETUP, nEmergencyFrames) == 416);
static_assert(sizeof(tagCAMRECSETUP16) == 272);

// Type 20.
struct tagWATERMARK
{
    int32_t nUse;
    int32_t nShowProof;
    int32_t nReserved;
};
static_assert(sizeof(tagWATERMARK) == 12);

// Type 23.
struct tagSTREAMRATE
{
    // 0 256K, 1 512K, 2 768K, 3 1.5M, 4 2.0M, 5 no limit, 6 64K, 7 128K, 8 8K, 9 16K, 10 32K
    int32_t nBandwidth;
    BYTE byReserved[72];
};
static_assert(sizeof(tagSTREAMRATE) == 76);

// Type 25.
struct tagEXTMONITOR
{
    uint32_t dwCameraMask;
    int32_t nDwell;
    uint32_t dwCameraMask2;
    int32_t nDwell2;
    int32_t nVout2Mode; // 0 division, 1 full screen
};
static_assert(sizeof(tagEXTMONITOR) == 20);

// Types 28 (32 cameras, half-hour slots), 27 (16 cameras, half-hour slots) and 26 (16 cameras,
// hourly slots, the oldest sites): recording mode per camera, weekday (Sunday first) and slot.
template <int N, int SLOTS> struct tagCAMSCHEDULEN
{
    BYTE byMode[N][7][SLOTS];
};
typedef tagCAMSCHEDULEN<32, 48> tagCAMSCHEDULE;
typedef tagCAMSCHEDULEN<16, 48> tagCAMSCHEDULE16;
typedef tagCAMSCHEDULEN<16, 24> tagCAMSCHEDULE16H;
static_assert(sizeof(tagCAMSCHEDULE) == 10752);
static_assert(sizeof(tagCAMSCHEDULE16) == 5376);
static_assert(sizeof(tagCAMSCHEDULE16H) == 2688);

// Type 31.
struct tagAUDIOSETUP
{
    BYTE byReserved1[12];
    BYTE byCardKind; // 1, 11, 21, 31; else no audio card
    BYTE byAudioSave;
    BYTE byReserved2[2];
    uint32_t dwSaveMask;
    uint32_t dwLiveMask;
    BYTE byReserved3[24];
};
static_assert(sizeof(tagAUDIOSETUP) == 48);

// Type 33.
struct tagCAMPTZMODEL
{
    struct
    {
        int32_t nEntry; // n for camera n by default
        int32_t nProtocol;
    } entry[32];
};
static_assert(sizeof(tagCAMPTZMODEL) == 256);

// Type 35.
struct tagSETUPETC
{
    BYTE byNoLiveView;
    BYTE byVipDisplay;
    BYTE byReserved;
};
static_assert(sizeof(tagSETUPETC) == 3);

// Type 38: per-camera secure channel values, 0 = not restricted.
struct tagSECURECHANNEL
{
    int32_t nValue[32];
};
static_assert(sizeof(tagSECURECHANNEL) == 128);

// Type 41.
struct tagRECDEFAULT
{
    BYTE byPal; // nonzero PAL, 0 NTSC
    BYTE byResolution;
    BYTE byRecordQuality;
    BYTE byReserved1;
    int32_t nWidth;
    int32_t nHeight;
    BYTE byReserved2[256];
    BYTE byTransferQuality;
    BYTE byReserved3[3];
};
static_assert(sizeof(tagRECDEFAULT) == 272);
static_assert(offsetof(tagRECDEFAULT, byTransferQuality) == 268);

// Types 43 (32 cameras) and 42 (16 cameras): control output switched on motion.
template <int N> struct tagMOTIONCTRLN
{
    BYTE byUse[N];
    int32_t nOutput[N];
    int32_t nHours[N];
    int32_t nMinutes[N];
    int32_t nSeconds[N];
};
typedef tagMOTIONCTRLN<32> tagMOTIONCTRL;
typedef tagMOTIONCTRLN<16> tagMOTIONCTRL16;
static_assert(sizeof(tagMOTIONCTRL) == 544);
static_assert(offsetof(tagMOTIONCTRL, nSeconds) == 416);
static_assert(sizeof(tagMOTIONCTRL16) == 272);

// Type 44.
struct tagTIMESYNC
{
    int32_t nAtReboot;
    int32_t nScheduled;
    int32_t nPeriod; // 0 daily, 1 weekly, 2 monthly
    uint32_t dwEvery;
    SYSTEMTIME stTime;
    int32_t nWeekday[7]; // Sunday first
    uint32_t dwDay;
    SYSTEMTIME stSent;
    BYTE byReserved[4];
};
static_assert(sizeof(tagTIMESYNC) == 84);
static_assert(offsetof(tagTIMESYNC, dwDay) == 60);

// Type 45: thirteen words.
struct tagLOGOPTION
{
    int32_t nLimitDays;
    int32_t nDays;
    int32_t nRemoteConnect;
    int32_t nRemoteSetup;
    int32_t nRemoteSearch;
    int32_t nSystemOnOff;
    int32_t nSiteSetup;
    int32_t nSiteSearch;
    int32_t nVideoLoss;
    int32_t nEmergencySensor;
    int32_t nEmergencyMotion;
    int32_t nTimeSync;
    int32_t nReserved;
};
static_assert(sizeof(tagLOGOPTION) == 52);

// Type 46. The first word's low byte lifts every camera's secure-channel restriction.
struct tagNETWORKSETUP
{
    int32_t nAllChannelsOpen;
    int32_t nControlPort;
    int32_t nVideoPort;
    int32_t nWebPort;
    char szHostName[48];
};
static_assert(sizeof(tagNETWORKSETUP) == 64);

// Type 47.
struct tagSENSORPRESET
{
    BYTE byPreset[16]; // 0 none, n preset n
    char szCameraText[16][100];
};
static_assert(sizeof(tagSENSORPRESET) == 1616);

// The site's system setup file "sSystem.dat": this header, then tagSYSTEMSETUP.
struct tagSYSFILEHEADER
{
    char szHeader[32]; // "Pelmora System Setup File Ver.2"
    int32_t nSize;     // 8192
    BYTE byReserved[8];
};
static_assert(sizeof(tagSYSFILEHEADER) == 44);

struct tagSYSTEMSETUP
{
    BYTE byShutdownUse[7];
    BYTE byShutdownHour[7];
    BYTE byShutdownMinute[7];
    BYTE byRestartUse;
    BYTE byRestartHour;
    BYTE byRestartMinute;
    BYTE byZero;
    BYTE byChangeDisk;
    BYTE byReserved1[2];
    int32_t nChangeDiskValue;
    int32_t nRestartPeriod;
    int32_t nRestartEvery;
    int32_t nRestartDay;
    BYTE byRestartWeekday[7];
    BYTE byReserved2[369];
};
static_assert(sizeof(tagSYSTEMSETUP) == 420);

// Body bytes an older site keeps of tagSYSTEMSETUP.
constexpr int kOldSystemSetupBytes = 32;

// "VLossSetup.Dat".
struct tagVLOSSSETUP
{
    BYTE byAlarmOut;
    BYTE byBeep;
    BYTE byReserved[2];
    int32_t nRelay;
    int32_t nHours;
    int32_t nMinutes;
    int32_t nSeconds;
};
static_assert(sizeof(tagVLOSSSETUP) == 20);

// "CBackTel.Dat": where the site sends its emergency message. Texts end with a NUL inside
// their fields.
struct tagBACKTEL
{
    char szPhone1[14];
    char szPhone2[14];
    BYTE byReserved[56];
    char szAddress1[16]; // dotted IPv4 address
    int32_t nByPhone;    // nonzero: to the phone numbers, 0: to the addresses
    char szAddress2[16];
};
static_assert(sizeof(tagBACKTEL) == 120);
static_assert(offsetof(tagBACKTEL, szAddress1) == 84);
static_assert(offsetof(tagBACKTEL, szAddress2) == 104);

#pragma pack(pop)

// "MDSetup.dat", where sites older than the per-camera recording record keep their motion
// areas: the 16-camera motion record (type 14, tagMDSETUP16) alone.
constexpr int kMotionSetupFileBytes = sizeof(tagMDSETUP16);

// Header text of "sSystem.dat" and the size word after it.
constexpr char kSystemSetupHeaderText[] = "Pelmora System Setup File Ver.2";
constexpr int32_t kSystemSetupHeaderSize = 8192;
static_assert(sizeof(kSystemSetupHeaderText) == 32);
