// The site's replies to requests for its recorded data (306, 308, 310, 312, 314, the day
// summary 656, the abort 304) over a real video link, in both the older and the newer record
// forms, whole in either part or split over both; each request is answered by the next piece of
// the input.
#include "FuzzLink.h"
#include "FuzzSite.h"
#include "FuzzSeeds.h"
#include "protocol/SiteCommands.h"
#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "qdb/SIBoxFrameID.h"
#include "qdb/SIBoxIndex.h"
#include "qdb/SIhBoxFileIndex.h"
#include "session/ProtocolTimeout.h"
#include "session/RemoteIndexRequester.h"
#include "tools/QTime.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Room the station gives an index list.
constexpr int LIST_ROOM = 64;

std::string Reply(int command, const std::string& part2)
{
    return CFuzzSite::Piece(CFuzzSite::Packet(command, "", part2));
}

// The same body with its first `at` bytes in part 1.
std::string SplitReply(int command, const std::string& body, size_t at)
{
    at = std::min(at, body.size());
    return CFuzzSite::Piece(CFuzzSite::Packet(command, body.substr(0, at), body.substr(at)));
}

std::string Int(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// The requests of one input, older forms first, each answered by the next piece; they stop
// once the pieces are used up.
void RequestAll(CFuzzLink& link, CRemoteIndexRequester& requester)
{
    tagBOX_FILE_INDEXHDR oldHeader;
    int value = 0, p = 0, q = 0, r = 0;
    tagBOX_FRAMEID oldId;
    std::vector<tagBOX_INDEX> oldEntries(LIST_ROOM);
    int count = LIST_ROOM;
    DWORD days = 0;
    CQTime time, found;
    CSIhBoxFileIndex header;
    CSIBoxFrameID id;
    auto entries = std::make_unique<CSIBoxIndex[]>(LIST_ROOM);
    static std::vector<BYTE> table(INTELLI_SEARCH_TABLE_SIZE);
    const std::function<void()> calls[] = {
        [&] { requester.RequestBoxHeaderOld(1, &oldHeader); },
        [&] { requester.RequestFrameIdOld(1000, 1, 2, &value, &p, &q, &r, &oldId); },
        [&] { requester.RequestIndexListOld(1, 0, oldEntries.data(), &count); },
        [&]
        {
            CQFrame* frame = nullptr;
            requester.RequestFrameOld(1, 0, 0, &frame);
            delete frame;
        },
        [&] { requester.RequestMonthInDayOld(1000, 0, &days); },
        [&] { requester.RequestBoxHeader(1, &header); },
        [&] { requester.RequestFrameId(time, 1, 2, &found, &p, &q, &r, &id); },
        [&]
        {
            count = LIST_ROOM;
            requester.RequestIndexList(1, 0, entries.get(), &count);
        },
        [&]
        {
            CQFrame2* frame = nullptr;
            requester.RequestFrame(1, 0, 0, &frame);
            delete frame;
        },
        [&] { requester.RequestMonthInDay(time, 0, &days); },
        [&] { requester.RequestIntelliSearch(time, table.data(), FALSE); },
    };
    for (const auto& call : calls)
        if (!link.Request(call))
            break;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every request ends with its answer or a refusal; a wait that runs out is a fault of the
    // link, and costs 20 ms instead of 2 minutes.
    static const bool scaled = (SetProtocolTimeoutScale(1.0 / 6000), true);
    (void)scaled;
    static CFuzzLink link(CFuzzLink::MODE_SITE, CFuzzSite::Packet(SITE_CMD_INDEX_ABORT, "", ""));
    CRemoteIndexRequester requester;
    link.Begin(
        data, size,
        [&requester](const tagPACKET_HEADER& header, const BYTE* body, int)
        {
            if (header.nCommand == SITE_CMD_INDEX_ABORT)
                requester.StoreAbort();
            else if (CRemoteIndexRequester::IsReply(header.nCommand))
            {
                // As the session takes it: the whole body, wherever the site split it.
                const tagPACKET_BODY whole = WholeBody(header, body);
                requester.StoreReply(header.nCommand, whole.pData, whole.nSize);
            }
        },
        [&requester] { requester.Abort(); });
    requester.Attach(nullptr, link.GetLink());
    RequestAll(link, requester);
    link.End();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const std::string frameId(sizeof(tagBOX_FRAMEID), '\x05');
    seeds.Add("older-forms",
              Reply(SITE_CMD_INDEX_306, std::string(sizeof(tagBOX_FILE_INDEXHDR), '\x01')) +
                  Reply(SITE_CMD_INDEX_312, Int(7) + Int(1) + Int(2) + Int(3) + frameId) +
                  Reply(SITE_CMD_INDEX_310, Int(2) + std::string(2 * sizeof(tagBOX_INDEX), 'i')) +
                  Reply(SITE_CMD_INDEX_308, Int(0) + std::string(252, 'f')) +
                  Reply(SITE_CMD_INDEX_314, Int(0x155)));
    const std::string olderRefused =
        Reply(SITE_CMD_INDEX_ABORT, "") + Reply(SITE_CMD_INDEX_ABORT, "") +
        Reply(SITE_CMD_INDEX_ABORT, "") + Reply(SITE_CMD_INDEX_ABORT, "") +
        Reply(SITE_CMD_INDEX_ABORT, "");
    seeds.Add("newer-forms",
              olderRefused +
                  Reply(SITE_CMD_INDEX_306, std::string(sizeof(tagBOX_FILE_INDEXHDR2), '\x02')) +
                  Reply(SITE_CMD_INDEX_312, Int(9) + Int(100) + Int(1) + Int(2) + Int(3) +
                                                std::string(sizeof(tagBOX_FRAMEID2), '\x06')) +
                  Reply(SITE_CMD_INDEX_310, Int(1) + std::string(QINDEX_WIRE_SIZE, 'j')) +
                  Reply(SITE_CMD_INDEX_308, Int(0) + std::string(508, 'g')) +
                  Reply(SITE_CMD_INDEX_314, Int(0x2aa)) +
                  Reply(SITE_CMD_SMART_SEARCH_REPLY, std::string(64, '\x03')));
    seeds.Add(
        "newer-forms-split",
        olderRefused +
            SplitReply(SITE_CMD_INDEX_306, std::string(sizeof(tagBOX_FILE_INDEXHDR2), '\x02'), 1) +
            SplitReply(SITE_CMD_INDEX_312,
                       Int(9) + Int(100) + Int(1) + Int(2) + Int(3) +
                           std::string(sizeof(tagBOX_FRAMEID2), '\x06'),
                       10) +
            SplitReply(SITE_CMD_INDEX_310, Int(2) + std::string(2 * QINDEX_WIRE_SIZE, 'j'), 3) +
            SplitReply(SITE_CMD_INDEX_308, Int(0) + std::string(508, 'g'), 511) +
            SplitReply(SITE_CMD_INDEX_314, Int(0x2aa), 4) +
            SplitReply(SITE_CMD_SMART_SEARCH_REPLY, std::string(64, '\x03'), 32));
    seeds.Add("aborts", Reply(SITE_CMD_INDEX_ABORT, "") + Reply(SITE_CMD_INDEX_310, Int(-1)) +
                            Reply(SITE_CMD_INDEX_310, Int(1 << 30)) +
                            Reply(SITE_CMD_INDEX_ABORT, ""));
}
