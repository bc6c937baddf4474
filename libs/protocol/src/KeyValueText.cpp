/*
 * Keeps named values as an ordered list of string pairs and turns them into text and back. Build
 * escapes each key and value, so a raw blank in its text only separates and a raw quote only
 * encloses; Parse relies on this to split at blanks and strip the quotes before it unescapes.
 * Lookups scan from the front, so of several pairs added under one key the first is the one read,
 * replaced or removed.
 */
#include "protocol/KeyValueText.h"

#include <cstdlib>

namespace
{
// Searches the source, not the growing result, so a replacement that contains the searched text is
// not replaced again, as when ` becomes `t. The searched text must not be empty, or pos would
// never advance.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    for (;;)
    {
        size_t hit = s.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    s.swap(out);
}
} // namespace

CKeyValueText::CKeyValueText(const CKeyValueText& other) : m_pairs(other.m_pairs) {}

CKeyValueText& CKeyValueText::operator=(const CKeyValueText& other)
{
    // On self-assignment Clear would empty the source as well.
    if (this != &other)
    {
        Clear();
        for (const auto& p : other.m_pairs)
            Add(p.first, p.second);
    }
    return *this;
}

std::list<std::pair<std::string, std::string>>::iterator CKeyValueText::Find(const std::string& key)
{
    for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it)
        if (it->first == key)
            return it;
    return m_pairs.end();
}

std::list<std::pair<std::string, std::string>>::const_iterator
CKeyValueText::Find(const std::string& key) const
{
    for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it)
        if (it->first == key)
            return it;
    return m_pairs.end();
}

void CKeyValueText::Add(const std::string& key, const std::string& value)
{
    m_pairs.emplace_back(key, value);
}

BOOL CKeyValueText::SetString(const std::string& key, const std::string& value)
{
    auto it = Find(key);
    if (it != m_pairs.end())
        it->second = value;
    else
        Add(key, value);
    return TRUE;
}

int CKeyValueText::SetUInt(const std::string& key, unsigned value)
{
    SetString(key, std::to_string(value));
    return 0;
}

BOOL CKeyValueText::GetString(const std::string& key, std::string& value) const
{
    auto it = Find(key);
    if (it == m_pairs.end())
        return FALSE;
    value = it->second;
    return TRUE;
}

BOOL CKeyValueText::GetInt(const std::string& key, int& value) const
{
    auto it = Find(key);
    if (it == m_pairs.end())
        return FALSE;
    // Text that does not start with a number gives 0, still with TRUE.
    value = std::atoi(it->second.c_str());
    return TRUE;
}

void CKeyValueText::Remove(const std::string& key)
{
    auto it = Find(key);
    if (it != m_pairs.end())
        m_pairs.erase(it);
}

void CKeyValueText::Clear()
{
    m_pairs.clear();
}

std::string CKeyValueText::Escape(const std::string& s)
{
    // The backquote goes first, so every backquote of the result starts an escape.
    std::string out = s;
    ReplaceAll(out, "`", "`t");
    ReplaceAll(out, "\"", "`q");
    ReplaceAll(out, " ", "`s");
    ReplaceAll(out, "\n", "`n");
    return out;
}

std::string CKeyValueText::Unescape(const std::string& s)
{
    std::string out = s;
    ReplaceAll(out, "`q", "\"");
    ReplaceAll(out, "`s", " ");
    ReplaceAll(out, "`n", "\n");
    // This goes last: `tq stands for the two characters `q, and would end up as a quote if `t were
    // replaced first.
    ReplaceAll(out, "`t", "`");
    return out;
}

BOOL CKeyValueText::Build(std::string& text) const
{
    // An empty list gives an empty text, which Parse refuses.
    text.clear();
    for (const auto& p : m_pairs)
    {
        text += Escape(p.first);
        text += " \"";
        text += Escape(p.second);
        text += "\" ";
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return TRUE;
}

BOOL CKeyValueText::Parse(const std::string& input)
{
    Clear();
    std::string text;
    text.reserve(input.size());
    // Runs of blanks shrink to one, so each blank found below ends exactly one key or value.
    for (char c : input)
        if (!(c == ' ' && !text.empty() && text.back() == ' '))
            text += c;
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return FALSE;
    size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);

    size_t pos = 0;
    for (;;)
    {
        size_t blank = text.find(' ', pos);
        if (blank == std::string::npos)
        {
            Clear();
            return FALSE;
        }
        std::string key = text.substr(pos, blank - pos);
        pos = blank + 1;
        blank = text.find(' ', pos);
        bool lastPair = blank == std::string::npos;
        std::string value = text.substr(pos, lastPair ? std::string::npos : blank - pos);
        if (value.empty() || value.front() != '"' || value.back() != '"')
        {
            Clear();
            return FALSE;
        }
        // Strips every quote at both ends; quotes that belong to the value are still `q at this
        // point. A value of "" holds nothing else and becomes empty.
        size_t b = value.find_first_not_of('"');
        value = b == std::string::npos ? std::string()
                                       : value.substr(b, value.find_last_not_of('"') - b + 1);
        // A repeated key keeps its first place and takes the later value: A "1" B "2" A "3" gives
        // A = 3, then B = 2.
        SetString(Unescape(key), Unescape(value));
        if (lastPair)
            return TRUE;
        pos = blank + 1;
    }
}
