// CWaterMark: the digital mark a saved still picture carries after its last byte, by which a
// checker tells an untouched picture from a changed one. The layout is in docs/formats.md
// ("Still picture mark"). Any thread; one object per picture.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>

class CWaterMark
{
public:
    static constexpr size_t MARK_BYTES = 16;
    // The first four bytes of every mark.
    static constexpr DWORD MARK_TAG = 0x4D57564E; // "NVWM"
    // Pictures longer than this are not marked: the mark holds the length in 32 bits.
    static constexpr size_t MAX_PICTURE_BYTES = 0x7FFFFFFF;

    // Makes the mark of the picture's bytes (left as they are) and keeps it for GetMark. FALSE
    // for no picture, an empty one or one too long to mark.
    BOOL MkWaterMark_Image(const BYTE* pData, size_t nLength, void* pReserved);
    // The mark of the last successful MkWaterMark_Image.
    const BYTE* GetMark() const { return m_abyMark; }

private:
    BYTE m_abyMark[MARK_BYTES] = {};
};
