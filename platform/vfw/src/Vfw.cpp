/*
 * Offers FFmpeg's encoders through a Video for Windows style compressor interface. ICInfo lists
 * those present in the loaded FFmpeg, ICOpen makes a handle for one, and ICSendMessage answers
 * whether it takes a format and reads or sets its state. The only setting a handle keeps is the
 * quality. ICGetEncoderChoice passes it on with the encoder's name and FOURCC, in the form
 * CAviFileWriter::Create takes; nothing is compressed here.
 */
#include "vfw/Vfw.h"

#include "ffload/FFmpegLoader.h"

#include <algorithm>
#include <cstring>
#include <cstdio>

// The compressors: FFmpeg's encoders that AVI files carry, by the FOURCC players know them by.
namespace
{
struct Entry
{
    DWORD fcc;
    const char* encoder;
};
// The order matters: it decides the index under which ICInfo lists each installed compressor.
constexpr Entry kCompressors[] = {
    {mmioFOURCC('F', 'M', 'P', '4'), "mpeg4"},
    {mmioFOURCC('M', 'P', '4', '3'), "msmpeg4"},
    {mmioFOURCC('X', 'V', 'I', 'D'), "libxvid"},
    {mmioFOURCC('H', '2', '6', '4'), "libx264"},
};
// Handlers below this are indexes (as ICInfo takes them).
constexpr DWORD kFirstFourcc = 256;
// The largest picture a compressor takes.
constexpr LONG kMostSide = 4096;
// A compressor's state: its tag and the picture quality.
constexpr char kStateTag[4] = {'N', 'V', 'I', 'C'};
#pragma pack(push, 1)
// Packed to 8 bytes, 4 of tag and 4 of quality, because it is handed to callers as raw bytes and
// checked when it comes back.
struct State
{
    char tag[4];
    int32_t nQuality;
};
#pragma pack(pop)
constexpr int kMostQuality = 100;

const AVCodec* EncoderOf(const Entry& entry)
{
    const FFmpegApi* ff = LoadFFmpeg();
    return ff ? ff->avcodec_find_encoder_by_name(entry.encoder) : nullptr;
}

// The installed compressor of an index or a FOURCC.
const Entry* FindEntry(DWORD fccHandler)
{
    // Only installed encoders are counted, so the indexes have no gaps: with libxvid absent, index
    // 2 is H264. A caller can count up from 0 until the lookup fails.
    DWORD index = 0;
    for (const Entry& entry : kCompressors)
    {
        if (!EncoderOf(entry))
            continue;
        if (fccHandler < kFirstFourcc ? index == fccHandler : entry.fcc == fccHandler)
            return &entry;
        ++index;
    }
    return nullptr;
}

// The size counts characters, including the closing zero, and must be at least 1. Longer text is
// cut, and null gives an empty string.
void PutWide(WCHAR* out, size_t size, const char* text)
{
    size_t i = 0;
    // The names are ASCII; anything else shows as '?'.
    for (; text && text[i] && i + 1 < size; ++i)
        out[i] = (static_cast<unsigned char>(text[i]) < 0x80) ? WCHAR(text[i]) : WCHAR('?');
    out[i] = 0;
}

void FillInfo(const Entry& entry, ICINFO& info)
{
    std::memset(&info, 0, sizeof info);
    info.dwSize = sizeof info;
    info.fccType = ICTYPE_VIDEO;
    info.fccHandler = entry.fcc;
    const AVCodec* codec = EncoderOf(entry);
    PutWide(info.szName, std::size(info.szName), entry.encoder);
    PutWide(info.szDescription, std::size(info.szDescription),
            codec && codec->long_name ? codec->long_name : entry.encoder);
    PutWide(info.szDriver, std::size(info.szDriver), "libavcodec");
}
} // namespace

struct IcCompressor
{
    const Entry* entry;
    // 0 means that no quality was chosen; the AVI writer then uses its own default.
    int nQuality = 0;
};

