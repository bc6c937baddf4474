// Index box files ("<name>.bix") of the recorded data sets kept on a drive: a header and one
// fixed-size record per frame. The frames themselves lie in the box's data file "<name>.qbx"
// (frame records back to back, each found by the offset and length in its index record).
// Two forms: version 0x100 (1080-byte header, 40-byte records, times as GMT seconds) and
// versions 0x200/0x300 (1116-byte header, 60-byte records, frame ids). Little-endian, packed
// (docs/formats.md). These are not the box headers of the site protocol (tagBOX_FILE_INDEXHDR*),
// which have the same sizes but other fields.
#pragma once

#include "qdb/QDBFormat.h"

#include <cstddef>
#include <cstdint>

constexpr DWORD QBIX_MAGIC = 0x58494251; // "QBIX"
constexpr DWORD QBIX_VERSION_40 = 0x100;
constexpr DWORD QBIX_VERSION_60 = 0x200;
constexpr DWORD QBIX_VERSION_60B = 0x300; // the same layout, written by newer recorders
// Extensions of a box's two files.
constexpr const char* QBIX_INDEX_EXT = ".bix";
constexpr const char* QBIX_DATA_EXT = ".qbx";
// A box data file never grows past this (the offsets are 32-bit).
constexpr uint64_t QBIX_MAX_DATA_BYTES = 0xFFFFFFFFull;

#pragma pack(push, 1)
// The first 32 bytes, common to both forms.
struct tagBIX_HEADER_START
{
    DWORD dwMagic;
    DWORD dwVersion;
    DWORD dwBoxNumber;
    DWORD dwCameraMask;
    BYTE reserved[8];
    LONG nSortValue;   // boxes are played in its order; negative: the box is not in use
    LONG nRecordCount; // records after the header
};

struct tagBIX_HEADER40 : tagBIX_HEADER_START
{
    char szSiteCode[32];
    BYTE reserved2[1016];
};

struct tagBIX_HEADER60 : tagBIX_HEADER_START
{
    tagBOX_FRAMEID2 firstId;
    tagBOX_FRAMEID2 lastId;
    char szSiteCode[32];
    BYTE reserved2[1036];
};

struct tagBIX_RECORD40
{
    DWORD dwOffset;  // of the frame record in the data file
    DWORD dwLength;  // of the frame record
    DWORD dwInUse;   // nonzero when the record holds a frame
    DWORD dwSeconds; // GMT seconds since 1970
    BYTE byCamera;
    BYTE byFrameType;
    BYTE byCSec;  // hundredths of the second
    BYTE byFlags; // QINDEX_FLAG_AUDIO for a sound frame
    BYTE reserved[20];
};

struct tagBIX_RECORD60
{
    DWORD dwOffset;
    tagBOX_FRAMEID2 id;    // camera, day and centisecond
    tagBOX_FRAMEID2 keyId; // the key frame it depends on (its own id for a key frame)
    DWORD dwLength;
    DWORD dwFlags; // QINDEX_FLAG_AUDIO for a sound frame
    BYTE byCodec;
    BYTE byFrameType;
    BYTE reserved[14];
    DWORD dwInUse;
    BYTE reserved2[12];
};
#pragma pack(pop)

static_assert(sizeof(tagBIX_HEADER_START) == 32);
static_assert(offsetof(tagBIX_HEADER_START, nSortValue) == 24);
static_assert(offsetof(tagBIX_HEADER_START, nRecordCount) == 28);
static_assert(sizeof(tagBIX_HEADER40) == 1080);
static_assert(sizeof(tagBIX_HEADER60) == 1116);
static_assert(sizeof(tagBIX_RECORD40) == 40);
static_assert(offsetof(tagBIX_RECORD40, dwInUse) == 8 &&
              offsetof(tagBIX_RECORD40, dwSeconds) == 12);
static_assert(offsetof(tagBIX_RECORD40, byCSec) == 18);
static_assert(sizeof(tagBIX_RECORD60) == 60);
static_assert(offsetof(tagBIX_RECORD60, id) == 4 && offsetof(tagBIX_RECORD60, dwInUse) == 44);
