// Requests for a site's recorded data over the video link: box headers (305), frame ids by time
// (311), index lists (309), frames (307), the days of a month that hold recordings (313) and the
// summary of a day (655). The caller's thread blocks until the session thread has stored the
// reply, the site aborts (304) or the wait runs out. Every request returns 0 or 3001.
#pragma once

#include "afx/CriticalSection.h"
#include "qdb/QDBFormat.h"
#include "win/Sync.h"
#include "win/WinTypes.h"

#include <memory>
#include <vector>

class CQIFManager;
class CServiceManager;
class CSiteLink;
class CQTime;
class CQFrame;
class CQFrame2;
class CSIhBoxFileIndex;
class CSIBoxFrameID;
class CSIBoxIndex;

// Result of a request that got no usable answer (time-out, abort, a reply of the wrong size).
constexpr int INDEX_REQUEST_FAILED = 3001;

// The day summary: 1500 minutes of 64 int32 (a kind per camera, -1 none; a value per camera).
constexpr int INTELLI_SEARCH_MINUTES = 1500;
constexpr int INTELLI_SEARCH_TABLE_SIZE = INTELLI_SEARCH_MINUTES * 256;

class CRemoteIndexRequester
{
public:
    CRemoteIndexRequester();
    virtual ~CRemoteIndexRequester();
    CRemoteIndexRequester(const CRemoteIndexRequester&) = delete;
    CRemoteIndexRequester& operator=(const CRemoteIndexRequester&) = delete;

    // The session's threads: the session whose site is asked and the link the requests go
    // through. A search holds the requester, not the session, so it may outlive its session.
    void Attach(const CServiceManager* pSession, CSiteLink* pLink);
    // The session, as it ends (its links closed): a request under way is aborted and later ones
    // fail at once, as on a lost link, so a search still holding the requester ends as then.
    void Detach();
    // Any thread: the site information the answers of a site that asks in the older forms are
    // converted with; null for a site on the newer forms, or when the session has gone.
    std::shared_ptr<const CQIFManager> OlderSiteInfo() const;

    int RequestBoxHeaderOld(DWORD dwBoxId, tagBOX_FILE_INDEXHDR* pHeader);
    int RequestBoxHeader(DWORD dwBoxId, CSIhBoxFileIndex* pHeader);
    int RequestFrameIdOld(LONG lTime, int nA, int nB, int* pnValue, int* pnP, int* pnQ, int* pnR,
                          tagBOX_FRAMEID* pId);
    int RequestFrameId(const CQTime& time, int nA, int nB, CQTime* pTimeOut, int* pnP, int* pnQ,
                       int* pnR, CSIBoxFrameID* pId);
    int RequestIndexListOld(DWORD dwBoxId, int nValue, tagBOX_INDEX* pEntries, int* pnCount);
    int RequestIndexList(DWORD dwBoxId, int nValue, CSIBoxIndex* pEntries, int* pnCount);
    int RequestFrameOld(DWORD dwBoxId, int nFrame, int nSelector, CQFrame** ppFrame);
    int RequestFrame(DWORD dwBoxId, int nFrame, int nSelector, CQFrame2** ppFrame);
    int RequestMonthInDayOld(LONG lMonth, int nValue, DWORD* pdwDayMask);
    int RequestMonthInDay(const CQTime& time, int nValue, DWORD* pdwDayMask);
    // bLan chooses the longer wait (1200 s, else 600 s).
    int RequestIntelliSearch(const CQTime& day, BYTE* pTable, BOOL bLan);

    // The session thread's half: replies 306, 308, 310, 312, 314 and 656, their whole body
    // (part 1 followed by part 2, WholeBody), are kept and wake the waiting request; 304 aborts
    // it. Nothing is kept while no request waits.
    void StoreReply(const void* pBody, int nSize);
    // TRUE for the replies StoreReply takes (not the abort).
    static BOOL IsReply(int nCommand);
    void Abort();

