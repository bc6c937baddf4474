/*
 * Turns the exchange with a site into blocking calls: a caller's thread lists a pending entry,
 * sends its request over the attached link and sleeps until an answer or a refusal is stored, a
 * stop comes or the wait ends. All requests pass through Request and Finish; the methods around
 * them lay out the words to send and check the reply before they fill the caller's outputs. The
 * pending list, stop state, waits and drop count share m_csReply, the session and link
 * m_csSession, and no method here takes one lock while holding the other.
 */
#include "session/RemoteIndexRequester.h"

#include "afx/SingleLock.h"
#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "qdb/SIBoxFrameID.h"
#include "qdb/SIBoxIndex.h"
#include "qdb/SIhBoxFileIndex.h"
#include "session/ProtocolTimeout.h"
#include "protocol/SiteCommands.h"
#include "session/ServiceManager.h"
#include "session/SiteLink.h"
#include "tools/QTime.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace
{
// Reads the int32 at `offset` of a reply known to be long enough.
int32_t IntAt(const std::vector<BYTE>& reply, size_t offset)
{
    // Copied byte by byte, because a field in the reply need not lie on an int32 boundary.
    int32_t v;
    memcpy(&v, reply.data() + offset, sizeof v);
    return v;
}

// The three counts of a frame-id reply (311), from `offset` on.
void StoreFrameIdCounts(const std::vector<BYTE>& reply, size_t offset, int* pnP, int* pnQ, int* pnR)
{
    // The older reply has its counts from byte 4, after one time value; the newer from byte 8,
    // after a day and its hundredths.
    if (pnP)
        *pnP = IntAt(reply, offset);
    if (pnQ)
        *pnQ = IntAt(reply, offset + 4);
    if (pnR)
        *pnR = IntAt(reply, offset + 8);
}
} // namespace

CRemoteIndexRequester::CRemoteIndexRequester() = default;

CRemoteIndexRequester::~CRemoteIndexRequester() = default;

// Requests already under way keep the wait they started with, since each reads its own before it
// is listed.
void CRemoteIndexRequester::SetWaits(const Waits& waits)
{
    CSingleLock replyLock(&m_csReply, TRUE);
    m_waits = waits;
}

// The pointer to member lets every request name its kind of wait and share this one locked read.
DWORD CRemoteIndexRequester::WaitOf(DWORD Waits::*kind) const
{
    CSingleLock replyLock(&m_csReply, TRUE);
    return ProtocolTimeout(m_waits.*kind);
}

// StoreReply does not consult this: a command outside the list matches no pending entry there and
// is counted as dropped.
BOOL CRemoteIndexRequester::IsReply(int nCommand)
{
    switch (nCommand)
    {
        case SITE_CMD_INDEX_306:
        case SITE_CMD_INDEX_308:
        case SITE_CMD_INDEX_310:
        case SITE_CMD_INDEX_312:
        case SITE_CMD_INDEX_314:
        case SITE_CMD_SMART_SEARCH_REPLY:
            return TRUE;
        default:
            return FALSE;
    }
}

namespace
{
// The DWORD at `offset` of a body known to be long enough.
DWORD DwordAt(const BYTE* pBody, size_t offset)
{
    DWORD v;
    memcpy(&v, pBody + offset, sizeof v);
    return v;
}

// The box a header names, in whichever form it came; false for a body that is neither.
bool BoxOfHeader(const BYTE* pBody, size_t nSize, DWORD* pdwBox)
{
    // Both forms arrive under the same reply command, so size and magic must agree before the box
    // number is read from that form's offset.
    if (nSize == sizeof(tagBOX_FILE_INDEXHDR2) && DwordAt(pBody, 0) == QBOXHDR2_MAGIC)
        *pdwBox = DwordAt(pBody, offsetof(tagBOX_FILE_INDEXHDR2, dwBoxID));
    else if (nSize == sizeof(tagBOX_FILE_INDEXHDR) && DwordAt(pBody, 0) == QBOXHDR_MAGIC)
        *pdwBox = DwordAt(pBody, offsetof(tagBOX_FILE_INDEXHDR, dwBoxID));
    else
        return false;
    return true;
}
} // namespace

