/*
 * Builds, checks, reads and writes sorted lists of a table's records. FieldTag sorts the active
 * records into a tag, SetTags stores such tags with the table's record count, and Save writes them
 * as a header, a row of fixed-size tag descriptors and then the entries of each tag in turn. Load
 * goes the other way through Parse, which checks the descriptors and entries before the object
 * changes. An index does not follow later changes to its table; TagFits compares a tag with the
 * table as it stands.
 */
#include "xbase/DbfIndex.h"

#include "BoundedFile.h"
#include "LittleEndian.h"

#include "win/AtomicFileWriter.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace xbase
{
namespace
{

// The first bytes of every index of ours: no dBase program takes it for its own .mdx.
constexpr char kMagic[8] = {'N', 'V', 'I', 'D', 'X', 0x1A, 0x01, 0x00};
// Header fields (offsets in the 32-byte header).
constexpr size_t kTableRecords = 8, kTagCount = 12, kTagSize = 14;
// Tag descriptor fields.
constexpr size_t kTagName = 0, kFlags = 11, kKeyLength = 12, kEntryCount = 16, kEntries = 20,
                 kExpression = 24;
constexpr uint8_t kDescending = 0x01, kUnique = 0x02;
// The record number that follows each key.
constexpr size_t kRecordBytes = 4;

// A NUL-padded text field: the bytes up to the first NUL. False when they are not printable
// ASCII or the field holds nothing.
bool ReadName(const unsigned char* p, size_t size, std::string& out)
{
    const size_t n = strnlen(reinterpret_cast<const char*>(p), size);
    out.assign(reinterpret_cast<const char*>(p), n);
    // Blanks are refused along with control characters. A byte of 128 or more fails whether char
    // is signed (it is negative) or unsigned (it is above 127).
    return n > 0 && std::all_of(out.begin(), out.end(), [](char c) { return c > ' ' && c < 127; });
}

// Whether the entries stand in the tag's order: keys ascending (descending when the tag says),
// equal keys by record number, no record twice.
bool InOrder(const DbfIndexTag& tag)
{
    for (size_t i = 1; i < tag.entries.size(); ++i)
    {
        const DbfIndexEntry& a = tag.entries[i - 1];
        const DbfIndexEntry& b = tag.entries[i];
        const int order = a.key.compare(b.key);
        // Only the key comparison turns round for a descending tag; among equal keys the record
        // numbers still rise. Entries (A,1), (A,4) pass in an ordinary tag and fail in a unique
        // one.
        if ((tag.descending ? order < 0 : order > 0) ||
            (order == 0 && (tag.unique || a.record >= b.record)))
            return false;
    }
    return true;
}

// Fills the tag from the descriptor at d; the entry offset stored there counts from base, the
// start of the file. The caller must have checked that d has TAG_SIZE readable bytes. A failure
// can leave the tag half filled.
bool ParseTag(const unsigned char* base, size_t size, const unsigned char* d, uint32_t records,
              DbfIndexTag& tag, std::string* pError)
{
    // The name's field has room for its terminating zero.
    if (!ReadName(d + kTagName, CDbfIndex::MAX_TAG_NAME + 1, tag.name) ||
        tag.name.size() > CDbfIndex::MAX_TAG_NAME ||
        !ReadName(d + kExpression, CDbfIndex::MAX_EXPRESSION, tag.expression))
        return Fail(pError, "a tag has no readable name or key expression");
    if (d[kFlags] & ~(kDescending | kUnique))
        return Fail(pError, "a tag has flags of another kind");
    tag.descending = d[kFlags] & kDescending;
    tag.unique = d[kFlags] & kUnique;
    tag.keyLength = uint16_t(Get16(d + kKeyLength));
    const uint32_t count = Get32(d + kEntryCount);
    const uint32_t at = Get32(d + kEntries);
    if (tag.keyLength == 0 || tag.keyLength > CDbfIndex::MAX_KEY)
        return Fail(pError, "a tag's key length is out of range");
    if (count > records)
        return Fail(pError, "a tag lists more entries than the table has records");
    const size_t entrySize = tag.keyLength + kRecordBytes;
    // The subtraction is reached only when the offset lies within the file, and dividing avoids a
    // product that could overflow. With 8-byte keys an entry takes 12 bytes, so 40 remaining bytes
    // hold 3 entries and a count of 4 is refused. This must precede the resize, which allocates by
    // count.
    if (at > size || (size - at) / entrySize < count)
        return Fail(pError, "a tag's entries run past the end of the file");
    tag.entries.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const unsigned char* e = base + at + size_t(i) * entrySize;
        tag.entries[i].key.assign(reinterpret_cast<const char*>(e), tag.keyLength);
        tag.entries[i].record = Get32(e + tag.keyLength);
        if (tag.entries[i].record == 0 || tag.entries[i].record > records)
            return Fail(pError, "a tag names a record the table does not have");
    }
    if (!InOrder(tag))
        return Fail(pError, "a tag's entries are not in its order");
    return true;
}

} // namespace

