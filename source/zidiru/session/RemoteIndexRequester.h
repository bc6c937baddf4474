// Requests for a site's recorded data over the video link: box headers (305), frame ids by time
// (311), index lists (309), frames (307), the days of a month that hold recordings (313) and the
// summary of a day (655). The caller's thread blocks until the session thread has stored the
// reply, the site aborts (304), the search stops or the wait runs out. Every request returns 0 or
// 3001.
//
// Each reply answers the oldest request of its command that it fits: a box header the request
// for its box, a frame the request for its position in the box (or, asked for the key frame a
// frame depends on, one at or before it). Frame ids, index lists, day masks and day summaries
// carry nothing of what was asked: they answer their command's requests in the order these were
// sent, as the site answers them. A request that stopped or ran out of time is still owed its
// answer; when that comes late it is dropped (and counted) instead of answering a later request.
#pragma once

#include "afx/CriticalSection.h"
#include "afx/Event.h"
#include "qdb/QDBFormat.h"
#include "win/Sync.h"
#include "win/WinTypes.h"

#include <list>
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
    // The longest each request waits for its answer, as the protocol gives it (ProtocolTimeout
    // scales it).
    struct Waits
    {
        DWORD dwRequest = 120000;        // box header, frame id, older index list, frame, month
        DWORD dwIndexList = 360000;      // the newer index list
        DWORD dwDaySummary = 600000;     // the day summary over a modem
        DWORD dwDaySummaryLan = 1200000; // the day summary on a LAN
    };

    CRemoteIndexRequester();
    virtual ~CRemoteIndexRequester();
    CRemoteIndexRequester(const CRemoteIndexRequester&) = delete;
    CRemoteIndexRequester& operator=(const CRemoteIndexRequester&) = delete;

    // Any thread: the waits of the requests made from now on (tests shorten them).
    void SetWaits(const Waits& waits);

    // The session's threads: the session whose site is asked and the link the requests go
    // through. A search holds the requester, not the session, so it may outlive its session.
    void Attach(const CServiceManager* pSession, CSiteLink* pLink);
    // The session, as it ends (its links closed): a request under way is aborted and later ones
    // fail at once, as on a lost link, so a search still holding the requester ends as then.
    void Detach();
    // Any thread: the site information the answers of a site that asks in the older forms are
    // converted with; null for a site on the newer forms, or when the session has gone.
    std::shared_ptr<const CQIFManager> OlderSiteInfo() const;
    // Any thread: the unique id of the site asked (CServiceManager::GetSiteSUID); FALSE when the
    // session has gone.
    BOOL GetSiteSUID(GUID* pId) const;

    // Any thread but the session's (each blocks it until the answer, a stop or the wait's end);
    // requests of several threads may wait at once.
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
    // bLan chooses the longer wait (1200 s, else 600 s). On failure *pbTimedOut (when given)
    // tells a wait that ran out from an abort, a stop or an unusable answer: the operator is
    // told one or the other.
    int RequestIntelliSearch(const CQTime& day, BYTE* pTable, BOOL bLan,
                             BOOL* pbTimedOut = nullptr);

    // The session thread's half: a reply 306, 308, 310, 312, 314 or 656, its whole body (part 1
    // followed by part 2, WholeBody), goes to the request it answers and wakes it; a reply that
    // answers no waiting request is dropped.
    void StoreReply(int nCommand, const void* pBody, int nSize);
    // The session thread, on the site's abort (304): the oldest request still owed an answer has
    // it; when that one waits, it fails at once.
    void StoreAbort();
    // TRUE for the replies StoreReply takes (not the abort).
    static BOOL IsReply(int nCommand);
    // Any thread, as the link closes: every waiting request fails at once, and nothing is owed
    // any more (no answer comes over a closed link).
    void Abort();
    // Any thread, as a search ends: the waiting requests fail at once, and so does every request
    // until Resume; their answers, should the site still send them, are dropped.
    void Stop();
    // The owner of a search, before its thread asks anything: requests are sent again.
    void Resume();
    // Any thread: the replies and aborts dropped since the start, answers that came after their
    // request had stopped or run out of time, or that answered nothing asked.
    long DroppedReplies() const;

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
    // What a reply must show to answer a request: nothing more than its command, the box of a
    // header, or the position of a frame in its box.
    enum class Key
    {
        COMMAND,
        BOX,
        FRAME,
    };
    struct Expected
    {
        int nReply = 0;
        Key key = Key::COMMAND;
        DWORD dwBox = 0;
        DWORD dwFrame = 0;
        int nSelector = 0;
    };
    // A request sent and not yet answered. Its thread waits for `done` while WAITING and takes
    // it off the list when it wakes; one still owed an answer after its thread gave up is
    // OWED until the answer comes (which is then dropped).
    struct Pending
    {
        enum State
        {
            WAITING,
            ANSWERED,
            REFUSED,
            OWED,
        };
        explicit Pending(const Expected& e) : expected(e) {}
        const Expected expected;
        State state = WAITING;
        // An answer it would have taken went to an older request owed one: when it runs out of
        // time, its own answer may have been that one, and nothing is owed to it.
        bool bOvertaken = false;
        std::vector<BYTE> reply;
        CEvent done;
    };
    using PendingList = std::list<Pending>;
    // Requests owed an answer that are kept at most; older ones are forgotten (a site that never
    // answers them must not grow the list without end).
    static constexpr size_t MAX_OWED = 64;

    // Sends the request and waits; TRUE with the reply's body in `reply`. *pbTimedOut (when
    // given) is set when the wait ran out with no answer.
    BOOL Request(const Expected& expected, int nCommand, const void* pPart2, int nLength2,
                 DWORD dwTimeout, std::vector<BYTE>& reply, BOOL* pbTimedOut = nullptr);
    // Whether the reply body fits what the request expects (a body too short to show its key
    // fits by order, and its parser refuses it).
    static bool Fits(const Expected& expected, const BYTE* pBody, size_t nSize);
    // The oldest request waiting or owed whose answer this is, or end(); m_csReply held.
    PendingList::iterator FindAnswered(int nCommand, const BYTE* pBody, size_t nSize);
    // The younger waiting requests the answer at `it` also fits are overtaken; m_csReply held.
    void MarkOvertaken(PendingList::iterator it, int nCommand, const BYTE* pBody, size_t nSize);
    // A request's thread, as its wait ends: takes the reply or leaves the request owed;
    // m_csReply held.
    BOOL Finish(PendingList::iterator it, std::vector<BYTE>& reply);
    // Forgets the oldest owed requests beyond MAX_OWED; m_csReply held.
    void TrimOwed();
    // The wait of one kind, scaled by ProtocolTimeout.
    DWORD WaitOf(DWORD Waits::*kind) const;
    // Request 313 in either form: the days of a month that hold recordings.
    int RequestDayMask(const void* pRequest, int nLength, DWORD* pdwDayMask);
    // Request 307: one frame record of a box.
    BOOL RequestFrameRecord(DWORD dwBoxId, int nFrame, int nSelector, std::vector<BYTE>& reply);

    // Sends the request over the session's link; FALSE once the session has gone.
    BOOL SendRequest(int nCommand, const void* pPart2, int nLength2);

    // Set while a search is stopped: every wait takes it with its own answer.
    CEvent m_stop{FALSE, TRUE};
    // The session and its link, null once it has gone: taken around a send (the link's send
    // lock inside) and the session's end, so neither is used after it.
    mutable CCriticalSection m_csSession;
    const CServiceManager* m_pSession = nullptr;
    CSiteLink* m_pLink = nullptr;
    // The requests below and what goes with them; never held over a send or a wait.
    mutable CCriticalSection m_csReply;
    PendingList m_pending; // oldest first
    BOOL m_bStopped = FALSE;
    long m_nDropped = 0;
    Waits m_waits;
};