BOOL ICInfo(DWORD fccType, DWORD fccHandler, ICINFO* pInfo)
{
    if (fccType != ICTYPE_VIDEO || !pInfo)
        return FALSE;
    const Entry* entry = FindEntry(fccHandler);
    if (!entry)
        return FALSE;
    FillInfo(*entry, *pInfo);
    return TRUE;
}

HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT wMode)
{
    // Values below 256 are refused, as an index may mean another compressor when a different set
    // is installed. The caller gives the handle back to ICClose.
    if (fccType != ICTYPE_VIDEO || wMode != ICMODE_COMPRESS || fccHandler < kFirstFourcc)
        return nullptr;
    const Entry* entry = FindEntry(fccHandler);
    return entry ? new IcCompressor{entry} : nullptr;
}

LRESULT ICGetInfo(HIC hic, ICINFO* pInfo, DWORD cb)
{
    if (!hic || !pInfo || cb < sizeof(ICINFO))
        return 0;
    FillInfo(*hic->entry, *pInfo);
    return sizeof(ICINFO);
}

static LRESULT QueryCompress(const BITMAPINFOHEADER* pIn)
{
    if (!pIn || pIn->biSize < sizeof(BITMAPINFOHEADER))
        return ICERR_BADPARAM;
    // A negative height marks a top-down picture, and both directions are accepted: 352 x -288 at
    // 24 bits passes, while 353 x 288 fails because 4:2:0 encoders need even sides.
    const LONG height = pIn->biHeight < 0 ? -pIn->biHeight : pIn->biHeight;
    const bool bRgb = pIn->biCompression == 0 && pIn->biPlanes == 1 &&
                      (pIn->biBitCount == 24 || pIn->biBitCount == 32);
    const bool bSize = pIn->biWidth > 0 && height > 0 && pIn->biWidth <= kMostSide &&
                       height <= kMostSide && pIn->biWidth % 2 == 0 && height % 2 == 0;
    return bRgb && bSize ? ICERR_OK : ICERR_BADFORMAT;
}

LRESULT ICSendMessage(HIC hic, UINT msg, DWORD_PTR dw1, DWORD_PTR dw2)
{
    if (!hic)
        return ICERR_BADPARAM;
    switch (msg)
    {
        case ICM_COMPRESS_QUERY:
            return QueryCompress(reinterpret_cast<const BITMAPINFOHEADER*>(dw1));
        case ICM_GETSTATE:
        {
            // A null buffer asks for the size needed, so a caller can call once to allocate and
            // again to fetch.
            if (!dw1)
                return sizeof(State);
            if (dw2 < sizeof(State))
                return 0;
            State state;
            std::memcpy(state.tag, kStateTag, sizeof kStateTag);
            state.nQuality = hic->nQuality;
            // Copied bytewise because the caller's buffer need not be aligned for a State.
            std::memcpy(reinterpret_cast<void*>(dw1), &state, sizeof state);
            return sizeof state;
        }
        case ICM_SETSTATE:
        {
            State state;
            if (!dw1 || dw2 < sizeof state)
                return 0;
            std::memcpy(&state, reinterpret_cast<const void*>(dw1), sizeof state);
            // The state may come from anywhere the caller kept it, so a foreign tag or a quality
            // outside 0..100 returns 0 and leaves the current quality unchanged.
            if (std::memcmp(state.tag, kStateTag, sizeof kStateTag) != 0 || state.nQuality < 0 ||
                state.nQuality > kMostQuality)
                return 0;
            hic->nQuality = state.nQuality;
            return sizeof state;
        }
        default:
            return ICERR_UNSUPPORTED;
    }
}

LRESULT ICClose(HIC hic)
{
    // Deleting null does nothing, so closing a null handle also reports success.
    delete hic;
    return ICERR_OK;
}

BOOL ICGetEncoderChoice(HIC hic, IcEncoderChoice* pChoice)
{
    if (!hic || !pChoice)
        return FALSE;
    pChoice->fccHandler = hic->entry->fcc;
    pChoice->encoder = hic->entry->encoder;
    pChoice->nQuality = hic->nQuality;
    return TRUE;
}