// Both frame records begin with the frame's position in its box.
static_assert(offsetof(tagBOX_INDEX2, dwBoxPos) == 0 && offsetof(tagBOX_INDEX, dwBoxPos) == 0);

bool CRemoteIndexRequester::Fits(const Expected& expected, const BYTE* pBody, size_t nSize)
{
    switch (expected.key)
    {
        case Key::BOX:
        {
            DWORD dwBox = 0;
            // A body that is no header in either form still fits, so the oldest box request takes
            // it and fails in its parser at once instead of waiting out its time.
            return !BoxOfHeader(pBody, nSize, &dwBox) || dwBox == expected.dwBox;
        }
        case Key::FRAME:
        {
            if (nSize < sizeof(DWORD))
                return true;
            // With frame 500 asked, a record at 480 answers a request with selector 1 but not one
            // with selector 0, which needs exactly 500.
            const DWORD dwPos = DwordAt(pBody, 0);
            // Selector 0 asks for the frame itself; the others for the key frame it depends on,
            // which comes before it in its box.
            return expected.nSelector == 0 ? dwPos == expected.dwFrame : dwPos <= expected.dwFrame;
        }
        case Key::COMMAND:
            break;
    }
    // Replies matched by command alone end here, and the order of the list decides between them.
    return true;
}

CRemoteIndexRequester::PendingList::iterator
CRemoteIndexRequester::FindAnswered(int nCommand, const BYTE* pBody, size_t nSize)
{
    // The list is oldest first, so the first match is the oldest. Entries ANSWERED or REFUSED are
    // passed over: they have their result, and their threads just have not yet taken them off.
    // With boxes 7 and 9 asked in that order, a header of box 9 skips the first request and goes
    // to the second.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        if ((it->state == Pending::WAITING || it->state == Pending::OWED) &&
            it->expected.nReply == nCommand && Fits(it->expected, pBody, nSize))
            return it;
    return m_pending.end();
}

void CRemoteIndexRequester::MarkOvertaken(PendingList::iterator it, int nCommand, const BYTE* pBody,
                                          size_t nSize)
{
    // Suppose A gave up and is owed, B waits for the same command, and one answer comes. It is
    // counted as A's, yet if the site skipped A it was B's. B is marked, so that if it too runs
    // out of time it leaves no debt that would swallow the answer of a later request C. An abort
    // names no command, so it may have been meant for any younger waiting request.
    for (++it; it != m_pending.end(); ++it)
        if (it->state == Pending::WAITING &&
            (nCommand == SITE_CMD_INDEX_ABORT ||
             (it->expected.nReply == nCommand && Fits(it->expected, pBody, nSize))))
            it->bOvertaken = true;
}

void CRemoteIndexRequester::StoreReply(int nCommand, const void* pBody, int nSize)
{
    const BYTE* p = static_cast<const BYTE*>(pBody);
    // A null body or a size of zero or less becomes an empty reply; it can still answer a request,
    // whose parser then refuses it.
    const size_t size = p && nSize > 0 ? size_t(nSize) : 0;
    CSingleLock replyLock(&m_csReply, TRUE);
    const auto it = FindAnswered(nCommand, p, size);
    if (it == m_pending.end())
    {
        ++m_nDropped;
        return;
    }
    if (it->state == Pending::OWED)
    {
        // The late answer of a request given up: it answers nothing now.
        MarkOvertaken(it, nCommand, p, size);
        m_pending.erase(it);
        ++m_nDropped;
        return;
    }
    // The bytes are copied, since the waiting thread reads them after this call has returned.
    it->reply.assign(p, p + size);
    it->state = Pending::ANSWERED;
    // Signalled with the lock still held: the woken thread needs the same lock before it can erase
    // the entry, so the event cannot be destroyed while it is being set.
    it->done.SetEvent();
}

// The abort says nothing of which request it refuses, so it is matched by order alone, whatever
// the command. Entries that already have a result are skipped.
void CRemoteIndexRequester::StoreAbort()
{
    CSingleLock replyLock(&m_csReply, TRUE);
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
    {
        if (it->state == Pending::OWED)
        {
            // Must come before the erase, as the search for younger requests starts from this
            // entry.
            MarkOvertaken(it, SITE_CMD_INDEX_ABORT, nullptr, 0);
            m_pending.erase(it);
            ++m_nDropped;
            return;
        }
        if (it->state == Pending::WAITING)
        {
            it->state = Pending::REFUSED;
            it->done.SetEvent();
            return;
        }
    }
    // Nothing was waiting or owed, so the abort is counted with the dropped replies.
    ++m_nDropped;
}

