// Records of the recorded-data library as they lie in files and travel on the wire.
// Every record here is packed, fixed-width and little-endian, with its size checked below;
// docs/formats.md describes each field. The site simulator builds its frames from these too.
#pragma once

#include "win/WinTypes.h"

// Codec byte of a frame (index byte 49). Sites name their codecs 0x65 ('e', decoded from its
// key frame on: H.264) and 0x79 ('y', 121, decoded from its key frame alone: MJPEG); 1 and 2 are
// what this station wrote for the same codecs before, still read in the records it stored then.
// The decoder picks its libavcodec codec from the one table in QCodecTable.cpp; any other value
// is refused.
enum : BYTE
{
    QCODEC_NONE = 0, // no picture (audio-only or empty frame)
    QCODEC_H264 = 0x65,
    QCODEC_MJPEG = 0x79,
    QCODEC_STORED_H264 = 1,
    QCODEC_STORED_MJPEG = 2,
};

// Audio format code of a frame's sound (index byte 48, where the sites put it; 0 in records
// without sound is 16-bit PCM). Code 11 is refused by the playback's sound path.
// Every coding is 8 kHz mono; CQUtilConfig::GetQWaveFormat gives each one's wave format tag.
enum : BYTE
{
    QAUDIO_FORMAT_PCM = 0,        // 16-bit little-endian samples
    QAUDIO_FORMAT_MULAW = 1,      // G.711 mu-law
    QAUDIO_FORMAT_ALAW = 2,       // G.711 A-law
    QAUDIO_FORMAT_IMA_ADPCM = 3,  // IMA ADPCM in blocks of 256 bytes
    QAUDIO_FORMAT_G723 = 4,       // G.723.1
    QAUDIO_FORMAT_G726 = 5,       // G.726 at 32 kbit/s
    QAUDIO_FORMAT_TRUESPEECH = 6, // TrueSpeech
    QAUDIO_FORMAT_REFUSED = 11,
};

// Frame type byte of a frame (index byte 50).
enum : BYTE
{
    QFRAME_TYPE_KEY = 1,
    QFRAME_TYPE_DEPENDENT = 3,
};

// Index flags word (index word 9).
constexpr DWORD QINDEX_FLAG_AUDIO = 0x10;

// Output form given to CDecodeManager::Create: packed YUY2 (Y0 U Y1 V), pitch = width * 2.
constexpr int QDECODE_OUTPUT_YUY2 = 202;

// Largest picture or sound part a frame may carry; anything larger is refused as damaged.
constexpr DWORD QFRAME_MAX_VIDEO = 8u * 1024 * 1024;
constexpr DWORD QFRAME_MAX_AUDIO = 1u * 1024 * 1024;
// Largest picture a frame may announce and a decoder may give: the largest surface the video
// view draws on. Pictures are sized from these figures, so a larger one is refused as damaged
// before any buffer is made for it.
constexpr int QPICTURE_MAX_WIDTH = 1920;
constexpr int QPICTURE_MAX_HEIGHT = 1440;

constexpr DWORD QFRAME2_MAGIC = 0x32524651;   // "QFR2"
constexpr DWORD QBOXHDR_MAGIC = 0x584F4251;   // "QBOX"
constexpr DWORD QBOXHDR2_MAGIC = 0x32424251;  // "QBB2"
constexpr DWORD QBOXHDR2_VERSION = 0x300;     // 768
constexpr DWORD QSITEINFO_MAGIC = 0x46495351; // "QSIF"
constexpr DWORD QSITEINFO_VERSION = 3;

constexpr int QDB_MAX_CAMERA = 32;

#pragma pack(push, 1)

// Frame id: word 1 = camera (bits 24..31, 0-based) | day number (bits 0..23);
// word 2 = centisecond of the day (bits 0..23), top byte zero.
struct tagBOX_FRAMEID2
{
    DWORD dwID1;
    DWORD dwID2;
};

