// A local data set opened for playing: the index box files of one folder ("*.bix", with their
// data files "*.qbx") read into one time-ordered index, and the frame moves the play threads
// ask for. The base of the sources of backup data sets, removable disks, the station's stored
// live pictures and kept remote-search data.
//
// Create, Close, ReadFrame: the play thread (or its owner before the thread runs).
// SetCameraSelect and SearchStop: any thread. The month and zone queries: any thread once
// created (the index does not change afterwards).
#pragma once

#include "qdb/ConstitutionData2.h"
#include "qdb/QFrame2.h"
#include "qdb/TotalIndexManager2.h"

#include <atomic>
#include <memory>

class CReadController2
{
public:
    enum
    {
        RC_END_OF_DATA = 2801, // no frame further this way
        RC_NOT_FOUND = 2808,   // no frame with that frame id
        RC_BAD_RECORD = 2809,  // an index record that does not lead to its frame
        RC_NOT_CREATED = 2810,
        RC_NO_BOXES = 2813, // the folder holds no readable box
        RC_STOPPED = 2812,  // SearchStop during the move
    };
    // Read modes: bits of the play threads' modes.
    enum : DWORD
    {
        READ_KEY_ONLY = 0x10,
        READ_AT_TIME = 0x10000,
        READ_FORWARD = 0x20000,
        READ_BACKWARD = 0x40000,
        READ_ONE_CAMERA = 0x80000,
        READ_FROM_ID = 0x100000,
    };
    // The largest frame record a box may give (index, picture and sound at their limits).
    static constexpr DWORD MAX_FRAME_RECORD = 64u + 8u * 1048576u + 1048576u;

    CReadController2();
    CReadController2(const CReadController2&) = delete;
    CReadController2& operator=(const CReadController2&) = delete;
    virtual ~CReadController2();

    // Opens the data set of the folder: 0, RC_NO_BOXES (no readable box file) or
    // RC_NOT_CREATED (no folder). pSiteInfo (copied) gives the zone; none: the station's.
    int Create(LPCSTR pszFolder, const GUID& suid, const CQIFManager* pSiteInfo);
    void Close();
    BOOL IsCreated() const { return m_bCreated; }

    // Moves to the next frame that the mode lets count and reads it into *ppFrame (the
    // caller's): a seek to the time (READ_AT_TIME), a start at the frame id (READ_FROM_ID,
    // that frame included, or the nearest the way of the move when it is gone), or the next
    // frame from the position. Cameras: the one given (READ_ONE_CAMERA) or the selected ones
    // (nCamera -1); READ_KEY_ONLY counts key frames only; sound frames count only in reads of
    // the selected cameras without READ_FROM_ID. 0, RC_END_OF_DATA, RC_BAD_RECORD,
    // RC_STOPPED or RC_NOT_CREATED.
    int ReadFrame(DWORD dwMode, const CQTime* pTime, int nCamera, const tagBOX_FRAMEID2* pStart,
                  CQFrame2** ppFrame);
    // nStop nonzero ends a move under way; every move starts afresh.
    void SearchStop(int nStop) { m_nStop = nStop; }
    int SetCameraSelect(DWORD dwMask)
    {
        m_dwCameraMask = dwMask;
        return 0;
    }

    CConstitutionData2* GetConstitutionData() { return m_bCreated ? &m_constitution : nullptr; }
    CTotalIndexManager2* GetIndexManager() { return m_bCreated ? &m_index : nullptr; }
    // The days of a month holding recordings (bit n-1 for day n) in the site's local time.
    int GetMonthInDay(const CQTime& month, int nValue, DWORD* pdwDayMask) const;
    // The site's bias (minutes, UTC = local + bias) at the two times; 0, or RC_NOT_CREATED.
    int GetTimeZone(const CQTime& start, const CQTime& end, long* plStartBias,
                    long* plEndBias) const;

private:
    void AddBoxItems(const tagBOXFILEENTRY& entry, DWORD dwBox);
    // The position a move starts from, -1 or GetCount() when none.
    int StartPosition(DWORD dwMode, const CQTime* pTime, const tagBOX_FRAMEID2* pStart,
                      BOOL* pbInclude) const;
    BOOL Counts(const tagBOXITEM& item, DWORD dwMode, int nCamera) const;
    int ReadItem(const tagBOXITEM& item, CQFrame2** ppFrame);

    BOOL m_bCreated = FALSE;
    CConstitutionData2 m_constitution;
    CTotalIndexManager2 m_index;
    int m_nPosition = -1;
    std::atomic<DWORD> m_dwCameraMask{0xFFFFFFFF};
    std::atomic<int> m_nStop{0};
    // The data file of the box read last, kept open for the next read.
    struct OpenData;
    std::unique_ptr<OpenData> m_pData;
};