// Waiting entries are refused but stay listed, because their threads still hold iterators to them
// and erase them in Finish. Owed entries have no thread left, so they are erased here. An answer
// already stored is kept and still reaches its caller.
void CRemoteIndexRequester::Abort()
{
    CSingleLock replyLock(&m_csReply, TRUE);
    for (auto it = m_pending.begin(); it != m_pending.end();)
    {
        if (it->state == Pending::WAITING)
        {
            it->state = Pending::REFUSED;
            it->done.SetEvent();
        }
        it = it->state == Pending::OWED ? m_pending.erase(it) : std::next(it);
    }
}

// The flag turns away requests not yet listed, and the event wakes those already waiting. The
// entries stay WAITING, so that Finish turns them into owed ones and their late answers are
// recognised and dropped.
void CRemoteIndexRequester::Stop()
{
    CSingleLock replyLock(&m_csReply, TRUE);
    m_bStopped = TRUE;
    m_stop.SetEvent();
}

// Flag and event change under one lock, so a new request cannot pass the flag while the event is
// still set from the last stop. Owed entries are left alone, since their answers may yet come.
void CRemoteIndexRequester::Resume()
{
    CSingleLock replyLock(&m_csReply, TRUE);
    m_bStopped = FALSE;
    m_stop.ResetEvent();
}

long CRemoteIndexRequester::DroppedReplies() const
{
    CSingleLock replyLock(&m_csReply, TRUE);
    return m_nDropped;
}

// Waits for a send in progress, which holds the same lock.
void CRemoteIndexRequester::Attach(const CServiceManager* pSession, CSiteLink* pLink)
{
    CSingleLock sessionLock(&m_csSession, TRUE);
    m_pSession = pSession;
    m_pLink = pLink;
}

void CRemoteIndexRequester::Detach()
{
    // The link goes first: a request listed but not yet sent then fails in SendRequest, and one
    // already sent is refused by the Abort that follows. In the other order a request could slip
    // out between the two and wait its full time for nothing.
    Attach(nullptr, nullptr);
    Abort();
}

// The caller gets a share in the information and may go on using it after the lock is released and
// the session has ended.
std::shared_ptr<const CQIFManager> CRemoteIndexRequester::OlderSiteInfo() const
{
    CSingleLock sessionLock(&m_csSession, TRUE);
    if (!m_pSession || m_pSession->IsNewIndexProtocol())
        return nullptr;
    return m_pSession->GetIFManager();
}

// On FALSE the caller's id is left as it was.
BOOL CRemoteIndexRequester::GetSiteSUID(GUID* pId) const
{
    CSingleLock sessionLock(&m_csSession, TRUE);
    if (!m_pSession)
        return FALSE;
    *pId = m_pSession->GetSiteSUID();
    return TRUE;
}

BOOL CRemoteIndexRequester::SendRequest(int nCommand, const void* pPart2, int nLength2)
{
    // Held through the send, so Detach cannot return while the link is in use here. All the data
    // goes as part 2; part 1 is empty.
    CSingleLock sessionLock(&m_csSession, TRUE);
    return m_pLink && m_pLink->Send(nCommand, nullptr, 0, pPart2, nLength2, FALSE, nullptr) == 0;
}

