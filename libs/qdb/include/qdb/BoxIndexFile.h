// The records of one index box file, read whole: CBoxIndex40File for the form with 40-byte
// records (version 0x100), CBoxIndex60File for 60-byte records (versions 0x200 and 0x300).
// Results follow the Win32 convention: FALSE with the last error set.
#pragma once

#include "qdb/BoxFileList.h"

#include <string>
#include <vector>

class CBoxIndexFile
{
public:
    CBoxIndexFile(const CBoxIndexFile&) = delete;
    CBoxIndexFile& operator=(const CBoxIndexFile&) = delete;
    virtual ~CBoxIndexFile() = default;

    // Reads the records of the entry's box file. FALSE with the last error:
    // ERROR_ALREADY_INITIALIZED, ERROR_INVALID_PARAMETER (no entry), ERROR_FILE_NOT_FOUND,
    // ERROR_INVALID_DATA (short header, another form, no record). The records read are those the
    // header counts and the file holds, up to the first short one.
    BOOL Open(const tagBOXFILEENTRY* pEntry);
    int GetCount() const { return m_nCount; }
    // The record's bytes, null outside 0..GetCount()-1.
    const BYTE* GetRecord(int nIndex) const;
    const std::string& GetPath() const { return m_path; }

protected:
    CBoxIndexFile(size_t nHeaderSize, size_t nRecordSize)
        : m_nHeaderSize(nHeaderSize), m_nRecordSize(nRecordSize)
    {
    }
    virtual bool IsMyVersion(DWORD dwVersion) const = 0;

private:
    const size_t m_nHeaderSize;
    const size_t m_nRecordSize;
    bool m_bLoaded = false;
    std::vector<BYTE> m_records;
    int m_nCount = 0;
    std::string m_path;
};

class CBoxIndex40File : public CBoxIndexFile
{
public:
    CBoxIndex40File() : CBoxIndexFile(sizeof(tagBIX_HEADER40), sizeof(tagBIX_RECORD40)) {}
    const tagBIX_RECORD40* GetAt(int nIndex) const
    {
        return reinterpret_cast<const tagBIX_RECORD40*>(GetRecord(nIndex));
    }

protected:
    bool IsMyVersion(DWORD dwVersion) const override { return dwVersion == QBIX_VERSION_40; }
};

class CBoxIndex60File : public CBoxIndexFile
{
public:
    CBoxIndex60File() : CBoxIndexFile(sizeof(tagBIX_HEADER60), sizeof(tagBIX_RECORD60)) {}
    const tagBIX_RECORD60* GetAt(int nIndex) const
    {
        return reinterpret_cast<const tagBIX_RECORD60*>(GetRecord(nIndex));
    }

protected:
    bool IsMyVersion(DWORD dwVersion) const override
    {
        return dwVersion == QBIX_VERSION_60 || dwVersion == QBIX_VERSION_60B;
    }
};

// The time of a 40-byte record from its time field (record offset 12: GMT seconds, then at
// offset 18 the hundredths). The stored seconds are GMT, so the moment needs no zone; the site
// information is taken for the callers' form.
CQTime BoxRecordTimeToQTime(CQTime& out, const void* pTimeField, const CQIFManager* pSiteInfo);
// The time of a 60-byte record (day and centisecond, 24 bits each).
CQTime BoxRecord60Time(const tagBIX_RECORD60& record);
