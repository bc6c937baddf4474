// Pages of the site's event log as the 843 reply brings them to the log window: the first 4
// bytes are the index of the page asked for, the rest the reply (header and records). The page
// goes into a fresh store and, again, into one a first page has already sized.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "sitelog/LogRecords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void Store(logview::CRecordStore& store, int first, const uint8_t* data, size_t size)
{
    tagLOGREPLYHEADER head{};
    if (size < sizeof head)
        return;
    std::memcpy(&head, data, sizeof head);
    // As the session passes it on: only a count the reply holds.
    const size_t held = (size - sizeof head) / sizeof(tagSITELOG);
    if (head.nCount < 0 || static_cast<size_t>(head.nCount) > held)
        return;
    std::vector<tagSITELOG> records(static_cast<size_t>(head.nCount));
    if (!records.empty())
        std::memcpy(records.data(), data + sizeof head, records.size() * sizeof(tagSITELOG));
    store.AddQueryPage(first, head.nTotal, records.data(), head.nCount);
    std::vector<const tagSITELOG*> rows;
    for (int i = 0; i < store.Size(); ++i)
        if (store.Arrived(i))
            rows.push_back(&store.At(i));
    for (const tagSITELOG* r : rows)
        logview::SaveLine(logview::RowOf(*r, r->nRecord % 3));
    std::sort(rows.begin(), rows.end(),
              [](const tagSITELOG* a, const tagSITELOG* b)
              { return logview::Compare(*a, *b, 2, 1) < 0; });
    for (int f = 0; f < 3; ++f)
        store.DistinctTexts(f);
}

std::string Page(int first, int total, int count)
{
    std::string bytes(4 + sizeof(tagLOGREPLYHEADER), '\0');
    const tagLOGREPLYHEADER head{0, count, total};
    std::memcpy(bytes.data(), &first, 4);
    std::memcpy(bytes.data() + 4, &head, sizeof head);
    for (int i = 0; i < count; ++i)
    {
        tagSITELOG r{};
        r.nTime = 1767225600 + i * 60;
        std::strcpy(r.szUser, i % 2 ? "admin" : "guest");
        std::strcpy(r.szSource, "Zididi");
        std::strcpy(r.szAddress, "10.0.0.2");
        std::strcpy(r.szCategory, "Setup");
        std::strcpy(r.szMessage, "changed");
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    int32_t first;
    std::memcpy(&first, data, 4);
    logview::CRecordStore fresh;
    Store(fresh, first, data + 4, size - 4);
    logview::CRecordStore sized;
    const std::string page = Page(0, 300, 2);
    Store(sized, 0, reinterpret_cast<const uint8_t*>(page.data()) + 4, page.size() - 4);
    Store(sized, first, data + 4, size - 4);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("first-page", Page(0, 250, 3));
    seeds.Add("later-page", Page(100, 250, 2));
    seeds.Add("empty-result", Page(0, 0, 0));
}
