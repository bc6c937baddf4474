/*
 * Draws a 32-bit number into a picture's luma as 32 columns of two blocks and reads it back from a
 * YUY2 picture. The blocks of a column have opposite brightness, light on top meaning 1, which
 * lets the reader reject a picture without a stamp. Both directions go from the highest bit at the
 * left.
 */
#include "simmedia/SimStamp.h"

namespace
{
constexpr BYTE kDark = 16;
constexpr BYTE kLight = 235;

void FillBlock(BYTE* pLuma, int nPitch, int nX, int nY, BYTE byValue)
{
    for (int y = 0; y < kSimStampBlockHeight; ++y)
    {
        BYTE* pRow = pLuma + size_t(nY + y) * nPitch + nX;
        for (int x = 0; x < kSimStampBlockWidth; ++x)
            pRow[x] = byValue;
    }
}

// Mean luma of the middle of a block of a YUY2 picture.
int BlockLuma(const BYTE* pYuy2, int nWidth, int nX, int nY)
{
    int nSum = 0;
    int nCount = 0;
    // The edges of the block are left out, because lossy coding smears them into the neighbours.
    for (int y = nY + 4; y < nY + kSimStampBlockHeight - 4; ++y)
    {
        for (int x = nX + 2; x < nX + kSimStampBlockWidth - 2; ++x)
        {
            // YUY2 takes two bytes a pixel, luma first: pixel 3 of the top row is at byte 6.
            nSum += pYuy2[(size_t(y) * nWidth + x) * 2];
            ++nCount;
        }
    }
    return nSum / nCount;
}
} // namespace

void DrawSimStamp(BYTE* pLuma, int nPitch, int nWidth, int nHeight, DWORD dwValue)
{
    if (nWidth < kSimStampWidth || nHeight < kSimStampHeight)
        return;
    for (int bit = 0; bit < 32; ++bit)
    {
        const bool bSet = (dwValue >> (31 - bit)) & 1;
        FillBlock(pLuma, nPitch, bit * kSimStampBlockWidth, 0, bSet ? kLight : kDark);
        FillBlock(pLuma, nPitch, bit * kSimStampBlockWidth, kSimStampBlockHeight,
                  bSet ? kDark : kLight);
    }
}

bool ReadSimStamp(const BYTE* pYuy2, int nWidth, int nHeight, DWORD* pdwCamera, DWORD* pdwFrame)
{
    if (!pYuy2 || nWidth < kSimStampWidth || nHeight < kSimStampHeight)
        return false;
    DWORD dwValue = 0;
    for (int bit = 0; bit < 32; ++bit)
    {
        const int nTop = BlockLuma(pYuy2, nWidth, bit * kSimStampBlockWidth, 0);
        const int nBottom =
            BlockLuma(pYuy2, nWidth, bit * kSimStampBlockWidth, kSimStampBlockHeight);
        const bool bTop = nTop >= 128;
        // Both halves on the same side of 128 cannot be a drawn bit.
        if (bTop == (nBottom >= 128))
            return false;
        dwValue = (dwValue << 1) | (bTop ? 1 : 0);
    }
    // A value of 0x02000005 is camera 2, frame 5.
    if (pdwCamera)
        *pdwCamera = dwValue >> 24;
    if (pdwFrame)
        *pdwFrame = dwValue & 0xFFFFFF;
    return true;
}
