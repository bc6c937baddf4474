// The text of named values that travels in part 1 of many packets:
//   key "value" key "value"
// with backquote escapes for backquote, double quote, blank and line feed.
#pragma once

#include "win/WinTypes.h"

#include <list>
#include <string>
#include <utility>

class CKeyValueText
{
public:
    CKeyValueText() = default;
    CKeyValueText(const CKeyValueText& other);
    CKeyValueText& operator=(const CKeyValueText& other);
    virtual ~CKeyValueText() = default;

    // Appends without looking for an existing key.
    void Add(const std::string& key, const std::string& value);
    // Replaces the value of an existing key in place, otherwise appends.
    BOOL SetString(const std::string& key, const std::string& value);
    int SetUInt(const std::string& key, unsigned value);
    // FALSE when the key is absent; the output is then left untouched.
    BOOL GetString(const std::string& key, std::string& value) const;
    BOOL GetInt(const std::string& key, int& value) const;
    void Remove(const std::string& key);
    void Clear();
    int GetCount() const { return static_cast<int>(m_pairs.size()); }

    BOOL Build(std::string& text) const;
    // On failure the list is left empty.
    BOOL Parse(const std::string& text);

    static std::string Escape(const std::string& s);
    static std::string Unescape(const std::string& s);

private:
    std::list<std::pair<std::string, std::string>>::iterator Find(const std::string& key);
    std::list<std::pair<std::string, std::string>>::const_iterator
    Find(const std::string& key) const;

    std::list<std::pair<std::string, std::string>> m_pairs;
};
