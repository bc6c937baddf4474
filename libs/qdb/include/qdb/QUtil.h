// Small helpers of the recorded-data library, all static.
#pragma once

#include "afx/String.h"
#include "qdb/QDBFormat.h"
#include "win/WinTypes.h"

class CQFrame2;

class CQUtil
{
public:
    // The text of a registry value; empty when the key or the value is missing.
    static CString GetRegValueString(HKEY hRoot, LPCSTR pszKey, LPCSTR pszValue);
    // Writes a text value, creating the key; FALSE on failure.
    static BOOL SetRegValue(HKEY hRoot, LPCSTR pszKey, LPCSTR pszValue, LPCSTR pszText);

    // A site's unique id as text, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper-case hex);
    // it names the site's folders.
    static CString SUIDToString(const GUID& suid);
    // The reverse, also taking lower case and surrounding braces. FALSE for anything else.
    static BOOL StringToSUID(LPCSTR pszText, GUID* pSUID);

    // Results of WaterMarkCheck; the play threads keep WATERMARK_UNCHECKED while checking is off.
    // The console shows 0 as the verified picture (green) and 1 as the failed one (red).
    enum
    {
        WATERMARK_OK = 0,       // the picture is the one the recorder marked
        WATERMARK_FAILED = 1,   // no mark, or the picture differs from its mark
        WATERMARK_UNCHECKED = 2 //
    };
    // Verifies the mark a recorder puts in a frame's index (see docs/formats.md).
    // pReserved is unused (NULL).
    static int WaterMarkCheck(const CQFrame2* pFrame, void* pReserved);
    // The mark for a picture, as a recorder writes it into the index (the simulator, tests).
    static void WaterMarkSet(tagBOX_INDEX2& index, const BYTE* pVideo, DWORD dwLength);
    // 0 when the two ids name the same frame; else negative or positive as a is earlier or
    // later (day, centisecond, then camera).
    static int FrameIDCompareTime(const tagBOX_FRAMEID2& a, const tagBOX_FRAMEID2& b);
    // Free space of the drive or folder in whole MB (2^20 bytes), 64-bit so that drives with
    // more than 4 GB free count right. FALSE when the path does not exist. pReserved is unused.
    static BOOL GetDiskFreeSpaceA(LPCSTR pszRoot, void* pReserved, ULONGLONG* pqwFreeMB);
    // TRUE for a folder itself, not for a symbolic link to one.
    static BOOL IsDirectory(LPCSTR pszPath);
    // Creates the folder and the folders above it; TRUE when it exists afterwards.
    static BOOL MakeDirectory(LPCSTR pszPath);
    // The letters of the drives of the chosen kinds (removable, fixed, network, CD, RAM disk),
    // A to Z, as a zero-terminated string in pszBuffer (at most nBufferSize - 1 letters).
    // Returns the number of letters written.
    static int GetLocalDrives(int bRemovable, int bFixed, int bRemote, int bCdRom, int bRamDisk,
                              char* pszBuffer, int nBufferSize);
    // The pause in milliseconds after each played frame for a delay step 0..50 (20 ms a step;
    // steps outside are held at the ends).
    static int GetDelay(int nStep);
    static constexpr int DELAY_STEP_MAX = 50;
    static constexpr int DELAY_MS_PER_STEP = 20;
    // A new frame holding a copy of the record; FALSE (nothing made) for an empty frame.
    static BOOL CopyQFrame(CQFrame2** ppCopy, const CQFrame2* pFrame);
};
