#include "sites/ConInfo.h"

#include "sites/DamagedFile.h"
#include "win/Path.h"
#include "xbase/DbfIndex.h"
#include "xbase/DbfTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct Columns
{
    int code = -1, phone = -1, name = -1, password = -1;
    bool Complete() const { return code >= 0 && phone >= 0 && name >= 0 && password >= 0; }
};

// The one table of a listing, between ConInfoOpen and ConInfoClose.
struct Listing
{
    xbase::CDbfTable table;
    Columns columns;
    std::vector<size_t> order; // active records in code order
    size_t current = 0;
};
std::unique_ptr<Listing> g_pListing;
bool g_bEngineReady = false;

Columns FindColumns(const xbase::CDbfTable& table)
{
    Columns c;
    c.code = table.FindField("CODE");
    c.phone = table.FindField("PHONE");
    c.name = table.FindField("NAME");
    c.password = table.FindField("PASSWORD");
    return c;
}

// The production index of the table: its one tag, CODE_TAG, over the codes.
xbase::CDbfIndex MakeIndex(const xbase::CDbfTable& table, int codeField)
{
    xbase::CDbfIndex index;
    index.SetTags(table, {xbase::CDbfIndex::FieldTag(table, codeField, CONINFO_TAG)});
    return index;
}

// Saves the table, then its index. The index is made from the table, so one that a failure left
// behind is found out of step at the next opening and made again.
bool SaveTable(const xbase::CDbfTable& table, int codeField)
{
    if (!table.Save(CONINFO_FILE))
        return false;
    if (!MakeIndex(table, codeField).Save(CONINFO_INDEX_FILE))
        std::fprintf(stderr, "%s: the index cannot be saved\n", CONINFO_INDEX_FILE);
    return true;
}

bool CreateTable(xbase::CDbfTable& table)
{
    return table.Create({{"CODE", 'C', CONINFO_CODE_WIDTH, 0},
                         {"PHONE", 'C', CONINFO_PHONE_WIDTH, 0},
                         {"NAME", 'C', CONINFO_NAME_WIDTH, 0},
                         {"PASSWORD", 'N', CONINFO_PASSWORD_WIDTH, 0}}) &&
           SaveTable(table, table.FindField("CODE"));
}

// The records of the table in CODE_TAG order, from the index when it is in step with the
// table; otherwise (missing, unreadable, written before the table last changed) the index is
// made again.
std::vector<size_t> CodeOrder(const xbase::CDbfTable& table, int codeField)
{
    xbase::CDbfIndex index;
    const xbase::DbfIndexTag* tag = nullptr;
    if (index.Load(win::NativePath(CONINFO_INDEX_FILE)))
        tag = index.FindTag(CONINFO_TAG);
    if (!tag || !xbase::CDbfIndex::TagFits(*tag, table, codeField))
    {
        index = MakeIndex(table, codeField);
        index.Save(CONINFO_INDEX_FILE);
        tag = &index.Tags().front();
    }
    std::vector<size_t> order;
    for (const xbase::DbfIndexEntry& entry : tag->entries)
        order.push_back(entry.record - 1);
    return order;
}

// Reads the table, or makes it when it is missing. A file that is not a table of the four fields
// is kept aside before an empty one replaces it.
bool OpenTable(xbase::CDbfTable& table, Columns& columns)
{
    std::string error;
    bool missing = false;
    if (table.Load(win::NativePath(CONINFO_FILE), &error, &missing))
    {
        columns = FindColumns(table);
        if (columns.Complete())
            return true;
        error = "the table lacks one of the fields CODE, PHONE, NAME and PASSWORD";
    }
    if (!missing)
    {
        std::fprintf(stderr, "%s: %s\n", CONINFO_FILE, error.c_str());
        if (!KeepDamagedFile(CONINFO_FILE))
            return false;
    }
    if (!CreateTable(table))
        return false;
    columns = FindColumns(table);
    return true;
}

