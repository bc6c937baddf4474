/*
 * Plays the frames of a folder of boxes as one sequence. Create reads the index of each box in use
 * into m_index and sorts it, so that a read can pass from one box to the next. ReadFrame chooses a
 * start, steps until Counts accepts an item and ReadItem delivers its frame, and keeps the place
 * in m_nPosition for the next relative read. The data file last used stays open in m_pData. Reads
 * before a successful Create return RC_NOT_CREATED.
 */
#include "qdb/ReadController2.h"

#include "qdb/BoxIndexFile.h"
#include "win/Path.h"
#include "win/WinError.h"

#include "BoxFileIo.h"
#include "BoxReadWindow.h"
#include "QdbTrace.h"

#include <cstring>
#include <filesystem>

namespace
{
// A move looks at the stop request this often (items), so a long scan ends soon after it.
constexpr int kStopCheckItems = 1024;

BOOL SameId(const tagBOX_FRAMEID2& a, const tagBOX_FRAMEID2& b)
{
    return a.dwID1 == b.dwID1 && a.dwID2 == b.dwID2;
}

// These records carry a time and a camera but no frame id, so the id is composed from them.
// ReadItem compares it with the id inside the frame, so a change in this conversion would make
// good frames be refused.
tagBOXITEM ItemOf(const tagBIX_RECORD40& record, DWORD dwBox)
{
    CQTime time;
    BoxRecordTimeToQTime(time, &record.dwSeconds, nullptr);
    tagBOXITEM item{};
    item.id = QMakeFrameId(record.byCamera, DWORD(time.GetTotalDay()), DWORD(time.GetCSecPDay()));
    item.dwOffset = record.dwOffset;
    item.dwLength = record.dwLength;
    item.dwBox = dwBox;
    item.byFrameType = record.byFrameType;
    item.byFlags = record.byFlags & QINDEX_FLAG_AUDIO;
    return item;
}

tagBOXITEM ItemOf(const tagBIX_RECORD60& record, DWORD dwBox)
{
    tagBOXITEM item{};
    item.id = record.id;
    item.dwOffset = record.dwOffset;
    item.dwLength = record.dwLength;
    item.dwBox = dwBox;
    item.byFrameType = record.byFrameType;
    item.byFlags = BYTE(record.dwFlags & QINDEX_FLAG_AUDIO);
    return item;
}

// Records that point at nothing a frame could be are left out when the box is read.
bool IsPlausible(const tagBOXITEM& item)
{
    // The camera limit matters to Counts, which shifts the mask by that number; the upper length
    // limit bounds the buffer that ReadItem allocates.
    return QFrameIdCamera(item.id) < 32 && item.dwLength >= sizeof(tagBOX_INDEX2) &&
           item.dwLength <= CReadController2::MAX_FRAME_RECORD;
}

// A box whose index cannot be opened simply adds no items, and the other boxes still play.
template <class File>
void AddItems(const tagBOXFILEENTRY& entry, DWORD dwBox, CTotalIndexManager2& index)
{
    File file;
    if (!file.Open(&entry))
    {
        QdbTrace("box %s: index not read (%u)", entry.szPath, GetLastError());
        return;
    }
    for (int i = 0; i < file.GetCount(); ++i)
    {
        const auto* pRecord = file.GetAt(i);
        if (!pRecord->dwInUse)
            continue;
        const tagBOXITEM item = ItemOf(*pRecord, dwBox);
        if (IsPlausible(item))
            index.Add(item);
    }
}
} // namespace

// The one data file kept open between reads, together with its read window; dwBox tells whether it
// serves the next item.
struct CReadController2::OpenData
{
    DWORD dwBox;
    CBoxFileIo file;
    CBoxReadWindow window;
};

CReadController2::CReadController2() = default;
CReadController2::~CReadController2() = default;

