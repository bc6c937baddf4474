/*
 * Computes a SHA-1 digest over bytes that arrive in any number of pieces and gives it out raw or
 * as text. Update gathers bytes in m_buffer and passes each full 64-byte block to CompressBlock,
 * which folds it into m_state; Final pads the message and turns the state into m_digest. The order
 * is Reset (the constructor does it), Update or DigestFile, Final, then FormatDigest or
 * CopyDigest, which read only m_digest.
 */
#include "session/Sha1Hash.h"

#include "win/Path.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

UINT Rol(UINT v, int n)
{
    return (v << n) | (v >> (32 - n));
}

} // namespace

CSha1Hash::CSha1Hash()
{
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_digest, 0, sizeof m_digest);
    std::memset(m_workspace, 0, sizeof m_workspace);
    Reset();
}

CSha1Hash::~CSha1Hash()
{
    Reset();
}

void CSha1Hash::Reset()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xEFCDAB89;
    m_state[2] = 0x98BADCFE;
    m_state[3] = 0x10325476;
    m_state[4] = 0xC3D2E1F0;
    m_count[0] = 0;
    m_count[1] = 0;
}

void CSha1Hash::CompressBlock(UINT state[5], const BYTE block[64], UINT w[16])
{
    for (int i = 0; i < 16; ++i)
        w[i] = UINT(block[4 * i]) << 24 | UINT(block[4 * i + 1]) << 16 |
               UINT(block[4 * i + 2]) << 8 | UINT(block[4 * i + 3]);
    UINT a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int t = 0; t < 80; ++t)
    {
        // The schedule is kept in a ring of sixteen words.
        UINT wt;
        if (t < 16)
            wt = w[t];
        else
        {
            // Slots t+13, t+8, t+2 and t modulo 16 hold the words of 3, 8, 14 and 16 rounds ago:
            // for t = 16 these are slots 13, 8, 2 and 0. The new word replaces the one in slot 0,
            // which no later round needs.
            wt = Rol(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
            w[t & 15] = wt;
        }
        UINT f, k;
        if (t < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        }
        else if (t < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        }
        else if (t < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        UINT temp = Rol(a, 5) + f + e + k + wt;
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = temp;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void CSha1Hash::Update(const BYTE* pData, UINT nLength)
{
    if (pData == nullptr || nLength == 0)
        return;
    UINT used = (m_count[0] >> 3) & 63;
    UINT lowBits = nLength << 3;
    m_count[0] += lowBits;
    // A sum below its addend has wrapped, so one is carried to the high word; the three top bits
    // that the shift by 3 pushed out are added after it.
    if (m_count[0] < lowBits)
        ++m_count[1];
    m_count[1] += nLength >> 29;

    UINT i = 0;
    // With 60 bytes held and 70 given, 4 fill the buffer, the loop takes bytes 4 to 67 straight
    // from the input, and the last 2 start the buffer again.
    if (used + nLength > 63)
    {
        i = 64 - used;
        std::memcpy(m_buffer + used, pData, i);
        CompressBlock(m_state, m_buffer, m_workspace);
        for (; i + 63 < nLength; i += 64)
            CompressBlock(m_state, pData + i, m_workspace);
        used = 0;
    }
    std::memcpy(m_buffer + used, pData + i, nLength - i);
}

bool CSha1Hash::DigestFile(const char* szFileName)
{
    if (szFileName == nullptr)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(
        std::fopen(win::NativePath(szFileName).c_str(), "rb"), std::fclose);
    if (!file)
        return false;
    BYTE block[8000];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file.get())) > 0)
        Update(block, UINT(n));
    // Bytes read before an error stay in the running state, so after FALSE the object needs a
    // Reset.
    return std::ferror(file.get()) == 0;
}

void CSha1Hash::Final()
{
    // The length is saved before the padding, because Update counts the padding bytes too.
    BYTE count[8];
    for (int i = 0; i < 8; ++i)
        count[i] = BYTE(m_count[i < 4 ? 1 : 0] >> ((3 - (i & 3)) * 8));
    static const BYTE pad80 = 0x80, pad00 = 0;
    Update(&pad80, 1);
    // Stops 56 bytes into a block, so the 8 length bytes complete it and Update compresses the
    // last block: a 3-byte message gets 0x80 and 52 zeros.
    while ((m_count[0] & 504) != 448)
        Update(&pad00, 1);
    Update(count, 8);
    for (int i = 0; i < DIGEST_SIZE; ++i)
        m_digest[i] = BYTE(m_state[i >> 2] >> ((3 - (i & 3)) * 8));

    // Leave nothing of the message behind.
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_state, 0, sizeof m_state);
    std::memset(m_count, 0, sizeof m_count);
    std::memset(count, 0, sizeof count);
    // An all-zero block makes an all-zero schedule, which clears the message words from
    // m_workspace.
    CompressBlock(m_state, m_buffer, m_workspace);
}

BOOL CSha1Hash::FormatDigest(char* szReport, size_t nSize, BYTE nReportType) const
{
    if (szReport == nullptr || nSize == 0)
        return FALSE;
    std::string text;
    if (nReportType == REPORT_HEX || nReportType == REPORT_DIGIT)
    {
        size_t len = strnlen(szReport, nSize);
        if (len == nSize)
            return FALSE; // not terminated within the buffer
        text.assign(szReport, len);
        char piece[8];
        for (int i = 0; i < DIGEST_SIZE; ++i)
        {
            std::snprintf(piece, sizeof piece, nReportType == REPORT_HEX ? "%s%02X" : "%s%u",
                          i == 0 ? "" : " ", unsigned(m_digest[i]));
            text += piece;
        }
    }
    else
        text = "Error: Unknown report type!";
    if (text.size() + 1 > nSize)
        return FALSE;
    std::memcpy(szReport, text.c_str(), text.size() + 1);
    return TRUE;
}

void CSha1Hash::CopyDigest(BYTE* pDest) const
{
    if (pDest != nullptr)
        std::memcpy(pDest, m_digest, DIGEST_SIZE);
}