// Holds no lock while it sends or waits, so the session thread can store the answer meanwhile. The
// iterator stays good throughout: list entries do not move, and an entry that is not OWED is
// erased only by its own thread.
BOOL CRemoteIndexRequester::Request(const Expected& expected, int nCommand, const void* pPart2,
                                    int nLength2, DWORD dwTimeout, std::vector<BYTE>& reply,
                                    BOOL* pbTimedOut)
{
    PendingList::iterator it;
    {
        CSingleLock replyLock(&m_csReply, TRUE);
        // Returns without touching *pbTimedOut; RequestIntelliSearch therefore clears it
        // beforehand.
        if (m_bStopped)
            return FALSE;
        // Listed before it is sent: the answer may come before the send returns.
        it = m_pending.emplace(m_pending.end(), expected);
    }
    // Stays WAIT_FAILED when the send fails, which tells that case below from a stop or a
    // time-out.
    DWORD dwWait = WAIT_FAILED;
    if (SendRequest(nCommand, pPart2, nLength2))
    {
        // The answer comes first because the wait reports the lowest signalled index. The outcome
        // still rests on the entry's state, not on the index.
        const HANDLE events[2] = {it->done, m_stop};
        dwWait = WaitForMultipleObjects(2, events, FALSE, dwTimeout);
    }
    // An answer stored between the end of the wait and this lock still counts: the state is then
    // ANSWERED and the request succeeds, even after a time-out.
    CSingleLock replyLock(&m_csReply, TRUE);
    if (dwWait == WAIT_FAILED && it->state == Pending::WAITING)
        it->state = Pending::REFUSED; // never sent: nothing is owed
    // Read before Finish, which changes the state or erases the entry.
    if (pbTimedOut)
        *pbTimedOut = dwWait == WAIT_TIMEOUT && it->state == Pending::WAITING;
    return Finish(it, reply);
}

BOOL CRemoteIndexRequester::Finish(PendingList::iterator it, std::vector<BYTE>& reply)
{
    const BOOL bAnswered = it->state == Pending::ANSWERED;
    // Swapped rather than copied, as the entry is about to be erased and a day summary can be
    // 384,000 bytes.
    if (bAnswered)
        reply.swap(it->reply);
    if (it->state == Pending::WAITING && !it->bOvertaken)
    {
        // Stopped or out of time: the site may still answer, and that answer is this one's.
        it->state = Pending::OWED;
        it->reply.clear();
        // May erase the very entry just marked, if it is the oldest owed, so the iterator is not
        // used after this.
        TrimOwed();
    }
    else
        m_pending.erase(it);
    return bAnswered;
}

void CRemoteIndexRequester::TrimOwed()
{
    size_t nOwed = 0;
    for (const Pending& p : m_pending)
        nOwed += p.state == Pending::OWED;
    // Entries in other states are stepped over even when older, since their threads still hold
    // iterators to them. With 65 owed, the first owed one goes and 64 remain.
    for (auto it = m_pending.begin(); nOwed > MAX_OWED && it != m_pending.end();)
        if (it->state == Pending::OWED)
        {
            it = m_pending.erase(it);
            --nOwed;
        }
        else
            ++it;
}

namespace
{
// A reply that is exactly one record.
template <typename Record> bool CopyRecord(const BYTE* pBody, size_t nSize, Record& record)
{
    // An exact size is asked for, so a header of the other form is refused here before its magic
    // is looked at.
    if (!pBody || nSize != sizeof record)
        return false;
    memcpy(&record, pBody, sizeof record);
    return true;
}
} // namespace

BOOL CRemoteIndexRequester::ParseBoxHeaderOld(const BYTE* pBody, size_t nSize, DWORD dwBoxId,
                                              tagBOX_FILE_INDEXHDR* pHeader)
{
    tagBOX_FILE_INDEXHDR h;
    // The item count is compared unsigned, so a count with its top bit set is refused as too
    // large. The caller's header is written only after every check has passed.
    if (!pHeader || !CopyRecord(pBody, nSize, h) || h.dwMagic != QBOXHDR_MAGIC ||
        h.dwBoxID != dwBoxId || h.dwIndexCount > DWORD(MAX_BOX_ITEMS))
        return FALSE;
    *pHeader = h;
    return TRUE;
}

// Ties the two sizes to the record: 60 bytes kept and 1024 cleared end at 1084, where the site
// code must begin. A changed layout stops the build instead of wiping the wrong bytes.
static_assert(CRemoteIndexRequester::BOX_HEADER_KEPT + CRemoteIndexRequester::BOX_HEADER_CLEARED ==
              offsetof(tagBOX_FILE_INDEXHDR2, szSiteCode));

