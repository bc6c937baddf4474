// The text of a profile (INI) file and what the profile calls read from it and change in it.
// GetPrivateProfileString, GetPrivateProfileInt and WritePrivateProfileString (win/File.h) read
// the file, answer or change through a ProfileText, and save its text; here the same answers come
// from text in memory, with no file and no path.
//
// Any bytes parse: a line that is neither a section header nor an entry is kept as it stands and
// read as nothing. Lines keep their order and spelling, so a change touches only its own line.
// A ProfileText belongs to one thread at a time.
#pragma once

#include "win/WinTypes.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win
{

class ProfileText
{
public:
    // Parses a file's whole text ("" is an empty profile). A leading UTF-8 byte order mark and
    // the line ending in use (CR LF unless the text has only LF) are kept for Text.
    explicit ProfileText(const std::string& text = std::string());

    // The text to save: every line with the file's line ending.
    std::string Text() const;

    // GetPrivateProfileString's answer: the section names (null app), a section's key names
    // (null key), each ending with a NUL and the list with another, or the value of a key, else
    // the default less its trailing spaces; cut to fit nSize. Returns the count copied without
    // the final NUL (nSize - 2 for a list that was cut). A null buffer or nSize 0 gives 0.
    DWORD GetString(LPCSTR app, LPCSTR key, LPCSTR defaultValue, LPSTR buf, DWORD nSize) const;

    // GetPrivateProfileInt's answer: the key's value read as a decimal or "0x" hexadecimal
    // number with an optional sign, up to its first other character; the default when missing.
    UINT GetInt(LPCSTR app, LPCSTR key, INT defaultValue) const;

    // True when WritePrivateProfileString may write these: no line break, and no ']' in the
    // section or '=' in the key, nor a key that would read as a comment or a section header,
    // would change the file's structure. A null key or value (a removal) is fine.
    static bool IsWritable(LPCSTR app, LPCSTR key, LPCSTR value);

    // WritePrivateProfileString's change: sets a key (added at the end of its section, the
    // section at the end of the text when new); a null value removes the key, a null key the
    // whole section. False with ERROR_INVALID_PARAMETER, and nothing changed, when not
    // IsWritable or app is null.
    BOOL Write(LPCSTR app, LPCSTR key, LPCSTR value);

    // Every entry of the first section of that name, in line order, each as GetString reads it
    // (key and value without their outer blanks, the value without one pair of quotes). One pass
    // over the section, however long.
    std::vector<std::pair<std::string, std::string>> Entries(LPCSTR app) const;

    // In one pass over the section: removes its entries whose key `drop` names, then adds
    // `entries` where Write adds a key (after the section's last line that is not blank; the
    // section at the end of the text when new). Keys added should be among those dropped, or
    // they stand twice. False with ERROR_INVALID_PARAMETER, and nothing changed, when app is
    // null or an entry is not IsWritable.
    BOOL ReplaceEntries(LPCSTR app, const std::function<bool(std::string_view key)>& drop,
                        const std::vector<std::pair<std::string, std::string>>& entries);

private:
    bool FindSection(std::string_view section, size_t& header, size_t& end) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;
    bool Get(std::string_view section, std::string_view key, std::string& value) const;
    void Set(std::string_view section, std::string_view key, const std::string& value);
    void RemoveKey(std::string_view section, std::string_view key);
    void RemoveSection(std::string_view section);
    // Finds the section headers again after the lines changed.
    void IndexSections();

    struct SectionHeader
    {
        size_t line;
        std::string name;
    };

    std::vector<std::string> m_lines;
    // Every section header in the order of the lines: a query looks through these, not through
    // every line.
    std::vector<SectionHeader> m_sections;
    std::string m_eol = "\r\n";
    bool m_bom = false;
};

} // namespace win