DbfIndexTag CDbfIndex::FieldTag(const CDbfTable& table, int field, const std::string& name)
{
    DbfIndexTag tag;
    tag.name = name;
    if (field < 0 || size_t(field) >= table.Fields().size())
        return tag;
    tag.expression = table.Fields()[size_t(field)].name;
    tag.keyLength = table.Fields()[size_t(field)].length;
    std::vector<size_t> order;
    for (size_t r = 0; r < table.RecordCount(); ++r)
        if (!table.IsDeleted(r))
            order.push_back(r);
    // The numbers go in ascending, so a stable sort leaves equal keys in record order, as InOrder
    // demands. Records B, A (deleted), A, B give the entries (A,3), (B,1), (B,4), numbered from 1.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b)
                     { return table.GetField(a, field) < table.GetField(b, field); });
    for (size_t r : order)
        tag.entries.push_back({table.GetField(r, field), uint32_t(r + 1)});
    return tag;
}

bool CDbfIndex::TagFits(const DbfIndexTag& tag, const CDbfTable& table, int field)
{
    // Builds the tag afresh and compares, so the cost is that of a full sort. A field the table
    // does not have yields key length 0 and never fits.
    const DbfIndexTag wanted = FieldTag(table, field, tag.name);
    if (wanted.keyLength == 0 || tag.descending || tag.unique ||
        tag.keyLength != wanted.keyLength || tag.entries.size() != wanted.entries.size() ||
        strcasecmp(tag.expression.c_str(), wanted.expression.c_str()) != 0)
        return false;
    for (size_t i = 0; i < tag.entries.size(); ++i)
        if (tag.entries[i].record != wanted.entries[i].record ||
            tag.entries[i].key != wanted.entries[i].key)
            return false;
    return true;
}

void CDbfIndex::SetTags(const CDbfTable& table, std::vector<DbfIndexTag> tags)
{
    m_tags = std::move(tags);
    m_tableRecords = uint32_t(std::min<size_t>(table.RecordCount(), UINT32_MAX));
}

const DbfIndexTag* CDbfIndex::FindTag(const char* name) const
{
    // The returned pointer leads into m_tags, so it must not be used after SetTags or a successful
    // Parse replaces the list.
    for (const DbfIndexTag& tag : m_tags)
        if (name && strcasecmp(tag.name.c_str(), name) == 0)
            return &tag;
    return nullptr;
}