BOOL CRemoteIndexRequester::ParseBoxHeader(const BYTE* pBody, size_t nSize, DWORD dwBoxId,
                                           CSIhBoxFileIndex* pHeader)
{
    tagBOX_FILE_INDEXHDR2 h;
    if (!pHeader || !CopyRecord(pBody, nSize, h) || h.dwMagic != QBOXHDR2_MAGIC ||
        h.dwBoxID != dwBoxId || h.dwIndexCount > DWORD(MAX_BOX_ITEMS))
        return FALSE;
    // Only what names the box and what it holds (its first 60 bytes) and the site code are
    // kept: the per-camera tables between them are cleared. The version is the station's to
    // set (CRemoteIndexAdapter::GetBoxHeader).
    memset(reinterpret_cast<BYTE*>(&h) + BOX_HEADER_KEPT, 0, BOX_HEADER_CLEARED);
    *static_cast<tagBOX_FILE_INDEXHDR2*>(pHeader) = h;
    return TRUE;
}

// A null output fails before anything is sent. The box number goes into the expected reply too, so
// headers for different boxes may come back in any order.
int CRemoteIndexRequester::RequestBoxHeaderOld(DWORD dwBoxId, tagBOX_FILE_INDEXHDR* pHeader)
{
    std::vector<BYTE> reply;
    if (!pHeader ||
        !Request({SITE_CMD_INDEX_306, Key::BOX, dwBoxId}, SITE_CMD_INDEX_305, &dwBoxId, 4,
                 WaitOf(&Waits::dwRequest), reply) ||
        !ParseBoxHeaderOld(reply.data(), reply.size(), dwBoxId, pHeader))
        return INDEX_REQUEST_FAILED;
    return 0;
}

int CRemoteIndexRequester::RequestBoxHeader(DWORD dwBoxId, CSIhBoxFileIndex* pHeader)
{
    std::vector<BYTE> reply;
    if (!pHeader ||
        !Request({SITE_CMD_INDEX_306, Key::BOX, dwBoxId}, SITE_CMD_INDEX_305, &dwBoxId, 4,
                 WaitOf(&Waits::dwRequest), reply) ||
        !ParseBoxHeader(reply.data(), reply.size(), dwBoxId, pHeader))
        return INDEX_REQUEST_FAILED;
    return 0;
}

namespace
{
// The block and item count of a frame-id reply: a block inside a box of sound size.
bool CountsFit(int nBlock, int nItems)
{
    // Blocks hold 1024 items and count from 0: 1024 items allow only block 0, 1025 allow blocks 0
    // and 1. The test for items above 0 must precede the division, or an empty box would pass with
    // block 0.
    return nBlock >= 0 && nItems > 0 && nItems <= CRemoteIndexRequester::MAX_BOX_ITEMS &&
           nBlock <= (nItems - 1) / 1024;
}
} // namespace

BOOL CRemoteIndexRequester::ParseFrameIdOld(const BYTE* pBody, size_t nSize, int* pnValue,
                                            int* pnBox, int* pnBlock, int* pnItems,
                                            tagBOX_FRAMEID* pId)
{
    // Layout: time value at 0, box at 4, block at 8, item count at 12, id from 16. A longer body
    // is accepted and its tail ignored.
    if (!pBody || nSize < 16 + sizeof(tagBOX_FRAMEID))
        return FALSE;
    const std::vector<BYTE> reply(pBody, pBody + 16 + sizeof(tagBOX_FRAMEID));
    int box = 0, block = 0, items = 0;
    StoreFrameIdCounts(reply, 4, &box, &block, &items);
    tagBOX_FRAMEID id;
    memcpy(&id, reply.data() + 16, sizeof id);
    if (!CountsFit(block, items) || id.byCamera >= QDB_MAX_CAMERA || id.byCSec > 99)
        return FALSE;
    // Outputs are filled only from here on, after all checks; a null pointer skips a field the
    // caller does not want.
    if (pnValue)
        *pnValue = IntAt(reply, 0);
    if (pnBox)
        *pnBox = box;
    if (pnBlock)
        *pnBlock = block;
    if (pnItems)
        *pnItems = items;
    if (pId)
        *pId = id;
    return TRUE;
}

