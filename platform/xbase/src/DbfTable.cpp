/*
 * Holds a table as one byte string per record and converts it to and from the file format. Create
 * or a successful Parse sets up the fields, their offsets and the raw header parts; the record
 * methods then work directly on the stored bytes through those offsets. Serialise joins the kept
 * parts again and refreshes only the header values that depend on the contents, the date and the
 * index flag. Records are numbered from 0, and the numbers can change when Pack or SortBy runs, so
 * an index built earlier may no longer fit.
 */
#include "xbase/DbfTable.h"

#include "BoundedFile.h"
#include "LittleEndian.h"

#include "win/AtomicFileWriter.h"
#include "win/TextField.h"
#include "win/Time.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <strings.h>

namespace xbase
{
namespace
{

// Header fields (offsets in the 32-byte header).
constexpr size_t kVersion = 0, kDate = 1, kCount = 4, kHeaderLength = 8, kRecordLength = 10;
// dBase IV's "production index present" byte. Our index file (DbfIndex.h) has a layout of its
// own, so the byte stays clear: a dBase IV program would otherwise look for its own .mdx there.
constexpr size_t kIndexFlag = 28;
// Descriptor fields.
constexpr size_t kNameBytes = 11, kType = 11, kLength = 16, kDecimals = 17;
// The header stores the record length in 16 bits.
constexpr size_t kMaxRecordSize = 0xFFFF;

// Version bytes of the dBase family whose header and descriptors read as dBase III's: dBase III
// and IV with and without memo, FoxPro with memo, Visual FoxPro (its header tail is kept).
constexpr uint8_t kVersions[] = {0x03, 0x04, 0x83, 0x8B, 0xF5, 0x30, 0x31, 0x32};

} // namespace

bool CDbfTable::Create(const std::vector<DbfField>& fields)
{
    if (fields.empty() || fields.size() > MAX_FIELDS)
        return false;
    // The count starts at 1 for the deletion flag that opens each record.
    size_t recordSize = 1;
    std::vector<std::string> descriptors;
    for (const DbfField& f : fields)
    {
        if (f.name.empty() || f.name.size() > MAX_NAME || f.length == 0)
            return false;
        // The zero fill also ends the name: at most 10 characters go into its 11 bytes, so Parse
        // finds a NUL after them.
        std::string d(DESCRIPTOR_SIZE, '\0');
        std::memcpy(&d[0], f.name.data(), f.name.size());
        d[kType] = f.type;
        d[kLength] = char(f.length);
        d[kDecimals] = char(f.decimals);
        descriptors.push_back(d);
        recordSize += f.length;
    }
    if (recordSize > kMaxRecordSize)
        return false;
    // Everything is checked by now, so a refused field list leaves the table as it was.
    m_fields = fields;
    m_descriptors = std::move(descriptors);
    m_recordSize = recordSize;
    m_offsets.clear();
    size_t offset = 1;
    for (const DbfField& f : m_fields)
    {
        // Fields of widths 10 and 5 get the offsets 1 and 11, in a record of 16 bytes.
        m_offsets.push_back(offset);
        offset += f.length;
    }
    m_header.assign(HEADER_SIZE, '\0');
    m_header[kVersion] = char(VERSION_DBASE3);
    m_headerTail.clear();
    m_records.clear();
    return true;
}

bool CDbfTable::Parse(const void* data, size_t size, std::string* pError)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (size > MAX_FILE_SIZE)
        return Fail(pError, "the file is too large for a table");
    if (size < HEADER_SIZE + 1)
        return Fail(pError, "the file is shorter than a table header");
    if (std::find(std::begin(kVersions), std::end(kVersions), p[kVersion]) == std::end(kVersions))
        return Fail(pError, "the file is not a dBase table");
    const size_t count = Get32(p + kCount);
    const size_t headerLength = Get16(p + kHeaderLength);
    const size_t recordSize = Get16(p + kRecordLength);
    // The smallest header has one descriptor and the terminator, 32 + 32 + 1 = 65 bytes. The upper
    // bound keeps the descriptor loop inside the data.
    if (headerLength < HEADER_SIZE + DESCRIPTOR_SIZE + 1 || headerLength > size)
        return Fail(pError, "the header length does not fit the file");

