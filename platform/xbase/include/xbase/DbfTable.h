// A dBase III table (.dbf) held whole in memory: read from a file or bytes, changed record by
// record, written back whole. The header and field descriptors of a table that was read are kept
// as they were, so fields this program does not know, and the bytes other writers put in the
// reserved parts, survive a rewrite. Texts are the bytes as stored (blank-padded to the width).
//
// Reading is strict about the structure (header, descriptors, record size, length of the file)
// and lenient about the values: a file that does not hold together is refused with a reason, it
// is never read in part. Not thread-safe: one thread uses a table at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xbase
{

struct DbfField
{
    std::string name; // up to 10 characters
    char type;        // 'C' character, 'N' numeric; other types are kept but not interpreted
    uint8_t length;
    uint8_t decimals;
};

class CDbfTable
{
public:
    static constexpr size_t HEADER_SIZE = 32;
    static constexpr size_t DESCRIPTOR_SIZE = 32;
    static constexpr size_t MAX_NAME = 10;
    static constexpr uint8_t VERSION_DBASE3 = 0x03;
    static constexpr char HEADER_END = 0x0D;
    static constexpr char FILE_END = 0x1A;
    static constexpr char ACTIVE = ' ';
    static constexpr char DELETED = '*';
    // No table of this program comes near these; they bound what a damaged or hostile file can
    // make us allocate.
    static constexpr size_t MAX_FIELDS = 255;
    static constexpr size_t MAX_FILE_SIZE = 64u << 20;

    CDbfTable() = default;

    // A new empty table with these fields. False (table unchanged) when a field cannot be
    // described: empty or too long name, zero width, more than MAX_FIELDS, record over 65535.
    bool Create(const std::vector<DbfField>& fields);

    // Reads the whole table. False with a reason when the bytes are not a table.
    bool Parse(const void* data, size_t size, std::string* pError = nullptr);
    // Reads the file at a native path. False with a reason when it cannot be read or parsed;
    // pMissing (if given) says the file does not exist.
    bool Load(const std::string& nativePath, std::string* pError = nullptr,
              bool* pMissing = nullptr);

    // The file's bytes: header (update date taken from the clock unless set), records, end mark.
    std::string Serialise() const;
    // Writes the table through the atomic save (temporary file renamed over the old one).
    bool Save(const std::string& path) const;

    const std::vector<DbfField>& Fields() const { return m_fields; }
    // Index of the field of that name (any case), -1 when there is none.
    int FindField(const char* name) const;

    size_t RecordCount() const { return m_records.size(); }
    bool IsDeleted(size_t record) const;
    // The stored bytes of a field, blank-padded to its width.
    std::string GetField(size_t record, int field) const;
    // The value of a numeric field as an integer: leading blanks skipped, a sign, digits up to a
    // point or the end; 0 for a blank or unreadable value, clamped to the int range.
    long long GetNumber(size_t record, int field) const;

    // Stores text in a character field, cut at the width (never inside a UTF-8 character) and
    // blank-padded.
    void SetText(size_t record, int field, const std::string& text);
    // The bytes SetText would store for that text (empty for no such field): what a search by
    // a field's value compares with.
    std::string StoredText(int field, const std::string& text) const;
    // Stores a number right-aligned in a numeric field; a number that does not fit its width is
    // stored as asterisks, as dBase does.
    void SetNumber(size_t record, int field, long long value);

    // Adds a blank active record at the end; returns its number.
    size_t AppendBlank();
    // Marks a record deleted; Pack removes the deleted records.
    void Delete(size_t record);
    void Pack();
    // Orders the records by a field's stored bytes; records with equal keys keep their order.
    void SortBy(int field);

    // The update date written into the header (year from 1900, month, day); the clock's date
    // when never set.
    void SetUpdateDate(int year, int month, int day);

private:
    char* FieldPtr(size_t record, int field);
    const char* FieldPtr(size_t record, int field) const;

    std::vector<DbfField> m_fields;
    std::vector<size_t> m_offsets; // of each field in a record (after the deletion flag)
    size_t m_recordSize = 1;
    std::string m_header;                   // the 32 header bytes as read or made
    std::vector<std::string> m_descriptors; // the 32 bytes of each field descriptor
    std::string m_headerTail;               // bytes after the terminator up to the first record
    std::vector<std::string> m_records;     // each m_recordSize bytes, flag first
    int m_year = -1, m_month = 0, m_day = 0;
};

} // namespace xbase
