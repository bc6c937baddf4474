/*
 * Keeps an INI text in memory and reads and edits it by the rules of the Win32 profile calls. The
 * constructor cuts the text into lines without their ends and indexes the section headers; a query
 * looks its section up in that index and parses the lines afresh. Edits touch just the lines
 * concerned, so comments and order elsewhere stay, and Text joins the lines again. The index holds
 * line numbers, so whatever adds or removes lines must run IndexSections before the next lookup.
 */
#include "win/ProfileText.h"
#include "win/TextCase.h"
#include "win/WinError.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

namespace
{

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkSize = sizeof kByteOrderMark - 1;

// Views into the line, not copies: a query reads the lines of its section again each time.
std::string_view Trim(std::string_view s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return std::string_view();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// "[name]" with blanks around either; anything after the first ']' is ignored.
bool IsSection(std::string_view line, std::string_view& name)
{
    std::string_view t = Trim(line);
    if (t.size() < 2 || t[0] != '[')
        return false;
    size_t close = t.find(']');
    if (close == std::string_view::npos)
        return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// "key = value", the value without one pair of matching quotes; not a ';' comment.
bool IsEntry(std::string_view line, std::string_view& key, std::string_view& value)
{
    std::string_view t = Trim(line);
    if (t.empty() || t[0] == ';')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    // The size test keeps a value that is one lone quote, being its own first and last character.
    // The split was made at the first =, so a value may hold more of them.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return true;
}

// Copies a list of names, each ending with a NUL, and a final NUL. Returns what Win32 returns:
// the count copied without the final NUL, or nSize - 2 when the list was cut.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buf, DWORD nSize)
{
    if (nSize < 2)
    {
        if (nSize == 1)
            buf[0] = '\0';
        return 0;
    }
    size_t pos = 0;
    for (const auto& n : names)
    {
        // One byte is held back for the final NUL. With ab and cd and nSize 6, cd would need 3 + 3
        // > 5: one letter still fits, the buffer holds ab, c and two NULs, and 4 is returned. With
        // nSize 7 both fit and 6 is returned.
        if (pos + n.size() + 1 > nSize - 1)
        {
            // Cut: fill what fits and end with two NULs. The names before may already reach
            // the last byte but one: then nothing more fits.
            size_t room = pos < nSize - 2 ? nSize - 2 - pos : 0;
            memcpy(buf + pos, n.c_str(), room);
            buf[nSize - 2] = '\0';
            buf[nSize - 1] = '\0';
            return nSize - 2;
        }
        memcpy(buf + pos, n.c_str(), n.size() + 1);
        pos += n.size() + 1;
    }
    buf[pos] = '\0';
    return static_cast<DWORD>(pos);
}

// nSize must be at least 1, or nSize - 1 would wrap round; GetString sees to that. A longer value
// is cut: abcdef with nSize 4 gives abc and returns 3.
DWORD CopyValue(const std::string& value, LPSTR buf, DWORD nSize)
{
    size_t n = std::min<size_t>(value.size(), nSize - 1);
    memcpy(buf, value.data(), n);
    buf[n] = '\0';
    return static_cast<DWORD>(n);
}

// Digits as Win32 reads them: modulo 2^32, up to the first character that is not one.
UINT ParseProfileInt(const char* p)
{
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Masking after each digit keeps n within 32 bits, so no length of text overflows it:
    // 4294967297 gives 1. 0x1F gives 31, 12ab gives 12, a text without leading digits 0, and -5
    // gives 4294967291, the same bits as the int -5.
    uint64_t n = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        for (p += 2; isxdigit(static_cast<unsigned char>(*p)); ++p)
            n = (n * 16 +
                 (isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (tolower(*p) - 'a' + 10))) &
                0xFFFFFFFF;
    }
    else
        for (; isdigit(static_cast<unsigned char>(*p)); ++p)
            n = (n * 10 + static_cast<uint64_t>(*p - '0')) & 0xFFFFFFFF;
    return static_cast<UINT>(negative ? 0u - static_cast<UINT>(n) : static_cast<UINT>(n));
}

} // namespace

namespace win
{

ProfileText::ProfileText(const std::string& text)
{
    size_t pos = 0;
    if (text.compare(0, kByteOrderMarkSize, kByteOrderMark) == 0)
    {
        m_bom = true;
        pos = kByteOrderMarkSize;
    }
    // One \r\n anywhere makes it the line end for the whole text, so Text evens out mixed ends. A
    // text with nothing after the mark gets \r\n too.
    m_eol = text.find("\r\n", pos) != std::string::npos || pos == text.size() ? "\r\n" : "\n";
    while (pos < text.size())
    {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(std::move(line));
        if (nl == std::string::npos)
            break;
        pos = nl + 1;
    }
    IndexSections();
}

std::string ProfileText::Text() const
{
    std::string out = m_bom ? kByteOrderMark : "";
    for (const auto& l : m_lines)
        out += l + m_eol;
    return out;
}

DWORD ProfileText::GetString(LPCSTR app, LPCSTR key, LPCSTR defaultValue, LPSTR buf,
                             DWORD nSize) const
{
    if (!buf || nSize == 0)
        return 0;
    // Null arguments choose the question: no app asks for the section names, no key for the keys
    // of one section. The default serves only a missing entry; an entry with an empty value gives
    // the empty text.
    if (!app)
        return CopyList(Sections(), buf, nSize);
    if (!key)
        return CopyList(Keys(app), buf, nSize);
    std::string value;
    if (Get(app, key, value))
        return CopyValue(value, buf, nSize);
    std::string def = defaultValue ? defaultValue : "";
    while (!def.empty() && def.back() == ' ')
        def.pop_back();
    return CopyValue(def, buf, nSize);
}

UINT ProfileText::GetInt(LPCSTR app, LPCSTR key, INT defaultValue) const
{
    std::string value;
    if (!app || !key || !Get(app, key, value))
        return static_cast<UINT>(defaultValue);
    return ParseProfileInt(value.c_str());
}

// What is refused here would read back as something else: a line break starts a new line, ] ends a
// section name early, = splits a key early, and a leading ; or [ can turn an entry into a comment
// or a header. The test for a blank key must come before Trim(key)[0], which needs a character.
bool ProfileText::IsWritable(LPCSTR app, LPCSTR key, LPCSTR value)
{
    if (app && strpbrk(app, "\r\n]"))
        return false;
    if (key && (strpbrk(key, "\r\n=") || Trim(key).empty() || strchr(";[", Trim(key)[0])))
        return false;
    return !value || !strpbrk(value, "\r\n");
}

BOOL ProfileText::Write(LPCSTR app, LPCSTR key, LPCSTR value)
{
    if (!app || !IsWritable(app, key, value))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null key removes the whole section, a null value just the key. Removing what is not there
    // is no error and still returns TRUE.
    if (!key)
        RemoveSection(app);
    else if (!value)
        RemoveKey(app, key);
    else
        Set(app, Trim(key), value);
    IndexSections();
    return TRUE;
}

std::vector<std::pair<std::string, std::string>> ProfileText::Entries(LPCSTR app) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    size_t header, end;
    std::string_view k, v;
    if (app && FindSection(app, header, end))
        for (size_t i = header + 1; i < end; ++i)
            if (IsEntry(m_lines[i], k, v))
                entries.emplace_back(k, v);
    return entries;
}

// drop should match the keys that entries brings anew: a kept line with the same key stands before
// the added one, and Get returns the first. Nothing changes until all entries have passed the
// check.
BOOL ProfileText::ReplaceEntries(LPCSTR app, const std::function<bool(std::string_view key)>& drop,
                                 const std::vector<std::pair<std::string, std::string>>& entries)
{
    bool writable = app && IsWritable(app, nullptr, nullptr);
    for (size_t i = 0; writable && i < entries.size(); ++i)
        writable = IsWritable(app, entries[i].first.c_str(), entries[i].second.c_str());
    if (!writable)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> added;
    added.reserve(entries.size());
    for (const auto& [key, value] : entries)
        added.push_back(std::string(Trim(key)) + "=" + value);
    size_t header, end;
    if (!FindSection(app, header, end))
    {
        if (added.empty())
            return TRUE;
        m_lines.push_back("[" + std::string(app) + "]");
        m_lines.insert(m_lines.end(), std::make_move_iterator(added.begin()),
                       std::make_move_iterator(added.end()));
        IndexSections();
        return TRUE;
    }
    // The lines are moved into a new list once: removing keys one by one from a long section
    // would move its tail each time.
    std::vector<std::string> lines;
    lines.reserve(m_lines.size() + added.size());
    auto line = std::make_move_iterator(m_lines.begin());
    lines.insert(lines.end(), line, line + static_cast<long>(header + 1));
    size_t insertAt = lines.size();
    std::string_view k, v;
    for (size_t i = header + 1; i < end; ++i)
    {
        // Both tests come before the move below, since k points into the line.
        if (IsEntry(m_lines[i], k, v) && drop(k))
            continue;
        lines.push_back(std::move(m_lines[i]));
        if (!Trim(lines.back()).empty())
            insertAt = lines.size();
    }
    // With the lines [A], x=1, a blank one and [B], the new entries land right after x=1, so the
    // blank line still parts the sections. The rest, from [B] on, is appended afterwards.
    lines.insert(lines.begin() + static_cast<long>(insertAt),
                 std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    lines.insert(lines.end(), line + static_cast<long>(end),
                 std::make_move_iterator(m_lines.end()));
    m_lines = std::move(lines);
    IndexSections();
    return TRUE;
}

void ProfileText::IndexSections()
{
    m_sections.clear();
    std::string_view name;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (IsSection(m_lines[i], name))
            m_sections.push_back({i, std::string(name)});
}

// Line range [header, end) of the first section of that name; false when it is missing.
bool ProfileText::FindSection(std::string_view section, size_t& header, size_t& end) const
{
    // The range runs to the next header of whatever name, or to the end of the text. m_sections
    // must match m_lines here; on false, header and end are left unset.
    for (size_t i = 0; i < m_sections.size(); ++i)
    {
        if (!SameIgnoringCase(m_sections[i].name, section))
            continue;
        header = m_sections[i].line;
        end = i + 1 < m_sections.size() ? m_sections[i + 1].line : m_lines.size();
        return true;
    }
    return false;
}

// Names come in the order of the text. One that occurs twice is listed twice, though lookups reach
// only its first section.
std::vector<std::string> ProfileText::Sections() const
{
    std::vector<std::string> names;
    names.reserve(m_sections.size());
    for (const auto& s : m_sections)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> ProfileText::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    size_t header, end;
    std::string_view key, value;
    if (FindSection(section, header, end))
        for (size_t i = header + 1; i < end; ++i)
            if (IsEntry(m_lines[i], key, value))
                keys.emplace_back(key);
    return keys;
}

bool ProfileText::Get(std::string_view section, std::string_view key, std::string& value) const
{
    size_t header, end;
    std::string_view k, v;
    if (FindSection(section, header, end))
        for (size_t i = header + 1; i < end; ++i)
            if (IsEntry(m_lines[i], k, v) && SameIgnoringCase(k, key))
            {
                value.assign(v);
                return true;
            }
    return false;
}

void ProfileText::Set(std::string_view section, std::string_view key, const std::string& value)
{
    size_t header, end;
    if (!FindSection(section, header, end))
    {
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(std::string(key) + "=" + value);
        return;
    }
    std::string_view k, v;
    size_t insertAt = header + 1;
    // The first matching key is replaced and keeps its spelling, while blanks around = go: setting
    // port to 2 turns Port = 1 into Port=2. A new key goes below the section's last line that is
    // not blank.
    for (size_t i = header + 1; i < end; ++i)
    {
        if (IsEntry(m_lines[i], k, v) && SameIgnoringCase(k, key))
        {
            m_lines[i] = std::string(k) + "=" + value; // made whole before the line goes
            return;
        }
        if (!Trim(m_lines[i]).empty())
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<long>(insertAt), std::string(key) + "=" + value);
}

void ProfileText::RemoveKey(std::string_view section, std::string_view key)
{
    size_t header, end;
    std::string_view k, v;
    if (FindSection(section, header, end))
        for (size_t i = header + 1; i < end; ++i)
            if (IsEntry(m_lines[i], k, v) && SameIgnoringCase(k, key))
            {
                // Only the first of several equal keys goes. The erase also outdates k, v and end,
                // so the loop must not run on.
                m_lines.erase(m_lines.begin() + static_cast<long>(i));
                return;
            }
}

void ProfileText::RemoveSection(std::string_view section)
{
    size_t header, end;
    // Everything up to the next header goes, comments and blank lines too. A second section of
    // that name stays and is the one found from then on.
    if (FindSection(section, header, end))
        m_lines.erase(m_lines.begin() + static_cast<long>(header),
                      m_lines.begin() + static_cast<long>(end));
}

} // namespace win
