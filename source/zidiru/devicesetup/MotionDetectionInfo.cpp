/*
 * Edits one block of motion areas in memory and converts it to and from the older 16-camera form.
 * GetArea and SetArea share the same two checks, one on camera and slot and one on the rectangle,
 * so a bad rectangle is refused going in and reads as empty coming out. The file methods add path,
 * size and read or write handling around FromOld and ToOld, which copy whole arrays and so need
 * both layouts to agree element for element.
 */
#include "devicesetup/MotionDetectionInfo.h"

#include "devicesetup/SetupBlockFile.h"
#include "win/Path.h"

#include <cstring>
#include <sys/stat.h>

namespace
{
enum
{
    kLeft,
    kTop,
    kRight,
    kBottom
};
// The two library words of a camera's entry.
enum
{
    kGridColumns,
    kGridRows
};
// The older file holds the first 16 cameras.
static_assert(sizeof(tagMDSETUP16) == kMotionSetupFileBytes);
} // namespace

BOOL CMotionDetectionInfoEx::InRange(int nCamera, int nSlot)
{
    return nCamera >= 0 && nCamera < CAMERAS && nSlot >= 0 && nSlot < AREAS;
}

// Equal edges pass, so the all-zero rectangle that empties a slot is valid. An edge of 4096 passes
// and 4097 does not; left and top need no upper limit of their own because they cannot exceed
// right and bottom.
BOOL CMotionDetectionInfoEx::IsPictureArea(const int32_t (&rect)[4])
{
    return rect[kLeft] >= 0 && rect[kTop] >= 0 && rect[kLeft] <= rect[kRight] &&
           rect[kTop] <= rect[kBottom] && rect[kRight] <= MAX_PICTURE_EDGE &&
           rect[kBottom] <= MAX_PICTURE_EDGE;
}

BOOL CMotionDetectionInfoEx::GetArea(int nCamera, int nSlot, tagRECT* pRect) const
{
    if (!pRect || !InRange(nCamera, nSlot))
        return FALSE;
    const int32_t(&rect)[4] = MDSetupEx.area[nCamera].rect[nSlot];
    if (!IsPictureArea(rect))
    {
        *pRect = tagRECT{0, 0, 0, 0};
        return TRUE;
    }
    *pRect = tagRECT{rect[kLeft], rect[kTop], rect[kRight], rect[kBottom]};
    return TRUE;
}

BOOL CMotionDetectionInfoEx::SetArea(int nCamera, int nSlot, const tagRECT& rect)
{
    const int32_t area[4] = {int32_t(rect.left), int32_t(rect.top), int32_t(rect.right),
                             int32_t(rect.bottom)};
    if (!InRange(nCamera, nSlot) || !IsPictureArea(area))
        return FALSE;
    std::memcpy(MDSetupEx.area[nCamera].rect[nSlot], area, sizeof area);
    return TRUE;
}

BOOL CMotionDetectionInfoEx::DeleteElement(int nCamera, int nSlot)
{
    if (!InRange(nCamera, nSlot))
        return FALSE;
    auto& rects = MDSetupEx.area[nCamera].rect;
    // Copying upwards reads each slot before it is overwritten. Deleting slot 1 moves 2 to 1, 3 to
    // 2 and 4 to 3; deleting slot 4 skips the loop and only clears.
    for (int slot = nSlot; slot + 1 < AREAS; ++slot)
        std::memcpy(rects[slot], rects[slot + 1], sizeof rects[slot]);
    std::memset(rects[AREAS - 1], 0, sizeof rects[AREAS - 1]);
    return TRUE;
}

BOOL CMotionDetectionInfoEx::UpdateSize(int nWidth, int nHeight, int nStep, int nCamera)
{
    if (nCamera < 0 || nCamera >= CAMERAS || nStep <= 0 || nWidth < 0 || nHeight < 0 ||
        nWidth > MAX_PICTURE_EDGE || nHeight > MAX_PICTURE_EDGE)
        return FALSE;
    // Whole cells only: with a step of 16, a height of 360 gives 22 rows and the last 8 pixels
    // count for none.
    MDSetupEx.area[nCamera].nValue[kGridColumns] = nWidth / nStep;
    MDSetupEx.area[nCamera].nValue[kGridRows] = nHeight / nStep;
    return TRUE;
}

void CMotionDetectionInfoEx::CleanBuf()
{
    MDSetupEx = tagMDSETUPEX{};
}

BOOL CMotionDetectionInfoEx::FromOld(const BYTE* pData, size_t nLength)
{
    if (!pData || nLength != size_t(kMotionSetupFileBytes))
        return FALSE;
    // The bytes go through a local record because pData need not be aligned for one.
    tagMDSETUP16 old;
    std::memcpy(&old, pData, sizeof old);
    std::memcpy(MDSetupEx.area, old.area, sizeof old.area);
    std::memcpy(MDSetupEx.bySensitivity, old.bySensitivity, sizeof old.bySensitivity);
    std::memcpy(MDSetupEx.byUpdate, old.byUpdate, sizeof old.byUpdate);
    std::memcpy(MDSetupEx.byReserved, old.byReserved, sizeof old.byReserved);
    return TRUE;
}

void CMotionDetectionInfoEx::ToOld(tagMDSETUP16* pOld) const
{
    std::memcpy(pOld->area, MDSetupEx.area, sizeof pOld->area);
    std::memcpy(pOld->bySensitivity, MDSetupEx.bySensitivity, sizeof pOld->bySensitivity);
    std::memcpy(pOld->byUpdate, MDSetupEx.byUpdate, sizeof pOld->byUpdate);
    std::memcpy(pOld->byReserved, MDSetupEx.byReserved, sizeof pOld->byReserved);
}

BOOL CMotionDetectionInfoEx::ReadOld(LPCSTR pszPath)
{
    if (!pszPath)
        return FALSE;
    struct stat st;
    if (stat(win::NativePath(pszPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != kMotionSetupFileBytes)
        return FALSE;
    BYTE file[kMotionSetupFileBytes];
    return ReadBlockFile(pszPath, file, sizeof file) && FromOld(file, sizeof file);
}

BOOL CMotionDetectionInfoEx::WriteOld(LPCSTR pszPath) const
{
    if (!pszPath)
        return FALSE;
    // Zeroed first, so a field ToOld does not copy is written as zero.
    tagMDSETUP16 old{};
    ToOld(&old);
    return WriteBlockFile(pszPath, &old, sizeof old);
}

void CMotionDetectionInfoEx::CopyData(tagMDSETUPEX* pDestination, const tagMDSETUPEX* pSource)
{
    // A block is not copied onto itself, since memcpy must not be given overlapping ranges.
    if (pDestination && pSource && pDestination != pSource)
        std::memcpy(pDestination, pSource, sizeof *pDestination);
}

BOOL CMotionDetectionInfoEx::SameData(const tagMDSETUPEX& a, const tagMDSETUPEX& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