// Index of one frame, the head of a frame record (CQFrame2). The frame's picture follows it
// (dwVideoLength bytes), then its sound (dwAudioLength bytes).
struct tagBOX_INDEX2
{
    DWORD dwBoxPos;        // word 0: position of the frame in its box file
    tagBOX_FRAMEID2 id;    // words 1-2: the frame id
    tagBOX_FRAMEID2 keyId; // words 3-4: the key frame this frame depends on (itself for a key)
    DWORD dwVideoLength;   // word 5
    DWORD dwAudioLength;   // word 6
    WORD wWidth;           // word 7, low half
    WORD wHeight;          // word 7, high half
    DWORD dwFrameNo;       // word 8: running number of the frame for its camera
    DWORD dwFlags;         // word 9: QINDEX_FLAG_AUDIO
    DWORD dwRecordSize;    // word 10: the whole record, index included
    DWORD dwPicture;       // word 11: nonzero when the picture data is present
    BYTE byAudioFormat;    // byte 48: QAUDIO_FORMAT_* of the sound (0 in records without)
    BYTE byCodec;          // byte 49: QCODEC_*
    BYTE byFrameType;      // byte 50: QFRAME_TYPE_*
    BYTE bySequence;       // byte 51: the site's sequence value, shown in the tile's frame text
    DWORD dwMagic;         // bytes 52-55: QFRAME2_MAGIC
    BYTE abyReserved[8];   // bytes 56-63: zero
};

// An index entry as a site's index list (310) carries it: the first 52 bytes of tagBOX_INDEX2
// (words 0 to 11 and bytes 48 to 51), then 8 bytes the station neither reads nor fills (zero).
// The record's magic and its watermark belong to frame records and the station's own files.
constexpr size_t QINDEX_WIRE_SIZE = 60;
constexpr size_t QINDEX_WIRE_FIELDS = 52;

// Frame id of sites older than "4.030".
struct tagBOX_FRAMEID
{
    DWORD dwTime;   // GMT seconds since 1970 (unsigned: good until 2106)
    BYTE byCSec;    // 0..99
    BYTE byCamera;  // 0-based
    WORD wReserved; // zero
};

// Index of one frame of sites older than "4.030", the head of an older frame record (CQFrame).
struct tagBOX_INDEX
{
    DWORD dwBoxPos;       // 0
    tagBOX_FRAMEID id;    // 4: time, centisecond and camera
    tagBOX_FRAMEID keyId; // 12: the key frame it depends on
    DWORD dwVideoLength;  // 20
    DWORD dwAudioLength;  // 24
    DWORD dwFlags;        // 28: QINDEX_FLAG_AUDIO
    WORD wWidth;          // 32
    WORD wHeight;         // 34
    BYTE byCodec;         // 36: QCODEC_*
    BYTE byFrameType;     // 37: QFRAME_TYPE_*
    WORD wFrameNo;        // 38
};

// Header of one box (a recording file of a site) of sites older than "4.030".
struct tagBOX_FILE_INDEXHDR
{
    DWORD dwMagic;                         // 0: QBOXHDR_MAGIC
    DWORD dwBoxID;                         // 4
    DWORD dwStartTime;                     // 8: GMT seconds since 1970
    DWORD dwEndTime;                       // 12
    DWORD dwCameraMask;                    // 16: bit n = camera n recorded in the box
    DWORD dwFrameCount;                    // 20
    DWORD dwIndexCount;                    // 24
    DWORD dwDataSize;                      // 28
    DWORD adwCameraFrames[QDB_MAX_CAMERA]; // 32: frames per camera
    DWORD adwCameraFirst[QDB_MAX_CAMERA];  // 160: first frame time per camera
    DWORD adwCameraLast[QDB_MAX_CAMERA];   // 288: last frame time per camera
    char szSiteCode[32];                   // 416: zero-terminated
    BYTE abyReserved[632];                 // 448
};

