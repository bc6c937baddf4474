/*
 * Loads the records of one box index into a single memory block and turns the time fields of both
 * record forms into CQTime. Open checks the header against the version and sizes of the object,
 * bounds the count by the file size and reads all records at once; GetRecord then hands out
 * pointers into that block. An object loads once: a further Open fails with
 * ERROR_ALREADY_INITIALIZED.
 */
#include "qdb/BoxIndexFile.h"

#include "win/Path.h"
#include "win/WinError.h"

#include "BoxFileIo.h"

#include <cstring>

BOOL CBoxIndexFile::Open(const tagBOXFILEENTRY* pEntry)
{
    DWORD dwError = 0;
    if (m_bLoaded)
        dwError = ERROR_ALREADY_INITIALIZED;
    else if (!pEntry)
        dwError = ERROR_INVALID_PARAMETER;
    if (dwError)
    {
        SetLastError(dwError);
        return FALSE;
    }
    // strnlen stops at the end of the array, so a path that fills szPath without a terminator is
    // not read past.
    m_path = std::string(pEntry->szPath, strnlen(pEntry->szPath, sizeof pEntry->szPath)) +
             QBIX_INDEX_EXT;
    CBoxFileIo file(win::NativePath(m_path).c_str());
    tagBIX_HEADER_START start{};
    if (!file.IsOpen())
        dwError = ERROR_FILE_NOT_FOUND;
    else if (!file.HasBytes(m_nHeaderSize) || !file.ReadAt(&start, sizeof start, 0) ||
             !IsMyVersion(start.dwVersion))
        dwError = ERROR_INVALID_DATA;
    // The count comes from the file: it never asks for more records than the file holds.
    const LONG nCount =
        dwError ? 0 : file.BoundCount(m_nHeaderSize, m_nRecordSize, start.nRecordCount);
    if (!dwError && nCount < 1)
        dwError = ERROR_INVALID_DATA;
    if (dwError)
    {
        SetLastError(dwError);
        return FALSE;
    }
    m_records.resize(size_t(nCount) * m_nRecordSize);
    // One read of them all; a file cut meanwhile keeps the records read whole.
    const size_t nRead =
        file.ReadSome(m_records.data(), m_records.size(), m_nHeaderSize) / m_nRecordSize;
    // The division above drops a partial record: if 10 records were asked for and seven and a half
    // arrived, 7 are kept.
    m_records.resize(nRead * m_nRecordSize);
    m_nCount = int(nRead);
    m_bLoaded = true;
    SetLastError(0);
    return TRUE;
}

const BYTE* CBoxIndexFile::GetRecord(int nIndex) const
{
    if (!m_bLoaded || nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    return m_records.data() + size_t(nIndex) * m_nRecordSize;
}

CQTime BoxRecordTimeToQTime(CQTime& out, const void* pTimeField, const CQIFManager* /*pSiteInfo*/)
{
    DWORD dwSeconds = 0;
    BYTE byCSec = 0;
    memcpy(&dwSeconds, pTimeField, sizeof dwSeconds);
    // The hundredths lie 6 bytes after the seconds (record offsets 12 and 18).
    memcpy(&byCSec, static_cast<const BYTE*>(pTimeField) + 6, 1);
    constexpr DWORD kSecondsPerDay = 86400;
    // 86461 seconds and 25 hundredths give the day after DAY_OF_1970 and 61 * 100 + 25 = 6125. The
    // remainder by 100 keeps a damaged byte from running into the next second: 130 counts as 30.
    out.SetTime(CQTime::DAY_OF_1970 + LONG(dwSeconds / kSecondsPerDay),
                LONG(dwSeconds % kSecondsPerDay) * 100 + LONG(byCSec % 100));
    return out;
}

CQTime BoxRecord60Time(const tagBIX_RECORD60& record)
{
    return CQTime(LONG(QFrameIdDay(record.id)), LONG(QFrameIdCSec(record.id)));
}
