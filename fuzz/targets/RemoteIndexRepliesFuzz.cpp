// A site's replies on its recordings: box headers (306, both forms), frames by time (312, both
// forms), index blocks (310, both forms) and the day summary (656). The first byte picks the
// reply, the rest is its body. Whatever is accepted must be what the checks promise.
#include "FuzzSeeds.h"
#include "qdb/SIBoxFrameID.h"
#include "qdb/SIBoxIndex.h"
#include "qdb/SIhBoxFileIndex.h"
#include "session/RemoteIndexRequester.h"
#include "tools/QTime.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Requester = CRemoteIndexRequester;
// Both box header parsers are told this number, and an accepted header must carry it, so the
// header seeds below are built with it too.
constexpr DWORD kAskedBox = 17760;
// Goes into the list parsers through count as the room in the vector; the same variable is then
// checked as the number of entries taken.
constexpr int kRoom = 1024;

// Traps rather than asserts, so a broken promise also stops a build with NDEBUG.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Bytes 0 to 5 pick their own case and 6 the default one; larger bytes wrap, so 7 is a box header
// again. A refused body is a normal outcome: the checks apply to accepted ones alone.
void ParseOne(uint8_t kind, const BYTE* p, size_t n)
{
    switch (kind % 7)
    {
        case 0:
        {
            CSIhBoxFileIndex h;
            // The item count is compared unsigned, so a count that would be negative as an int
            // fails as too large.
            if (Requester::ParseBoxHeader(p, n, kAskedBox, &h))
                Check(h.dwBoxID == kAskedBox && h.dwIndexCount <= DWORD(Requester::MAX_BOX_ITEMS));
            break;
        }
        case 1:
        {
            tagBOX_FILE_INDEXHDR h;
            if (Requester::ParseBoxHeaderOld(p, n, kAskedBox, &h))
                Check(h.dwBoxID == kAskedBox);
            break;
        }
        case 2:
        {
            CQTime t;
            int box = 0, block = 0, items = 0;
            CSIBoxFrameID id;
            // The block has to start before the last item, at 1024 items a block: with 1200 items,
            // block 1 starts at 1024 and passes, while block 2 would start at 2048 and trap.
            if (Requester::ParseFrameId(p, n, &t, &box, &block, &items, &id))
                Check(block >= 0 && items > 0 && block * 1024 < items && id.GetCamera() < 32 &&
                      t.GetCSecPDay() < CQTime::CSEC_PER_DAY);
            break;
        }
        case 3:
        {
            int value = 0, box = 0, block = 0, items = 0;
            tagBOX_FRAMEID id;
            if (Requester::ParseFrameIdOld(p, n, &value, &box, &block, &items, &id))
                Check(block >= 0 && items > 0 && id.byCamera < 32 && id.byCSec < 100);
            break;
        }
        case 4:
        {
            std::vector<CSIBoxIndex> entries(kRoom);
            int count = kRoom;
            if (Requester::ParseIndexList(p, n, entries.data(), &count))
                Check(count >= 0 && count <= kRoom && 4 + count * QINDEX_WIRE_SIZE <= n);
            break;
        }
        case 5:
        {
            // The element type of the vector is what selects the older entry form in
            // ParseIndexList.
            std::vector<tagBOX_INDEX> entries(kRoom);
            int count = kRoom;
            // The 4 is the count in front of the entries. The sign is tested first because
            // multiplying by sizeof turns a negative count into a huge unsigned one.
            if (Requester::ParseIndexList(p, n, entries.data(), &count))
                Check(count >= 0 && count <= kRoom && 4 + count * sizeof(tagBOX_INDEX) <= n);
            break;
        }
        default:
        {
            // Sized for the full table even though a body of half that length may be accepted as
            // well.
            std::vector<BYTE> table(INTELLI_SEARCH_TABLE_SIZE);
            if (Requester::ParseIntelliSearch(p, n, table.data()))
                Check(n == INTELLI_SEARCH_TABLE_SIZE || n == INTELLI_SEARCH_TABLE_SIZE / 2);
            break;
        }
    }
}

std::string Seed(uint8_t kind, const void* p, size_t n)
{
    return std::string(1, char(kind)) + std::string(static_cast<const char*>(p), n);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no byte to pick a reply; an input of one byte still reaches its parser,
    // with an empty body.
    if (size > 0)
        ParseOne(data[0], data + 1, size - 1);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    CSIhBoxFileIndex header;
    header.dwBoxID = kAskedBox;
    header.dwFrameCount = header.dwIndexCount = 1200;
    seeds.Add("box-header", Seed(0, static_cast<tagBOX_FILE_INDEXHDR2*>(&header), sizeof header));
    tagBOX_FILE_INDEXHDR old{};
    old.dwMagic = QBOXHDR_MAGIC;
    old.dwBoxID = kAskedBox;
    old.dwIndexCount = 1200;
    seeds.Add("box-header-old", Seed(1, &old, sizeof old));

    // Day and time repeat those of the frame ID appended below, followed by box, block and item
    // count.
    const int32_t head[5] = {740000, 3600000, int32_t(kAskedBox), 1, 1200};
    std::string frameId = Seed(2, head, sizeof head);
    const tagBOX_FRAMEID2 id = QMakeFrameId(2, 740000, 3600000);
    frameId.append(reinterpret_cast<const char*>(&id), sizeof id);
    seeds.Add("frame-id", frameId);
    const int32_t oldHead[4] = {0, int32_t(kAskedBox), 1, 1200};
    std::string frameIdOld = Seed(3, oldHead, sizeof oldHead);
    const tagBOX_FRAMEID oldId{1700000000u, 50, 2, 0};
    frameIdOld.append(reinterpret_cast<const char*>(&oldId), sizeof oldId);
    seeds.Add("frame-id-old", frameIdOld);

    // The length is passed explicitly because the literal holds zero bytes. The count of 2 must
    // match the entries appended below.
    std::string list = Seed(4, "\x02\0\0\0", 4);
    CSIBoxIndex entries[2] = {};
    entries[0].id = id;
    entries[1].id = QMakeFrameId(3, 740000, 3600100);
    for (const CSIBoxIndex& entry : entries)
    {
        BYTE wire[QINDEX_WIRE_SIZE];
        // The list carries entries in wire form, QINDEX_WIRE_SIZE bytes each, which is the size
        // the check in ParseOne multiplies by.
        entry.ToWire(wire);
        list.append(reinterpret_cast<const char*>(wire), sizeof wire);
    }
    seeds.Add("index-list", list);
    std::string listOld = Seed(5, "\x01\0\0\0", 4);
    listOld.append(sizeof(tagBOX_INDEX), '\0');
    seeds.Add("index-list-old", listOld);

    std::vector<int32_t> summary(INTELLI_SEARCH_TABLE_SIZE / 4, -1);
    // Index 38400, and 32 further on 38432, halfway through the same run of 64; the other numbers
    // stay -1.
    summary[600 * 64] = 1;
    summary[600 * 64 + 32] = 60;
    seeds.Add("day-summary", Seed(6, summary.data(), INTELLI_SEARCH_TABLE_SIZE));
}
