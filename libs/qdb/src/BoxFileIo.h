// One box file open for reading at given offsets; closed with the object. Opened as every file
// a disk or a site hands over is (win::RegularFile): a regular file only, never waited on.
#pragma once

#include "win/RegularFile.h"
#include "win/WinTypes.h"

#include <cstddef>
#include <cstdint>

class CBoxFileIo : public win::RegularFile
{
public:
    // A Linux path, or a name in an open folder (see win::RegularFile).
    using win::RegularFile::RegularFile;

    bool HasBytes(uint64_t n) const { return GetSize() >= n; }
    // A header's record count bounded by the records the file can hold after the header: a
    // damaged count never asks for more than the file has.
    LONG BoundCount(size_t nHeader, size_t nRecord, LONG nCount) const
    {
        const uint64_t nSize = GetSize();
        if (nCount < 1 || nSize <= nHeader)
            return nCount < 1 ? nCount : 0;
        const uint64_t nFits = (nSize - nHeader) / nRecord;
        return nFits < uint64_t(nCount) ? LONG(nFits) : nCount;
    }
};