// The first active record of exactly that code, or -1.
long FindCode(const xbase::CDbfTable& table, int field, const char* pszCode)
{
    const std::string key = table.StoredText(field, pszCode ? pszCode : "");
    for (size_t i = 0; i < table.RecordCount(); ++i)
        if (!table.IsDeleted(i) && table.GetField(i, field) == key)
            return long(i);
    return -1;
}

void CopyText(char* pBuffer, size_t nSize, const std::string& text)
{
    const size_t n = std::min(text.size(), nSize - 1);
    std::memcpy(pBuffer, text.data(), n);
    pBuffer[n] = 0;
}

} // namespace

int ConInfoInit()
{
    g_bEngineReady = true;
    return 1;
}

int ConInfoOpen()
{
    g_bEngineReady = true;
    auto pListing = std::make_unique<Listing>();
    if (!OpenTable(pListing->table, pListing->columns))
    {
        g_pListing.reset();
        return 0;
    }
    // A table written elsewhere need not be in code order; equal codes keep the file's order.
    pListing->order = CodeOrder(pListing->table, pListing->columns.code);
    g_pListing = std::move(pListing);
    return 1;
}

int ConInfoClose()
{
    g_pListing.reset();
    g_bEngineReady = false;
    return 1;
}

int ConInfoRecCount()
{
    return g_pListing ? int(g_pListing->order.size()) : 0;
}

int ConInfoGoTop()
{
    if (!g_pListing)
        return CONINFO_EOF;
    g_pListing->current = 0;
    return g_pListing->order.empty() ? CONINFO_EOF : CONINFO_SUCCESS;
}

int ConInfoSkipNext()
{
    if (!g_pListing)
        return CONINFO_EOF;
    if (g_pListing->current < g_pListing->order.size())
        ++g_pListing->current;
    return g_pListing->current < g_pListing->order.size() ? CONINFO_SUCCESS : CONINFO_EOF;
}

int ConInfoReadRecord(char (&szCode)[CONINFO_CODE_BUFFER], char (&szPhone)[CONINFO_PHONE_BUFFER],
                      char (&szName)[CONINFO_NAME_BUFFER], int* pnPassword)
{
    szCode[0] = szPhone[0] = szName[0] = 0;
    if (pnPassword)
        *pnPassword = 0;
    if (!g_pListing || g_pListing->current >= g_pListing->order.size())
        return 0;
    const Listing& l = *g_pListing;
    const size_t record = l.order[l.current];
    CopyText(szCode, sizeof(szCode), l.table.GetField(record, l.columns.code));
    CopyText(szPhone, sizeof(szPhone), l.table.GetField(record, l.columns.phone));
    CopyText(szName, sizeof(szName), l.table.GetField(record, l.columns.name));
    if (pnPassword)
        *pnPassword = int(l.table.GetNumber(record, l.columns.password));
    return 1;
}

int ConInfoAppend(const char* pszCode, const char* pszPhone, const char* pszName, int nPassword)
{
    // The record of the code goes first, then the new one joins; one save does both, so a
    // failure leaves the old table whole.
    xbase::CDbfTable table;
    Columns c;
    if (!OpenTable(table, c))
        return 0;
    const long old = FindCode(table, c.code, pszCode);
    if (old >= 0)
    {
        table.Delete(size_t(old));
        table.Pack();
    }
    const size_t r = table.AppendBlank();
    table.SetText(r, c.code, pszCode ? pszCode : "");
    table.SetText(r, c.phone, pszPhone ? pszPhone : "");
    table.SetText(r, c.name, pszName ? pszName : "");
    table.SetNumber(r, c.password, nPassword);
    table.SortBy(c.code);
    return SaveTable(table, c.code) ? 1 : 0;
}

int ConInfoDelete(const char* pszCode)
{
    xbase::CDbfTable table;
    Columns c;
    if (!OpenTable(table, c))
        return 0;
    const long old = FindCode(table, c.code, pszCode);
    if (old < 0)
        return 0;
    table.Delete(size_t(old));
    table.Pack();
    return SaveTable(table, c.code) ? 1 : 0;
}
