/*
 * Turns a language file into a map from key to text and answers lookups from it. LoadLanguage
 * reads and parses into a table of its own without holding g_lock, then swaps it in under the
 * exclusive lock, so a failed load keeps the old texts and no reader sees a half-filled table.
 * LoadString takes the lock shared, so lookups can run side by side.
 */
#include "lang/LangManager.h"

#include <unistd.h>

#include "win/CodePage.h"
#include "win/Path.h"
#include "win/WinError.h"

#include <cstring>
#include <strings.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace
{

using Table = std::map<std::string, std::string, std::less<>>;

std::shared_mutex g_lock;
Table g_table;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string Unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        // An unknown pair such as \q, or a backslash at the very end, stays as written.
        if (s[i] == '\\' && i + 1 < s.size())
        {
            char next = s[i + 1];
            if (next == 'n' || next == 't' || next == '\\')
            {
                out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Parses a whole language file; false on the first malformed line.
bool Parse(std::string_view text, Table& table)
{
    // A byte order mark left in place would become part of the first key, as Trim drops only
    // blanks and tabs.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (!win::IsValidUtf8(text))
        return false;
    while (!text.empty())
    {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line break takes the whole rest; npos + 1 would wrap to 0 and the
        // same line would come round again.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (Trim(line).empty() || Trim(line).front() == '#')
            continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return false;
        std::string_view key = Trim(line.substr(0, eq));
        if (key.empty() || key.find('\0') != std::string_view::npos)
            return false;
        // emplace refuses a key already there, so a duplicate fails the whole file.
        if (!table.emplace(std::string(key), Unescape(line.substr(eq + 1))).second)
            return false;
    }
    return true;
}

std::string LanguageFilePath(const char* name)
{
    std::string file = name;
    if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos)
        return win::NativePath(file);
    if (file.size() < 4 || strcasecmp(file.c_str() + file.size() - 4, ".txt") != 0)
        file += ".txt";
    // The station's own language files (laid out by its installation) come first.
    const std::string installed = win::StationRoot() + "/lang/" + file;
    if (access(installed.c_str(), R_OK) == 0)
        return installed;
    return std::string(NORVALE_LANG_DIR) + "/" + file;
}

} // namespace

BOOL CLangManager::LoadLanguage(LPCTSTR szName, int nOptions)
{
    if (szName == nullptr || *szName == '\0' ||
        (std::strchr(szName, '/') == nullptr && std::strchr(szName, '\\') == nullptr &&
         !win::IsSafeName(szName)))
    {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    std::ifstream in(LanguageFilePath(szName), std::ios::binary);
    if (!in)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string text;
    char block[65536];
    // The last, shorter read sets the fail state yet still delivers bytes, which the gcount() test
    // catches.
    while (in.read(block, sizeof block) || in.gcount() > 0)
    {
        if (text.size() + size_t(in.gcount()) > MAX_FILE_SIZE)
        {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        text.append(block, size_t(in.gcount()));
    }
    // Reaching the end sets only the eof and fail bits; bad() singles out a real read error.
    if (in.bad())
    {
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    Table table;
    if (!Parse(text, table))
    {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // Declared after table, so it is released first and the old texts are freed outside the lock.
    std::unique_lock lock(g_lock);
    g_table.swap(table);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

CString CLangManager::LoadString(LPCTSTR szKey)
{
    if (szKey == nullptr)
        return CString();
    // Held until the result is built, since a swap could free the entry it comes from.
    std::shared_lock lock(g_lock);
    auto it = g_table.find(std::string_view(szKey));
    return it != g_table.end() ? CString(std::string_view(it->second)) : CString(szKey);
}