    // The replies' bodies as the site sends them (part 1 followed by part 2, wherever the site
    // split them), each checked against its record: TRUE with the fields filled, FALSE (nothing
    // filled) for a body that does not fit.
    // 306: a newer header of the asked box (magic, at most MAX_BOX_ITEMS items), its bytes
    // BOX_HEADER_KEPT to BOX_HEADER_KEPT + BOX_HEADER_CLEARED - 1 cleared.
    static BOOL ParseBoxHeader(const BYTE* pBody, size_t nSize, DWORD dwBoxId,
                               CSIhBoxFileIndex* pHeader);
    static BOOL ParseBoxHeaderOld(const BYTE* pBody, size_t nSize, DWORD dwBoxId,
                                  tagBOX_FILE_INDEXHDR* pHeader);
    // 312: the frame's time, its box, index-block number and the box's item count, its id.
    static BOOL ParseFrameId(const BYTE* pBody, size_t nSize, CQTime* pTimeOut, int* pnBox,
                             int* pnBlock, int* pnItems, CSIBoxFrameID* pId);
    static BOOL ParseFrameIdOld(const BYTE* pBody, size_t nSize, int* pnValue, int* pnBox,
                                int* pnBlock, int* pnItems, tagBOX_FRAMEID* pId);
    // 310: a count, then that many entries (40 bytes in the older form, QINDEX_WIRE_SIZE in the
    // newer), no more than *pnCount (room in, entries out).
    template <typename Entry>
    static BOOL ParseIndexList(const BYTE* pBody, size_t nSize, Entry* pEntries, int* pnCount);
    // 656: the day summary, whole or in the older 128-byte records, into a 384,000-byte table.
    static BOOL ParseIntelliSearch(const BYTE* pBody, size_t nSize, BYTE* pTable);
    // Items a box may hold; a header or a frame-id reply beyond it is refused.
    static constexpr int MAX_BOX_ITEMS = 4096 * 1024;
    // A box header keeps its first 60 bytes and its site code from byte 1084; the 1024 bytes
    // between are cleared.
    static constexpr size_t BOX_HEADER_KEPT = 60;
    static constexpr size_t BOX_HEADER_CLEARED = 1024;

private:
    // Asks for a box's index list (309) into the caller's room of *pnCount entries of the
    // older or newer form; *pnCount becomes the entries given.
    template <typename Entry>
    int RequestIndexListOf(DWORD dwBoxId, int nValue, Entry* pEntries, int* pnCount,
                           DWORD dwTimeout);
    // Asks for one frame record and loads it into a new frame of the caller's form with
    // load(frame, data, length).
    template <typename Frame, typename Load>
    int RequestFrameAs(DWORD dwBoxId, int nFrame, int nSelector, Frame** ppFrame, Load load);
    // Sends the request and waits; TRUE with the reply's body in `reply`.
    BOOL Request(int nCommand, const void* pPart2, int nLength2, DWORD dwTimeout,
                 std::vector<BYTE>& reply);
    // Request 313 in either form: the days of a month that hold recordings.
    int RequestDayMask(const void* pRequest, int nLength, DWORD* pdwDayMask);
    // Request 307: one frame record of a box.
    BOOL RequestFrameRecord(DWORD dwBoxId, int nFrame, int nSelector, std::vector<BYTE>& reply);

    // Sends the request over the session's link; FALSE once the session has gone.
    BOOL SendRequest(int nCommand, const void* pPart2, int nLength2);

    HANDLE m_hReply;
    HANDLE m_hAbort;
    // The session and its link, null once it has gone: taken around a send (the link's send
    // lock inside) and the session's end, so neither is used after it.
    mutable CCriticalSection m_csSession;
    const CServiceManager* m_pSession = nullptr;
    CSiteLink* m_pLink = nullptr;
    CCriticalSection m_csRequest; // one request at a time
    CCriticalSection m_csReply;
    BOOL m_bWaiting = FALSE;
    std::vector<BYTE> m_reply;
};
