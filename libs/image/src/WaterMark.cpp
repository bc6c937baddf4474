#include "image/WaterMark.h"

#include <cstring>

namespace
{
// FNV-1a: any changed byte changes the value, and it costs little next to the JPEG encoding.
DWORD Fnv1a(const BYTE* p, size_t n)
{
    DWORD h = 2166136261u;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

void PutLe32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}
} // namespace

BOOL CWaterMark::MkWaterMark_Image(const BYTE* pData, size_t nLength, void*)
{
    if (!pData || nLength == 0 || nLength > MAX_PICTURE_BYTES)
        return FALSE;
    BYTE mark[MARK_BYTES];
    PutLe32(mark, MARK_TAG);
    PutLe32(mark + 4, Fnv1a(pData, nLength));
    PutLe32(mark + 8, DWORD(nLength));
    // The mark checks itself too, so a cut file is not read as marked.
    PutLe32(mark + 12, Fnv1a(mark, 12));
    std::memcpy(m_abyMark, mark, sizeof mark);
    return TRUE;
}
