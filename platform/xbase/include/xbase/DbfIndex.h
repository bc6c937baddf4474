// The index file kept beside a dBase table (the table's "production index"): named tags, each the
// table's active records in the order of one character field, as dBase's .mdx keeps them. The
// layout is our own (docs/formats.md), read whole and strictly: a file that does not hold
// together is refused with a reason and rebuilt by its owner from the table.
// Not thread-safe: one thread uses an index at a time.
#pragma once

#include "xbase/DbfTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xbase
{

struct DbfIndexEntry
{
    std::string key; // the field's stored bytes, blank-padded to the key length
    uint32_t record; // 1-based record number in the table, as dBase counts
};

struct DbfIndexTag
{
    std::string name;       // up to MAX_TAG_NAME characters
    std::string expression; // the key: a field name
    bool descending = false;
    bool unique = false;
    uint16_t keyLength = 0;
    std::vector<DbfIndexEntry> entries; // in key order; equal keys by record number
};

class CDbfIndex
{
public:
    static constexpr size_t HEADER_SIZE = 32;
    static constexpr size_t TAG_SIZE = 64;
    static constexpr size_t MAX_TAG_NAME = 10;
    static constexpr size_t MAX_EXPRESSION = 40;
    // dBase keeps at most 47 tags in one index file; a key is at most one field's width.
    static constexpr size_t MAX_TAGS = 47;
    static constexpr size_t MAX_KEY = 255;
    static constexpr size_t MAX_FILE_SIZE = CDbfTable::MAX_FILE_SIZE;

    // The ascending, not unique tag of one field of the table: its active records by the field's
    // stored bytes. An empty tag (no key length) for a field the table does not have.
    static DbfIndexTag FieldTag(const CDbfTable& table, int field, const std::string& name);
    // Whether the tag lists the table's active records exactly as FieldTag would.
    static bool TagFits(const DbfIndexTag& tag, const CDbfTable& table, int field);

    // Replaces the tags; the table's record count is noted with them.
    void SetTags(const CDbfTable& table, std::vector<DbfIndexTag> tags);
    const std::vector<DbfIndexTag>& Tags() const { return m_tags; }
    // The tag of that name (any case), null when there is none.
    const DbfIndexTag* FindTag(const char* name) const;
    uint32_t TableRecords() const { return m_tableRecords; }

    // Reads a whole index. False with a reason when the bytes are not one.
    bool Parse(const void* data, size_t size, std::string* pError = nullptr);
    // Reads the file at a native path; pMissing (if given) says it does not exist.
    bool Load(const std::string& nativePath, std::string* pError = nullptr,
              bool* pMissing = nullptr);
    // The file's bytes; empty when a tag cannot be described (name, expression, key length).
    std::string Serialise() const;
    // Writes the index through the atomic save (temporary file renamed over the old one).
    bool Save(const std::string& path) const;

private:
    std::vector<DbfIndexTag> m_tags;
    uint32_t m_tableRecords = 0;
};

} // namespace xbase