int CReadController2::Create(LPCSTR pszFolder, const GUID& suid, const CQIFManager* pSiteInfo)
{
    Close();
    CBoxFileList list;
    if (!pszFolder || !list.Load(pszFolder))
    {
        // Without a folder Load was not called, so there is no last error to ask for and a fixed
        // code stands in. A bad path or parameter becomes RC_NOT_CREATED, other failures
        // RC_NO_BOXES.
        const DWORD dwError = pszFolder ? GetLastError() : DWORD(ERROR_INVALID_PARAMETER);
        QdbTrace("data set %s not opened (%u)", pszFolder ? pszFolder : "(none)", dwError);
        return dwError == ERROR_PATH_NOT_FOUND || dwError == ERROR_INVALID_PARAMETER
                   ? RC_NOT_CREATED
                   : RC_NO_BOXES;
    }
    const CQIFManager siteInfo = pSiteInfo ? *pSiteInfo : CQIFManager();
    m_constitution.Reset(win::NativePath(pszFolder), suid, siteInfo);
    m_index.SetTimeZone(siteInfo.GetTimeZoneInfo());
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const tagBOXFILEENTRY& entry = *list.GetAt(i);
        if (entry.nSortValue < 0 || entry.nRecordCount < 1)
            continue; // a box not in use
        // A box's number is its place in m_constitution, taken before AddBox. ReadItem finds the
        // path by it, so boxes skipped above must not use up a number.
        const DWORD dwBox = DWORD(m_constitution.GetBoxCount());
        m_constitution.AddBox(entry);
        if (entry.nVersion == int(QBIX_VERSION_40))
            AddItems<CBoxIndex40File>(entry, dwBox, m_index);
        else
            AddItems<CBoxIndex60File>(entry, dwBox, m_index);
    }
    // Items arrive box by box, and the reads walk the index by position, so sorting has to follow
    // the last Add.
    m_index.Sort();
    m_nPosition = -1;
    m_bCreated = TRUE;
    return 0;
}

void CReadController2::Close()
{
    m_bCreated = FALSE;
    m_index.Clear();
    m_constitution.Reset(std::string(), GUID{}, CQIFManager());
    m_pData.reset();
    m_nPosition = -1;
}

// Sets *pbInclude when the returned item is itself a candidate. The result may lie outside the
// index, which ReadFrame treats as the end of the data.
int CReadController2::StartPosition(DWORD dwMode, const CQTime* pTime,
                                    const tagBOX_FRAMEID2* pStart, BOOL* pbInclude) const
{
    const BOOL bBackward = (dwMode & READ_BACKWARD) != 0;
    *pbInclude = TRUE;
    if ((dwMode & READ_FROM_ID) && pStart)
    {
        const int i = m_index.Find(*pStart, bBackward);
        if (i >= 0)
            return i;
        // Gone (a box removed meanwhile): the nearest frame the way of the move.
        const CQTime time(LONG(QFrameIdDay(*pStart)), LONG(QFrameIdCSec(*pStart)));
        // With frames at times 10, 20 and 30 and a start of 25, backward gives 2 - 1 = 1, the
        // frame at 20, and forward gives 2, the frame at 30.
        return bBackward ? m_index.UpperBound(time) - 1 : m_index.LowerBound(time);
    }
    if ((dwMode & READ_AT_TIME) && pTime)
        return bBackward ? m_index.UpperBound(*pTime) - 1 : m_index.LowerBound(*pTime);
    *pbInclude = FALSE;
    return m_nPosition;
}

BOOL CReadController2::Counts(const tagBOXITEM& item, DWORD dwMode, int nCamera) const
{
    const int nItemCamera = int(QFrameIdCamera(item.id));
    const BOOL bSound = (item.byFlags & QINDEX_FLAG_AUDIO) != 0;
    // Reads of one camera and from a frame id look for pictures (a key frame, a catch-up, the
    // sound's position); sound counts in the reads of the selected cameras only.
    if ((dwMode & (READ_ONE_CAMERA | READ_FROM_ID)) && bSound)
        return FALSE;
    // A camera number of 0 or more selects that camera even without READ_ONE_CAMERA, and the mask
    // is then not consulted. The flag with a negative number matches nothing.
    if ((dwMode & READ_ONE_CAMERA) || nCamera >= 0)
    {
        if (nItemCamera != nCamera)
            return FALSE;
    }
    else if (!((m_dwCameraMask.load() >> nItemCamera) & 1))
        return FALSE;
    if (dwMode & READ_KEY_ONLY)
        return item.byFrameType == QFRAME_TYPE_KEY && !bSound;
    return TRUE;
}