BOOL CRemoteIndexRequester::ParseFrameId(const BYTE* pBody, size_t nSize, CQTime* pTimeOut,
                                         int* pnBox, int* pnBlock, int* pnItems, CSIBoxFrameID* pId)
{
    // The newer time takes two words, day and hundredths of a second, so the counts start at 8 and
    // the id at 20.
    if (!pBody || nSize < 20 + sizeof(tagBOX_FRAMEID2))
        return FALSE;
    const std::vector<BYTE> reply(pBody, pBody + 20 + sizeof(tagBOX_FRAMEID2));
    const int32_t day = IntAt(reply, 0), csec = IntAt(reply, 4);
    int box = 0, block = 0, items = 0;
    StoreFrameIdCounts(reply, 8, &box, &block, &items);
    tagBOX_FRAMEID2 id;
    memcpy(&id, reply.data() + 20, sizeof id);
    // The time is checked before SetTime gets it: the day must be positive and the hundredths must
    // lie within one day.
    if (!CountsFit(block, items) || day <= 0 || csec < 0 || csec >= CQTime::CSEC_PER_DAY ||
        QFrameIdCamera(id) >= QDB_MAX_CAMERA)
        return FALSE;
    if (pTimeOut)
        pTimeOut->SetTime(day, csec);
    if (pnBox)
        *pnBox = box;
    if (pnBlock)
        *pnBlock = block;
    if (pnItems)
        *pnItems = items;
    // Only the base record is assigned; anything the derived class adds is left as it is.
    if (pId)
        *static_cast<tagBOX_FRAMEID2*>(pId) = id;
    return TRUE;
}

int CRemoteIndexRequester::RequestFrameIdOld(LONG lTime, int nA, int nB, int* pnValue, int* pnP,
                                             int* pnQ, int* pnR, tagBOX_FRAMEID* pId)
{
    const int32_t request[3] = {lTime, nA, nB};
    std::vector<BYTE> reply;
    // The reply is matched by command alone, so several frame-id requests under way rely on the
    // site answering in order.
    if (!Request({SITE_CMD_INDEX_312}, SITE_CMD_INDEX_311, request, sizeof request,
                 WaitOf(&Waits::dwRequest), reply) ||
        !ParseFrameIdOld(reply.data(), reply.size(), pnValue, pnP, pnQ, pnR, pId))
        return INDEX_REQUEST_FAILED;
    return 0;
}

int CRemoteIndexRequester::RequestFrameId(const CQTime& time, int nA, int nB, CQTime* pTimeOut,
                                          int* pnP, int* pnQ, int* pnR, CSIBoxFrameID* pId)
{
    const int32_t request[4] = {time.GetTotalDay(), time.GetCSecPDay(), nA, nB};
    std::vector<BYTE> reply;
    if (!Request({SITE_CMD_INDEX_312}, SITE_CMD_INDEX_311, request, sizeof request,
                 WaitOf(&Waits::dwRequest), reply) ||
        !ParseFrameId(reply.data(), reply.size(), pTimeOut, pnP, pnQ, pnR, pId))
        return INDEX_REQUEST_FAILED;
    return 0;
}

namespace
{
// An index entry as the site's list carries it: the older 40-byte record as it is, the newer
// one in its 60 bytes of the wire.
size_t WireSize(const tagBOX_INDEX*)
{
    // The pointer serves only to pick the overload and is not read.
    return sizeof(tagBOX_INDEX);
}
size_t WireSize(const CSIBoxIndex*)
{
    return QINDEX_WIRE_SIZE;
}
void FromWire(const BYTE* p, tagBOX_INDEX& entry)
{
    memcpy(&entry, p, sizeof entry);
}
void FromWire(const BYTE* p, CSIBoxIndex& entry)
{
    entry.FromWire(p);
}
} // namespace

