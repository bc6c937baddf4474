// The production index beside a dBase table ("conInfo.mdx"), as an operator may bring it from
// another station: whatever the bytes, reading either refuses them or gives tags whose entries
// name records of the table, in order, and that write back into bytes that read the same again.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "xbase/DbfIndex.h"

#include <cstdlib>
#include <string>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

xbase::CDbfTable SiteTable()
{
    xbase::CDbfTable t;
    t.Create({{"CODE", 'C', 7, 0},
              {"PHONE", 'C', 20, 0},
              {"NAME", 'C', 40, 0},
              {"PASSWORD", 'N', 5, 0}});
    const char* codes[] = {"300-002", "100-000", "200-001", "100-000"};
    for (const char* code : codes)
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
            Check(entry.key.size() == tag.keyLength);
            Check(entry.record >= 1 && entry.record <= index.TableRecords());
        }
    static const xbase::CDbfTable table = SiteTable();
    if (const xbase::DbfIndexTag* tag = index.FindTag("CODE_TAG"))
        xbase::CDbfIndex::TagFits(*tag, table, 0);

    const std::string bytes = index.Serialise();
    xbase::CDbfIndex again;
    Check(again.Parse(bytes.data(), bytes.size()));
    Check(again.Tags().size() == index.Tags().size());
    Check(again.Serialise() == bytes);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const xbase::CDbfTable table = SiteTable();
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
