// The production index beside a dBase table ("conInfo.mdx"), as an operator may bring it from
// another station: whatever the bytes, reading either refuses them or gives tags whose entries
// name records of the table, in order, and that write back into bytes that read the same again.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "SiteTableSeed.h"
#include "xbase/DbfIndex.h"

#include <string>

namespace
{
// Codes in the order they were added, one of them twice; the third record is deleted.
xbase::CDbfTable IndexedTable()
{
    xbase::CDbfTable t = FuzzSiteTable();
    for (const char* code : {"300-002", "100-000", "200-001", "100-000"})
        t.SetText(t.AppendBlank(), 0, code);
    t.Delete(2);
    return t;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xbase::CDbfIndex index;
    if (!index.Parse(data, size))
        return 0;
    for (const xbase::DbfIndexTag& tag : index.Tags())
        for (const xbase::DbfIndexEntry& entry : tag.entries)
        {
            FuzzCheck(entry.key.size() == tag.keyLength);
            FuzzCheck(entry.record >= 1 && entry.record <= index.TableRecords());
        }
    static const xbase::CDbfTable table = IndexedTable();
    if (const xbase::DbfIndexTag* tag = index.FindTag("CODE_TAG"))
        xbase::CDbfIndex::TagFits(*tag, table, 0);

    const std::string bytes = index.Serialise();
    xbase::CDbfIndex again;
    FuzzCheck(again.Parse(bytes.data(), bytes.size()));
    FuzzCheck(again.Tags().size() == index.Tags().size());
    FuzzCheck(again.Serialise() == bytes);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const xbase::CDbfTable table = IndexedTable();
    xbase::CDbfIndex index;
    index.SetTags(table, {xbase::CDbfIndex::FieldTag(table, 0, "CODE_TAG")});
    seeds.Add("site-index", index.Serialise());
    index.SetTags(table, {xbase::CDbfIndex::FieldTag(table, 0, "CODE_TAG"),
                          xbase::CDbfIndex::FieldTag(table, 2, "NAME_TAG")});
    seeds.Add("two-tags", index.Serialise());
    xbase::CDbfTable empty = table;
    for (size_t r = 0; r < table.RecordCount(); ++r)
        empty.Delete(r);
    empty.Pack();
    index.SetTags(empty, {xbase::CDbfIndex::FieldTag(empty, 0, "CODE_TAG")});
    seeds.Add("empty-table", index.Serialise());
}