int CReadController2::ReadFrame(DWORD dwMode, const CQTime* pTime, int nCamera,
                                const tagBOX_FRAMEID2* pStart, CQFrame2** ppFrame)
{
    if (!ppFrame)
        return RC_BAD_RECORD;
    *ppFrame = nullptr;
    if (!m_bCreated)
        return RC_NOT_CREATED;
    m_nStop = 0;
    const int step = (dwMode & READ_BACKWARD) ? -1 : 1;
    BOOL bInclude = FALSE;
    const int nStart = StartPosition(dwMode, pTime, pStart, &bInclude);
    const int nCount = m_index.GetCount();
    int nLooked = 0;
    for (int p = bInclude ? nStart : nStart + step; p >= 0 && p < nCount; p += step)
    {
        // The first look comes at item 1024, so a read that ends sooner is not stopped. Stopping
        // leaves m_nPosition as it was.
        if (++nLooked % kStopCheckItems == 0 && m_nStop)
            return RC_STOPPED;
        const tagBOXITEM& item = m_index.GetAt(p);
        if (!Counts(item, dwMode, nCamera))
            continue;
        const int r = ReadItem(item, ppFrame);
        if (r == RC_BAD_RECORD)
            continue; // a damaged frame is passed over, the others still play
        m_nPosition = p;
        return r;
    }
    // Parks just outside the index: with 50 items a forward read ends at 50, and a relative
    // backward read then starts at 49.
    m_nPosition = step < 0 ? -1 : nCount;
    return RC_END_OF_DATA;
}

int CReadController2::ReadItem(const tagBOXITEM& item, CQFrame2** ppFrame)
{
    if (!m_pData || m_pData->dwBox != item.dwBox)
    {
        m_pData.reset();
        const std::string path = m_constitution.GetBox(int(item.dwBox)).path + QBIX_DATA_EXT;
        // Kept even when the file did not open, so further items of the same box are refused below
        // without another attempt.
        m_pData.reset(new OpenData{item.dwBox, CBoxFileIo(path.c_str()), CBoxReadWindow()});
    }
    const CBoxFileIo& file = m_pData->file;
    // Added in 64 bits: an offset of 4294967000 plus a length of 1000 would wrap to 704 in 32 bits
    // and pass the check.
    if (!file.IsOpen() || uint64_t(item.dwOffset) + item.dwLength > file.GetSize())
    {
        QdbTrace("box %u: frame at %u (%u bytes) outside its data file", item.dwBox, item.dwOffset,
                 item.dwLength);
        return RC_BAD_RECORD;
    }
    BYTE* pData = new BYTE[item.dwLength];
    if (!m_pData->window.Read(file, pData, item.dwLength, item.dwOffset))
    {
        delete[] pData;
        return RC_BAD_RECORD;
    }
    auto pFrame = std::make_unique<CQFrame2>();
    // The frame must be the one its index record names, or the moves would lose their place.
    if (!pFrame->Create(pData, item.dwLength, 0) || !SameId(pFrame->GetIndex()->id, item.id))
    {
        QdbTrace("box %u: record at %u is not the frame its index names", item.dwBox,
                 item.dwOffset);
        return RC_BAD_RECORD;
    }
    *ppFrame = pFrame.release();
    return 0;
}

// Answered from the index alone, without opening a data file.
int CReadController2::GetMonthInDay(const CQTime& month, int nValue, DWORD* pdwDayMask) const
{
    if (!m_bCreated)
    {
        if (pdwDayMask)
            *pdwDayMask = 0;
        return RC_NOT_CREATED;
    }
    return m_index.SearchMonthInDate(month, nValue, pdwDayMask);
}

// The two biases are worked out separately, because daylight saving may begin or end between the
// two times.
int CReadController2::GetTimeZone(const CQTime& start, const CQTime& end, long* plStartBias,
                                  long* plEndBias) const
{
    if (!m_bCreated)
        return RC_NOT_CREATED;
    const TIME_ZONE_INFORMATION& zone = m_constitution.GetSiteInformation().GetTimeZoneInfo();
    const auto bias = [&zone](const CQTime& t, long* pl)
    {
        SYSTEMTIME st;
        int bDaylight = 0;
        if (!t.GetLocalSystemTime(&zone, &st, &bDaylight))
            return FALSE;
        if (pl)
            *pl = zone.Bias + (bDaylight ? zone.DaylightBias : zone.StandardBias);
        return TRUE;
    };
    // A failure at the start time ends the test, and *plEndBias is then not written.
    return bias(start, plStartBias) && bias(end, plEndBias) ? 0 : RC_NOT_CREATED;
}
