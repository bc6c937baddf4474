// dBase tables an operator may bring from another station, such as the modem site table
// "conInfo.dbf": whatever the bytes, reading either refuses them or gives a table that every
// reader can walk and that writes back into bytes that read the same again.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "SiteTableSeed.h"
#include "xbase/DbfTable.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xbase::CDbfTable table;
    if (!table.Parse(data, size))
        return 0;
    table.SetUpdateDate(126, 12, 15);
    for (size_t r = 0; r < table.RecordCount(); ++r)
        for (size_t f = 0; f < table.Fields().size(); ++f)
        {
            FuzzCheck(table.GetField(r, int(f)).size() == table.Fields()[f].length);
            table.GetNumber(r, int(f));
        }
    const int code = table.FindField("CODE");
    table.SortBy(code);
    table.Pack();
    const size_t r = table.AppendBlank();
    table.SetText(r, code, "1234567890");
    table.SetNumber(r, table.FindField("PASSWORD"), 65535);

    const std::string bytes = table.Serialise();
    xbase::CDbfTable again;
    FuzzCheck(again.Parse(bytes.data(), bytes.size()) ||
              bytes.size() > xbase::CDbfTable::MAX_FILE_SIZE);
    FuzzCheck(again.RecordCount() == table.RecordCount() ||
              bytes.size() > xbase::CDbfTable::MAX_FILE_SIZE);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    xbase::CDbfTable t = FuzzSiteTable();
    seeds.Add("empty-site-table", t.Serialise());
    const char* rows[][3] = {{"300-002", "0312345678", "North gate"},
                             {"100-000", "5550001", "Depot"}};
    for (const auto& row : rows)
    {
        const size_t r = t.AppendBlank();
        t.SetText(r, 0, row[0]);
        t.SetText(r, 1, row[1]);
        t.SetText(r, 2, row[2]);
        t.SetNumber(r, 3, 8067);
    }
    t.Delete(0);
    seeds.Add("site-table", t.Serialise());
    // A table of another layout, as another dBase program writes it.
    seeds.Add("wide-foreign",
              NorvaleFuzzReadFile(std::string(NORVALE_SOURCE_DIR) +
                                  "/tests/platform/xbase/fixtures/coninfo-wide.dbf"));
}