// Header of one box in the newer form (CSIhBoxFileIndex). What says which box it is and what it
// holds lies in the first 60 bytes; the per-camera tables follow, the site code ends the record.
struct tagBOX_FILE_INDEXHDR2
{
    DWORD dwMagic;                                // 0: QBOXHDR2_MAGIC
    DWORD dwVersion;                              // 4: QBOXHDR2_VERSION
    DWORD dwBoxID;                                // 8
    DWORD dwCameraMask;                           // 12
    tagBOX_FRAMEID2 start;                        // 16
    tagBOX_FRAMEID2 end;                          // 24
    DWORD dwFrameCount;                           // 32
    DWORD dwIndexCount;                           // 36
    DWORD dwDataSize;                             // 40
    BYTE abyReserved1[16];                        // 44
    DWORD adwCameraFrames[QDB_MAX_CAMERA];        // 60
    tagBOX_FRAMEID2 aCameraFirst[QDB_MAX_CAMERA]; // 188
    tagBOX_FRAMEID2 aCameraLast[QDB_MAX_CAMERA];  // 444
    BYTE abyReserved2[384];                       // 700
    char szSiteCode[32];                          // 1084
};

// A box as a request names it.
struct tagIDENTIFY
{
    DWORD dwBoxID;
};

// Site information, the content of "qsInfo.qif".
struct tagQDBSITEINFORMATION_3
{
    DWORD dwMagic;                           // 0: QSITEINFO_MAGIC
    DWORD dwVersion;                         // 4: QSITEINFO_VERSION
    DWORD dwSize;                            // 8: sizeof the record
    GUID siteSUID;                           // 12
    char szSiteCode[64];                     // 28
    char szSiteVersion[32];                  // 92
    char szProgramVersion[32];               // 124
    char szModel[32];                        // 156
    DWORD dwTimeZonePresent;                 // 188: nonzero when tzi holds the site's zone
    TIME_ZONE_INFORMATION tzi;               // 192
    DWORD dwCameraCount;                     // 364
    BYTE abyReserved1[48];                   // 368
    char aszCameraName[QDB_MAX_CAMERA][128]; // 416
    char szSiteTitle[64];                    // 4512: zero-terminated, empty when not given
    BYTE abyReserved2[32];                   // 4576
};

#pragma pack(pop)

static_assert(sizeof(tagBOX_FRAMEID2) == 8);
static_assert(sizeof(tagBOX_INDEX2) == 64);
static_assert(offsetof(tagBOX_INDEX2, dwFlags) == 36 && offsetof(tagBOX_INDEX2, dwPicture) == 44);
static_assert(offsetof(tagBOX_INDEX2, byCodec) == 49 && offsetof(tagBOX_INDEX2, byFrameType) == 50);
static_assert(offsetof(tagBOX_INDEX2, byAudioFormat) == 48 &&
              offsetof(tagBOX_INDEX2, bySequence) == 51);
static_assert(offsetof(tagBOX_INDEX2, dwMagic) == QINDEX_WIRE_FIELDS);
static_assert(sizeof(tagBOX_FRAMEID) == 8);
static_assert(sizeof(tagBOX_INDEX) == 40);
static_assert(sizeof(tagBOX_FILE_INDEXHDR) == 1080);
static_assert(sizeof(tagBOX_FILE_INDEXHDR2) == 1116);
static_assert(offsetof(tagBOX_FILE_INDEXHDR2, adwCameraFrames) == 60);
static_assert(offsetof(tagBOX_FILE_INDEXHDR2, szSiteCode) == 1084);
static_assert(sizeof(tagIDENTIFY) == 4);
static_assert(offsetof(tagQDBSITEINFORMATION_3, aszCameraName) == 416);
static_assert(sizeof(tagQDBSITEINFORMATION_3) == 4608);

// Pieces of the frame id words.
inline DWORD QFrameIdCamera(const tagBOX_FRAMEID2& id)
{
    return id.dwID1 >> 24;
}
inline DWORD QFrameIdDay(const tagBOX_FRAMEID2& id)
{
    return id.dwID1 & 0xFFFFFF;
}
inline DWORD QFrameIdCSec(const tagBOX_FRAMEID2& id)
{
    return id.dwID2 & 0xFFFFFF;
}
inline tagBOX_FRAMEID2 QMakeFrameId(DWORD camera, DWORD day, DWORD csec)
{
    return tagBOX_FRAMEID2{((camera & 0xFF) << 24) | (day & 0xFFFFFF), csec & 0xFFFFFF};
}