    std::vector<DbfField> fields;
    std::vector<std::string> descriptors;
    std::vector<size_t> offsets;
    size_t pos = HEADER_SIZE;
    size_t offset = 1;
    while (pos < headerLength && p[pos] != static_cast<unsigned char>(HEADER_END))
    {
        if (pos + DESCRIPTOR_SIZE > headerLength)
            return Fail(pError, "a field descriptor runs past the header");
        if (fields.size() == MAX_FIELDS)
            return Fail(pError, "the table has too many fields");
        const unsigned char* d = p + pos;
        DbfField f;
        f.name.assign(reinterpret_cast<const char*>(d),
                      strnlen(reinterpret_cast<const char*>(d), kNameBytes));
        f.type = char(d[kType]);
        f.length = d[kLength];
        f.decimals = d[kDecimals];
        if (f.name.empty() || f.name.size() > MAX_NAME)
            return Fail(pError, "a field has no valid name");
        if (f.length == 0)
            return Fail(pError, "a field has no width");
        fields.push_back(f);
        descriptors.emplace_back(reinterpret_cast<const char*>(d), DESCRIPTOR_SIZE);
        offsets.push_back(offset);
        offset += f.length;
        pos += DESCRIPTOR_SIZE;
    }
    // The loop also ends when it reaches the header's end without meeting the terminator; the tail
    // length computed further down relies on pos being smaller than headerLength.
    if (pos >= headerLength)
        return Fail(pError, "the field descriptors have no terminator");
    if (fields.empty())
        return Fail(pError, "the table has no fields");
    // The offset has grown from 1 by each width, so it now equals the flag plus all fields. This
    // equality keeps each field's offset and width inside its record.
    if (offset != recordSize)
        return Fail(pError, "the record size differs from the sum of the field widths");
    // Both factors are bounded (32 and 16 bits), so the product cannot overflow 64 bits.
    const uint64_t needed = uint64_t(headerLength) + uint64_t(count) * recordSize;
    // Two fields of widths 10 and 5 make a 97-byte header, and 3 records of 16 bytes bring the
    // need to 145. Bytes beyond that, such as the end mark, are accepted and not kept. The check
    // also bounds the reserve below, since count comes from the file.
    if (needed > size)
        return Fail(pError, "the file is shorter than its records");

    // The old table is replaced only from here on, after the last check.
    m_fields = std::move(fields);
    m_descriptors = std::move(descriptors);
    m_offsets = std::move(offsets);
    m_recordSize = recordSize;
    m_header.assign(reinterpret_cast<const char*>(p), HEADER_SIZE);
    m_headerTail.assign(reinterpret_cast<const char*>(p) + pos + 1, headerLength - pos - 1);
    m_records.clear();
    m_records.reserve(count);
    for (size_t i = 0; i < count; ++i)
        m_records.emplace_back(reinterpret_cast<const char*>(p) + headerLength + i * recordSize,
                               recordSize);
    // Forgets a date set earlier, so SetUpdateDate has to be called after reading for it to count.
    m_year = -1;
    return true;
}

bool CDbfTable::Load(const std::string& nativePath, std::string* pError, bool* pMissing)
{
    std::string bytes;
    if (!ReadBoundedFile(nativePath, MAX_FILE_SIZE, bytes, pError, pMissing))
        return false;
    return Parse(bytes.data(), bytes.size(), pError);
}

std::string CDbfTable::Serialise() const
{
    // The header is empty until Create or Parse has succeeded, and the writes below need its 32
    // bytes, so one of them must come first. Save ensures this by testing for fields.
    std::string header = m_header;
    int year = m_year, month = m_month, day = m_day;
    if (year < 0)
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        // The year byte counts from 1900, so 2024 is stored as 124.
        year = now.wYear - 1900;
        month = now.wMonth;
        day = now.wDay;
    }
    header[kDate] = char(std::clamp(year, 0, 255));
    header[kDate + 1] = char(month);
    header[kDate + 2] = char(day);
    // Computed anew with the terminator and the kept tail, because Parse looks for the first
    // record at exactly this offset.
    const size_t headerLength =
        HEADER_SIZE + m_descriptors.size() * DESCRIPTOR_SIZE + 1 + m_headerTail.size();
    Put32(header, kCount, uint32_t(m_records.size()));
    Put16(header, kHeaderLength, uint32_t(headerLength));
    Put16(header, kRecordLength, uint32_t(m_recordSize));
    header[kIndexFlag] = 0;

    std::string out;
    out.reserve(headerLength + m_records.size() * m_recordSize + 1);
    out += header;
    for (const std::string& d : m_descriptors)
        out += d;
    out += HEADER_END;
    out += m_headerTail;
    for (const std::string& r : m_records)
        out += r;
    out += FILE_END;
    return out;
}

bool CDbfTable::Save(const std::string& path) const
{
    // A table whose header could not say its size would be read back wrong.
    if (m_fields.empty() || m_records.size() > UINT32_MAX ||
        HEADER_SIZE + m_descriptors.size() * DESCRIPTOR_SIZE + 1 + m_headerTail.size() > 0xFFFF)
        return false;
    return win::SaveFileAtomic(path, Serialise());
}