template <typename Entry>
BOOL CRemoteIndexRequester::ParseIndexList(const BYTE* pBody, size_t nSize, Entry* pEntries,
                                           int* pnCount)
{
    // A count, then that many entries; the count must fit both the reply and the caller's room.
    if (!pBody || !pEntries || !pnCount || *pnCount < 0 || nSize < 4)
        return FALSE;
    const size_t entrySize = WireSize(pEntries);
    int32_t count;
    memcpy(&count, pBody, 4);
    // The division avoids an overflow that multiplying a large count could bring. In the 60-byte
    // form a body of 604 bytes holds (604 - 4) / 60 = 10 entries; with 603 bytes the result is 9,
    // and a count of 10 is refused.
    if (count < 0 || count > *pnCount || static_cast<size_t>(count) > (nSize - 4) / entrySize)
        return FALSE;
    for (int32_t i = 0; i < count; ++i)
        FromWire(pBody + 4 + size_t(i) * entrySize, pEntries[i]);
    *pnCount = count;
    return TRUE;
}

// The template's body is in this source file, so the two forms are instantiated here for callers
// elsewhere to link with.
template BOOL CRemoteIndexRequester::ParseIndexList<CSIBoxIndex>(const BYTE*, size_t, CSIBoxIndex*,
                                                                 int*);
template BOOL CRemoteIndexRequester::ParseIndexList<tagBOX_INDEX>(const BYTE*, size_t,
                                                                  tagBOX_INDEX*, int*);

template <typename Entry>
int CRemoteIndexRequester::RequestIndexListOf(DWORD dwBoxId, int nValue, Entry* pEntries,
                                              int* pnCount, DWORD dwTimeout)
{
    if (!pEntries || !pnCount || *pnCount < 0)
        return INDEX_REQUEST_FAILED;
    // The caller's room is sent along, and ParseIndexList still refuses a reply that counts more
    // entries than that. On failure *pnCount keeps the room.
    const int32_t request[3] = {static_cast<int32_t>(dwBoxId), nValue, *pnCount};
    std::vector<BYTE> reply;
    if (!Request({SITE_CMD_INDEX_310}, SITE_CMD_INDEX_309, request, sizeof request, dwTimeout,
                 reply) ||
        !ParseIndexList(reply.data(), reply.size(), pEntries, pnCount))
        return INDEX_REQUEST_FAILED;
    return 0;
}

int CRemoteIndexRequester::RequestIndexListOld(DWORD dwBoxId, int nValue, tagBOX_INDEX* pEntries,
                                               int* pnCount)
{
    return RequestIndexListOf(dwBoxId, nValue, pEntries, pnCount, WaitOf(&Waits::dwRequest));
}

int CRemoteIndexRequester::RequestIndexList(DWORD dwBoxId, int nValue, CSIBoxIndex* pEntries,
                                            int* pnCount)
{
    return RequestIndexListOf(dwBoxId, nValue, pEntries, pnCount, WaitOf(&Waits::dwIndexList));
}

BOOL CRemoteIndexRequester::RequestFrameRecord(DWORD dwBoxId, int nFrame, int nSelector,
                                               std::vector<BYTE>& reply)
{
    const int32_t request[3] = {static_cast<int32_t>(dwBoxId), nFrame, nSelector};
    // The position is kept as a DWORD, the type in which Fits reads it from the reply.
    const Expected expected{SITE_CMD_INDEX_308, Key::FRAME, dwBoxId, DWORD(nFrame), nSelector};
    return Request(expected, SITE_CMD_INDEX_307, request, sizeof request, WaitOf(&Waits::dwRequest),
                   reply);
}

template <typename Frame, typename Load>
int CRemoteIndexRequester::RequestFrameAs(DWORD dwBoxId, int nFrame, int nSelector, Frame** ppFrame,
                                          Load load)
{
    std::vector<BYTE> reply;
    if (!ppFrame || !RequestFrameRecord(dwBoxId, nFrame, nSelector, reply))
        return INDEX_REQUEST_FAILED;
    // Held by a unique_ptr until the load succeeds, so a refused record frees the frame and leaves
    // *ppFrame unchanged. On success the caller owns the frame.
    auto pFrame = std::make_unique<Frame>();
    // The frame keeps its own copy of the record.
    if (!load(*pFrame, reply.data(), static_cast<DWORD>(reply.size())))
        return INDEX_REQUEST_FAILED;
    *ppFrame = pFrame.release();
    return 0;
}

int CRemoteIndexRequester::RequestFrameOld(DWORD dwBoxId, int nFrame, int nSelector,
                                           CQFrame** ppFrame)
{
    return RequestFrameAs(dwBoxId, nFrame, nSelector, ppFrame,
                          [](CQFrame& frame, BYTE* pData, DWORD dwLength)
                          { return frame.SetBuffer(pData, dwLength, 1); });
}

