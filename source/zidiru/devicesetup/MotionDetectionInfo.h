// CMotionDetectionInfoEx: the motion areas of a site's cameras as the motion detection record
// (type 15, tagMDSETUPEX) holds them, and their older file "MDSetup.dat" (the 16-camera form,
// tagMDSETUP16). Each camera has five area slots kept packed: an area with a bottom edge of 0
// ends the camera's list. Any thread, one object per thread.
#pragma once

#include "setup/SetupRecords.h"
#include "win/WinTypes.h"

#include <cstddef>

class CMotionDetectionInfoEx
{
public:
    static constexpr int CAMERAS = 32;
    static constexpr int AREAS = 5;
    // No site records a picture with an edge longer than this; an area beyond it is no area.
    static constexpr int MAX_PICTURE_EDGE = 4096;

    CMotionDetectionInfoEx() = default;

    // The area of a camera (from 0) in a slot (0 to 4), in picture pixels. FALSE for a camera or
    // slot out of range. An area the record holds outside the picture bounds (negative, reversed
    // or beyond MAX_PICTURE_EDGE) reads as empty.
    BOOL GetArea(int nCamera, int nSlot, tagRECT* pRect) const;
    // FALSE for a camera or slot out of range or an area outside the picture bounds (all zero
    // empties the slot).
    BOOL SetArea(int nCamera, int nSlot, const tagRECT& rect);
    // Removes one area; the later areas of the camera move down one slot and the last is empty.
    BOOL DeleteElement(int nCamera, int nSlot);
    // The picture size the camera records at, as the motion grid of nStep-pixel cells the site
    // works on (the two library words of the camera's entry: columns and rows).
    BOOL UpdateSize(int nWidth, int nHeight, int nStep, int nCamera);
    // Every area, value, sensitivity and flag zero.
    void CleanBuf();

    // "MDSetup.dat": exactly kMotionSetupFileBytes bytes, cameras 1 to 16; the block's cameras
    // 17 to 32 are left as they are. FALSE (block unchanged) for a file of any other size.
    BOOL ReadOld(LPCSTR pszPath);
    // Written beside the path and renamed over it; FALSE when it could not be written whole.
    BOOL WriteOld(LPCSTR pszPath) const;
    // The conversions the two use, on bytes in memory.
    BOOL FromOld(const BYTE* pData, size_t nLength);
    void ToOld(tagMDSETUP16* pOld) const;

    static void CopyData(tagMDSETUPEX* pDestination, const tagMDSETUPEX* pSource);
    // TRUE when the two blocks hold the same bytes.
    static BOOL SameData(const tagMDSETUPEX& a, const tagMDSETUPEX& b);

    tagMDSETUPEX MDSetupEx{};

private:
    static BOOL InRange(int nCamera, int nSlot);
    static BOOL IsPictureArea(const int32_t (&rect)[4]);
};
