/*
 * Builds a box index in memory and saves it as one file. Add and AddUnused append records as raw
 * bytes in the form the version chose at construction, while the count, camera mask and first and
 * last ids are kept up for the header. Build writes the header only then, in front of the records,
 * and Save passes the result to the atomic file writer.
 */
#include "qdb/BoxIndexWriter.h"

#include "win/AtomicFileWriter.h"

#include <cstring>

namespace
{
constexpr DWORD kSecondsPerDay = 86400;
constexpr DWORD kCSecPerSecond = 100;
} // namespace

// A version other than QBIX_VERSION_40 and QBIX_VERSION_60 becomes QBIX_VERSION_60B, so the two
// record forms cover whatever is passed in.
CBoxIndexWriter::CBoxIndexWriter(DWORD dwVersion, DWORD dwBoxNumber, LONG nSortValue,
                                 const char* pszSiteCode)
    : m_dwVersion(dwVersion == QBIX_VERSION_40 || dwVersion == QBIX_VERSION_60 ? dwVersion
                                                                               : QBIX_VERSION_60B),
      m_dwBoxNumber(dwBoxNumber), m_nSortValue(nSortValue)
{
    if (pszSiteCode)
        strncpy(m_szSiteCode, pszSiteCode, sizeof m_szSiteCode - 1);
}

// Version, box number, sort value and site code stay, so the records can be added afresh under the
// same identity.
void CBoxIndexWriter::Clear()
{
    m_records.clear();
    m_nCount = 0;
    m_dwCameraMask = 0;
    m_firstId = m_lastId = tagBOX_FRAMEID2{};
}

void CBoxIndexWriter::Add(const CSIBoxIndex& index, DWORD dwOffset, DWORD dwLength)
{
    if (m_dwVersion == QBIX_VERSION_40)
    {
        tagBIX_RECORD40 record{};
        record.dwOffset = dwOffset;
        record.dwLength = dwLength;
        record.dwInUse = 1;
        // GMT seconds: day numbers before 1970 are not stored in this form.
        const DWORD dwDays = index.GetDay() > DWORD(CQTime::DAY_OF_1970)
                                 ? index.GetDay() - DWORD(CQTime::DAY_OF_1970)
                                 : 0;
        // Two days after DAY_OF_1970 with 6125 hundredths gives 2 * 86400 + 61 = 172861 seconds,
        // and byCSec takes the remaining 25. An earlier day counts as day 0, since the unsigned
        // subtraction would otherwise wrap.
        record.dwSeconds = dwDays * kSecondsPerDay + index.GetCSec() / kCSecPerSecond;
        record.byCSec = BYTE(index.GetCSec() % kCSecPerSecond);
        record.byCamera = BYTE(index.GetCamera());
        record.byFrameType = index.GetFrameType();
        record.byFlags = BYTE(index.dwFlags & QINDEX_FLAG_AUDIO);
        const BYTE* p = reinterpret_cast<const BYTE*>(&record);
        m_records.insert(m_records.end(), p, p + sizeof record);
    }
    else
    {
        tagBIX_RECORD60 record{};
        record.dwOffset = dwOffset;
        record.id = index.id;
        record.keyId = index.keyId;
        record.dwLength = dwLength;
        record.dwFlags = index.dwFlags & QINDEX_FLAG_AUDIO;
        record.byCodec = index.GetCodec();
        record.byFrameType = index.GetFrameType();
        record.dwInUse = 1;
        const BYTE* p = reinterpret_cast<const BYTE*>(&record);
        m_records.insert(m_records.end(), p, p + sizeof record);
    }
    if (!m_nCount)
        m_firstId = index.id;
    m_lastId = index.id;
    // The mask has 32 bits and a shift by 32 or more is undefined, so a higher camera gets its
    // record but no bit.
    if (index.GetCamera() < 32)
        m_dwCameraMask |= 1u << index.GetCamera();
    ++m_nCount;
}

void CBoxIndexWriter::AddUnused()
{
    const size_t n =
        m_dwVersion == QBIX_VERSION_40 ? sizeof(tagBIX_RECORD40) : sizeof(tagBIX_RECORD60);
    // The zeroed record has dwInUse 0 but still takes a place and is counted, so the records after
    // it keep their positions.
    m_records.insert(m_records.end(), n, 0);
    ++m_nCount;
}

std::vector<BYTE> CBoxIndexWriter::Build() const
{
    std::vector<BYTE> bytes;
    auto fill = [&](auto header)
    {
        header.dwMagic = QBIX_MAGIC;
        header.dwVersion = m_dwVersion;
        header.dwBoxNumber = m_dwBoxNumber;
        header.dwCameraMask = m_dwCameraMask;
        header.nSortValue = m_nSortValue;
        header.nRecordCount = m_nCount;
        memcpy(header.szSiteCode, m_szSiteCode, sizeof header.szSiteCode);
        const BYTE* p = reinterpret_cast<const BYTE*>(&header);
        bytes.assign(p, p + sizeof header);
    };
    if (m_dwVersion == QBIX_VERSION_40)
        fill(tagBIX_HEADER40{});
    else
    {
        tagBIX_HEADER60 header{};
        // The ids are set before the call because fill takes the header by value; it sets only the
        // fields both header forms share.
        header.firstId = m_firstId;
        header.lastId = m_lastId;
        fill(header);
    }
    bytes.insert(bytes.end(), m_records.begin(), m_records.end());
    return bytes;
}

BOOL CBoxIndexWriter::Save(const std::string& path) const
{
    const std::vector<BYTE> bytes = Build();
    return win::SaveFileAtomic(path, bytes.data(), bytes.size());
}