int CRemoteIndexRequester::RequestFrame(DWORD dwBoxId, int nFrame, int nSelector,
                                        CQFrame2** ppFrame)
{
    return RequestFrameAs(dwBoxId, nFrame, nSelector, ppFrame,
                          [](CQFrame2& frame, BYTE* pData, DWORD dwLength)
                          { return frame.Create(pData, dwLength, 1); });
}

// Takes the request as raw bytes because the two forms differ in length, 8 or 12 bytes, while the
// reply is read alike: its first four bytes are the mask and any others are ignored.
int CRemoteIndexRequester::RequestDayMask(const void* pRequest, int nLength, DWORD* pdwDayMask)
{
    std::vector<BYTE> reply;
    if (!pdwDayMask ||
        !Request({SITE_CMD_INDEX_314}, SITE_CMD_INDEX_313, pRequest, nLength,
                 WaitOf(&Waits::dwRequest), reply) ||
        reply.size() < 4)
        return INDEX_REQUEST_FAILED;
    *pdwDayMask = static_cast<DWORD>(IntAt(reply, 0));
    return 0;
}

int CRemoteIndexRequester::RequestMonthInDayOld(LONG lMonth, int nValue, DWORD* pdwDayMask)
{
    const int32_t request[2] = {lMonth, nValue};
    return RequestDayMask(request, sizeof request, pdwDayMask);
}

int CRemoteIndexRequester::RequestMonthInDay(const CQTime& time, int nValue, DWORD* pdwDayMask)
{
    const int32_t request[3] = {time.GetTotalDay(), time.GetCSecPDay(), nValue};
    return RequestDayMask(request, sizeof request, pdwDayMask);
}

int CRemoteIndexRequester::RequestIntelliSearch(const CQTime& day, BYTE* pTable, BOOL bLan,
                                                BOOL* pbTimedOut)
{
    // Cleared first, so that a missing table or a stopped requester is not reported as a time-out.
    if (pbTimedOut)
        *pbTimedOut = FALSE;
    if (!pTable)
        return INDEX_REQUEST_FAILED;
    const int32_t request[2] = {day.GetTotalDay(), day.GetCSecPDay()};
    std::vector<BYTE> reply;
    if (!Request({SITE_CMD_SMART_SEARCH_REPLY}, SITE_CMD_SMART_SEARCH, request, sizeof request,
                 WaitOf(bLan ? &Waits::dwDaySummaryLan : &Waits::dwDaySummary), reply,
                 pbTimedOut) ||
        !ParseIntelliSearch(reply.data(), reply.size(), pTable))
        return INDEX_REQUEST_FAILED;
    return 0;
}

BOOL CRemoteIndexRequester::ParseIntelliSearch(const BYTE* pBody, size_t nSize, BYTE* pTable)
{
    // Only two sizes are known: 1500 records of 256 bytes, 384,000 in all, or of 128 bytes,
    // 192,000 in all.
    if (!pBody || !pTable ||
        (nSize != INTELLI_SEARCH_TABLE_SIZE && nSize != INTELLI_SEARCH_TABLE_SIZE / 2))
        return FALSE;
    // Cleared only once the size is accepted, so a refused body leaves the table untouched. The
    // shorter records fill half of each minute, and the rest stays zero.
    memset(pTable, 0, INTELLI_SEARCH_TABLE_SIZE);
    if (nSize == INTELLI_SEARCH_TABLE_SIZE)
        memcpy(pTable, pBody, INTELLI_SEARCH_TABLE_SIZE);
    else
        // 128-byte records: each half goes to the start of its 128-byte half of the 256.
        for (int i = 0; i < INTELLI_SEARCH_MINUTES; ++i)
        {
            // For minute 2 the source bytes 256 to 319 go to 512 in the table, and 320 to 383 go
            // to 640.
            memcpy(pTable + i * 256, pBody + i * 128, 64);
            memcpy(pTable + i * 256 + 128, pBody + i * 128 + 64, 64);
        }
    return TRUE;
}