int CDbfTable::FindField(const char* name) const
{
    // With duplicate names the first field wins. The name must not be null, as it goes straight to
    // strcasecmp.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (strcasecmp(m_fields[i].name.c_str(), name) == 0)
            return int(i);
    return -1;
}

bool CDbfTable::IsDeleted(size_t record) const
{
    // Any flag other than the asterisk counts as active, and so does a record number out of range.
    return record < m_records.size() && m_records[record][0] == DELETED;
}

const char* CDbfTable::FieldPtr(size_t record, int field) const
{
    if (record >= m_records.size() || field < 0 || size_t(field) >= m_fields.size())
        return nullptr;
    // The pointer leads into the record's own string, so it must not be kept across AppendBlank,
    // Pack, SortBy or a new Parse.
    return m_records[record].data() + m_offsets[size_t(field)];
}

char* CDbfTable::FieldPtr(size_t record, int field)
{
    if (record >= m_records.size() || field < 0 || size_t(field) >= m_fields.size())
        return nullptr;
    return m_records[record].data() + m_offsets[size_t(field)];
}

std::string CDbfTable::GetField(size_t record, int field) const
{
    const char* p = FieldPtr(record, field);
    return p ? std::string(p, m_fields[size_t(field)].length) : std::string();
}

long long CDbfTable::GetNumber(size_t record, int field) const
{
    // A missing record or field gives an empty text, which ends as 0. A field holding "  -12.50"
    // gives -12: the digits stop at the point.
    const std::string text = GetField(record, field);
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    // Capping at every digit keeps the product far inside long long, however many digits the field
    // holds.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    value = negative ? -value : value;
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

std::string CDbfTable::StoredText(int field, const std::string& text) const
{
    if (field < 0 || size_t(field) >= m_fields.size())
        return std::string();
    // The cut comes first and the padding second, so the result has exactly the field's width:
    // "Ann" in a field of 5 becomes "Ann" and two blanks. SetText relies on that width when it
    // copies over the field.
    std::string stored = text.substr(0, win::FitUtf8(text, m_fields[size_t(field)].length));
    stored.resize(m_fields[size_t(field)].length, ' ');
    return stored;
}

void CDbfTable::SetText(size_t record, int field, const std::string& text)
{
    char* p = FieldPtr(record, field);
    if (!p)
        return;
    const std::string stored = StoredText(field, text);
    std::memcpy(p, stored.data(), stored.size());
}

void CDbfTable::SetNumber(size_t record, int field, long long value)
{
    char* p = FieldPtr(record, field);
    if (!p)
        return;
    const DbfField& f = m_fields[size_t(field)];
    std::string text = std::to_string(value);
    // The value is whole, so the decimals are zeros. In a field of width 8 with 2 decimals, 12
    // becomes "12.00" after three blanks, while 1234567 would need 10 characters and is stored as
    // 8 asterisks, which GetNumber reads as 0.
    if (f.decimals > 0)
        text += "." + std::string(f.decimals, '0');
    if (text.size() > f.length)
        text.assign(f.length, '*');
    std::memset(p, ' ', f.length);
    std::memcpy(p + (f.length - text.size()), text.data(), text.size());
}

size_t CDbfTable::AppendBlank()
{
    // The blank in the first byte is also the ACTIVE flag, so the new record needs no further
    // marking.
    m_records.emplace_back(m_recordSize, ' ');
    return m_records.size() - 1;
}

void CDbfTable::Delete(size_t record)
{
    // Only the flag changes; the field bytes stay readable and the record still counts in
    // RecordCount until Pack.
    if (record < m_records.size())
        m_records[record][0] = DELETED;
}

void CDbfTable::Pack()
{
    // The remaining records keep their order but move up, so numbers held from before can now mean
    // another record.
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [](const std::string& r) { return r[0] == DELETED; }),
                    m_records.end());
}

void CDbfTable::SortBy(int field)
{
    if (field < 0 || size_t(field) >= m_fields.size())
        return;
    const size_t at = m_offsets[size_t(field)];
    const size_t width = m_fields[size_t(field)].length;
    // Compares the bytes in place, without copying the fields out. Deleted records are sorted
    // along with the active ones. Right-aligned whole numbers without a sign come out in numeric
    // order, since a blank sorts before any digit.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [at, width](const std::string& a, const std::string& b)
                     { return a.compare(at, width, b, at, width) < 0; });
}

void CDbfTable::SetUpdateDate(int year, int month, int day)
{
    // The values are not checked here: Serialise limits the year to 0 to 255, and a negative year
    // brings the clock's date back.
    m_year = year;
    m_month = month;
    m_day = day;
}

} // namespace xbase
