// SHA-1 message digest (FIPS 180-1) over data given in pieces or over whole files.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>

class CSha1Hash
{
public:
    enum
    {
        REPORT_HEX = 0,   // "DA 39 A3 ..." (59 characters)
        REPORT_DIGIT = 1, // "218 57 163 ..." (at most 79 characters)
        DIGEST_SIZE = 20
    };

    CSha1Hash();
    ~CSha1Hash();

    void Reset();
    void Update(const BYTE* pData, UINT nLength);
    // Adds a file's whole contents; FALSE when there is no path or the file cannot be read.
    bool DigestFile(const char* szFileName);
    // Pads the message and produces the digest; the object must be reset before reuse.
    void Final();

    // Appends the digest as text to the terminated text in szReport (nSize bytes in all).
    // An unknown type replaces the text with "Error: Unknown report type!". FALSE, with the
    // buffer unchanged, when there is no buffer or the result would not fit.
    BOOL FormatDigest(char* szReport, size_t nSize, BYTE nReportType) const;
    void CopyDigest(BYTE* pDest) const;

    static void CompressBlock(UINT state[5], const BYTE block[64], UINT workspace[16]);

private:
    UINT m_state[5];
    UINT m_count[2]; // message length in bits, low word first
    BYTE m_buffer[64];
    BYTE m_digest[DIGEST_SIZE];
    UINT m_workspace[16];
};