bool CDbfIndex::Parse(const void* data, size_t size, std::string* pError)
{
    const auto* p = static_cast<const unsigned char*>(data);
    // The size is tested first, so the comparison and the header reads below stay within the data.
    if (size < HEADER_SIZE || std::memcmp(p, kMagic, sizeof kMagic) != 0)
        return Fail(pError, "the file is not an index of ours");
    if (size > MAX_FILE_SIZE)
        return Fail(pError, "the file is too large for an index");
    const uint32_t records = Get32(p + kTableRecords);
    const uint32_t count = Get16(p + kTagCount);
    // Two tags need 32 + 2 * 64 = 160 bytes; with 159 the division gives 127 / 64 = 1 and the file
    // is refused. An index without tags is refused too, and Serialise does not write one.
    if (count == 0 || count > MAX_TAGS || Get16(p + kTagSize) != TAG_SIZE ||
        (size - HEADER_SIZE) / TAG_SIZE < count)
        return Fail(pError, "the tag list does not fit the file");
    std::vector<DbfIndexTag> tags(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!ParseTag(p, size, p + HEADER_SIZE + i * TAG_SIZE, records, tags[i], pError))
            return false;
        // FindTag ignores case and returns the first match, so a second tag of the same name could
        // never be reached.
        for (uint32_t j = 0; j < i; ++j)
            if (strcasecmp(tags[j].name.c_str(), tags[i].name.c_str()) == 0)
                return Fail(pError, "two tags have the same name");
    }
    // Members change only here, after the last check: a refused file leaves the previous tags and
    // record count in place.
    m_tags = std::move(tags);
    m_tableRecords = records;
    return true;
}

bool CDbfIndex::Load(const std::string& nativePath, std::string* pError, bool* pMissing)
{
    std::string bytes;
    if (!ReadBoundedFile(nativePath, MAX_FILE_SIZE, bytes, pError, pMissing))
        return false;
    return Parse(bytes.data(), bytes.size(), pError);
}

std::string CDbfIndex::Serialise() const
{
    if (m_tags.empty() || m_tags.size() > MAX_TAGS)
        return {};
    std::string out(HEADER_SIZE + m_tags.size() * TAG_SIZE, '\0');
    std::memcpy(&out[0], kMagic, sizeof kMagic);
    Put32(out, kTableRecords, m_tableRecords);
    Put16(out, kTagCount, uint32_t(m_tags.size()));
    Put16(out, kTagSize, TAG_SIZE);
    for (size_t i = 0; i < m_tags.size(); ++i)
    {
        const DbfIndexTag& tag = m_tags[i];
        if (tag.name.empty() || tag.name.size() > MAX_TAG_NAME || tag.expression.empty() ||
            tag.expression.size() > MAX_EXPRESSION || tag.keyLength == 0 ||
            tag.keyLength > MAX_KEY || tag.entries.size() > m_tableRecords)
            return {};
        const size_t d = HEADER_SIZE + i * TAG_SIZE;
        std::memcpy(&out[d + kTagName], tag.name.data(), tag.name.size());
        out[d + kFlags] = char((tag.descending ? kDescending : 0) | (tag.unique ? kUnique : 0));
        Put16(out, d + kKeyLength, tag.keyLength);
        Put32(out, d + kEntryCount, uint32_t(tag.entries.size()));
        // Entries are appended after the descriptors, so the current size is where this tag's
        // entries begin. With two tags the first starts at 160; if it holds 3 entries of 8 + 4
        // bytes, the second starts at 196.
        Put32(out, d + kEntries, uint32_t(out.size()));
        std::memcpy(&out[d + kExpression], tag.expression.data(), tag.expression.size());
        for (const DbfIndexEntry& e : tag.entries)
        {
            // Each key is cut or blank-padded to exactly keyLength, because Parse finds entry i by
            // multiplying and has no separators to go by. The entries are written in the order
            // given, so they must already be sorted for Parse to accept them.
            std::string key = e.key.substr(0, tag.keyLength);
            key.resize(tag.keyLength, ' ');
            out += key;
            const size_t at = out.size();
            out.resize(at + kRecordBytes);
            Put32(out, at, e.record);
        }
        if (out.size() > MAX_FILE_SIZE)
            return {};
    }
    return out;
}

bool CDbfIndex::Save(const std::string& path) const
{
    const std::string bytes = Serialise();
    // Empty bytes mean Serialise refused the tags; nothing is written then, and a file already
    // there is left alone.
    return !bytes.empty() && win::SaveFileAtomic(path, bytes);
}

} // namespace xbase
