// The frame records of one open data file read through a window of its bytes. A play reads the
// records of a box one after another, forward or backward; one read of the file then serves a
// few dozen of them instead of a read (a system call and the file's access time) each. A jump
// (a seek, key frames far apart, the first record) reads the record alone, so that nothing is
// read that is not asked for. Used by one thread at a time, as the file it reads.
#pragma once

#include "BoxFileIo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class CBoxReadWindow
{
public:
    // Bytes read at once: a few dozen pictures of a CIF stream, little enough that a play that
    // stops soon after wastes little.
    static constexpr size_t WINDOW = 128 * 1024;

    // Copies the file's bytes [nOffset, nOffset + nLength) to pData; false when the file does
    // not hold them all.
    bool Read(const CBoxFileIo& file, void* pData, size_t nLength, uint64_t nOffset)
    {
        const uint64_t nEnd = nOffset + nLength;
        const Way way = WayFromLast(nOffset, nEnd);
        m_nLastStart = nOffset;
        m_nLastEnd = nEnd;
        if (!Holds(nOffset, nEnd) &&
            (way == Way::Jump || nLength > WINDOW / 2 || !Fill(file, nOffset, nEnd, way)))
            return file.ReadAt(pData, nLength, nOffset);
        std::memcpy(pData, m_bytes.data() + (nOffset - m_nStart), nLength);
        return true;
    }

private:
    enum class Way
    {
        Jump,
        Forward,
        Backward
    };

    bool Holds(uint64_t nOffset, uint64_t nEnd) const
    {
        return nOffset >= m_nStart && nEnd <= m_nStart + m_nFilled;
    }

    // Where the record lies from the last one read: within a window's reach after it or before
    // it, or elsewhere.
    Way WayFromLast(uint64_t nOffset, uint64_t nEnd) const
    {
        if (m_nLastEnd == 0)
            return Way::Jump;
        if (nOffset >= m_nLastEnd)
            return nOffset - m_nLastEnd < WINDOW ? Way::Forward : Way::Jump;
        if (nEnd <= m_nLastStart)
            return m_nLastStart - nEnd < WINDOW ? Way::Backward : Way::Jump;
        return Way::Jump;
    }

    // Reads the window that holds the record and goes on the way the play goes: from the record
    // on, or up to its end backward. True when the window holds it.
    bool Fill(const CBoxFileIo& file, uint64_t nOffset, uint64_t nEnd, Way way)
    {
        uint64_t nStart = nOffset;
        if (way == Way::Backward)
            nStart = nEnd > WINDOW ? nEnd - WINDOW : 0;
        const uint64_t nSize = file.GetSize();
        const uint64_t nWant = nSize > nStart ? std::min<uint64_t>(WINDOW, nSize - nStart) : 0;
        m_bytes.resize(WINDOW);
        m_nStart = nStart;
        m_nFilled = file.ReadSome(m_bytes.data(), size_t(nWant), nStart);
        return Holds(nOffset, nEnd);
    }

    std::vector<BYTE> m_bytes;
    uint64_t m_nStart = 0;
    size_t m_nFilled = 0;
    // The last record asked for; none yet while its end is 0 (a record is never empty).
    uint64_t m_nLastStart = 0;
    uint64_t m_nLastEnd = 0;
};
