/*
 * Keeps the key=value lines of a text file as an ordered list of string pairs and maps them to and
 * from plain records through tables of key, kind, offset and size. Load fills the list and GetData
 * turns it into a record; SetData rebuilds the list from a record and Save writes it out. A failed
 * Load leaves the list empty.
 */
#include "setup/CfgFile.h"

#include "setup/SetupRecords.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"
#include "win/TextField.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// The last number must be the field's full size: GetData zeroes that many bytes and limits text by
// it, while a CFG_INT32 value is copied as four bytes regardless.
const CfgItem Cfg_aSetupNetwork[] = {
    {"AllChannelsOpen", CFG_INT32, offsetof(tagNETWORKSETUP, nAllChannelsOpen), 4},
    {"ControlPort", CFG_INT32, offsetof(tagNETWORKSETUP, nControlPort), 4},
    {"VideoPort", CFG_INT32, offsetof(tagNETWORKSETUP, nVideoPort), 4},
    {"WebPort", CFG_INT32, offsetof(tagNETWORKSETUP, nWebPort), 4},
    {"HostName", CFG_TEXT, offsetof(tagNETWORKSETUP, szHostName),
     sizeof(tagNETWORKSETUP::szHostName)},
};
const int Cfg_nSetupNetwork = sizeof(Cfg_aSetupNetwork) / sizeof(Cfg_aSetupNetwork[0]);

namespace
{

std::string Trim(const std::string& s)
{
    // Stripping \r matters because Load splits at \n alone, so lines with CRLF endings still carry
    // it.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The whole text has to be a number in range: "80x" stops at the x and is refused. Empty text is
// turned away first because strtoll would yield 0 for it without an error.
bool ParseInt(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty())
        return false;
    // strtoll sets errno on overflow but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    value = strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

} // namespace

int CfgFile::Load(const char* path, int /*flag*/)
{
    m_values.clear();
    FILE* fp = fopen(win::NativePath(path).c_str(), "rb");
    if (!fp)
        return CFG_E_OPEN;
    // The one extra byte tells a file that is too long from one that just fits.
    std::string text(kMaxFileSize + 1, '\0');
    text.resize(fread(text.data(), 1, text.size(), fp));
    const bool failed = ferror(fp);
    fclose(fp);
    if (failed)
        return CFG_E_OPEN;
    if (text.size() > kMaxFileSize)
        return CFG_E_TOO_LONG;

    size_t pos = 0;
    while (pos < text.size())
    {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        // The limit applies to the raw line, before blanks are trimmed and comments skipped.
        if (eol - pos > kMaxLineLength)
        {
            m_values.clear();
            return CFG_E_TOO_LONG;
        }
        const std::string line = Trim(text.substr(pos, eol - pos));
        pos = eol + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        // The first equals sign splits the line, so A=b=c gives key A and value b=c. A line with
        // no sign or no key fails the whole load.
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
        {
            m_values.clear();
            return CFG_E_SYNTAX;
        }
        m_values.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
    return CFG_OK;
}

int CfgFile::Save(const char* path) const
{
    win::AtomicFileWriter file;
    if (!path || !file.Open(path))
        return CFG_E_OPEN;
    std::string text;
    for (const auto& [key, value] : m_values)
        text += key + "=" + value + "\n";
    // Commit is reached only after the complete text was written.
    return file.Write(text.data(), text.size()) && file.Commit() ? CFG_OK : CFG_E_WRITE;
}

// Keys match without regard to case, and the first of several equal keys wins. The returned
// pointer is valid until m_values changes.
const std::string* CfgFile::Find(const char* key) const
{
    for (const auto& [k, v] : m_values)
        if (strcasecmp(k.c_str(), key) == 0)
            return &v;
    return nullptr;
}

int CfgFile::GetData(void* record, const CfgItem* items, int count, int /*flag*/) const
{
    BYTE* base = static_cast<BYTE*>(record);
    // Clearing all listed fields first makes a missing key read as zero or empty text. After
    // CFG_E_VALUE the fields earlier in the table are already filled.
    for (int i = 0; i < count; ++i)
        memset(base + items[i].nOffset, 0, items[i].nSize);
    for (int i = 0; i < count; ++i)
    {
        const CfgItem& item = items[i];
        const std::string* value = Find(item.pszKey);
        if (!value)
            continue;
        BYTE* field = base + item.nOffset;
        long long n = 0;
        switch (item.nKind)
        {
            case CFG_INT32:
                if (!ParseInt(*value, INT32_MIN, INT32_MAX, n))
                    return CFG_E_VALUE;
                {
                    const int32_t v = static_cast<int32_t>(n);
                    memcpy(field, &v, sizeof v);
                }
                break;
            case CFG_BYTE:
                if (!ParseInt(*value, 0, 255, n))
                    return CFG_E_VALUE;
                *field = static_cast<BYTE>(n);
                break;
            case CFG_TEXT:
                // The limit of nSize - 1 keeps the last zeroed byte as the terminator.
                memcpy(field, value->data(), win::FitUtf8(*value, item.nSize - 1));
                break;
        }
    }
    return CFG_OK;
}

void CfgFile::SetData(const void* record, const CfgItem* items, int count)
{
    // Keys loaded earlier that are not in the table are dropped here.
    m_values.clear();
    const BYTE* base = static_cast<const BYTE*>(record);
    for (int i = 0; i < count; ++i)
    {
        const CfgItem& item = items[i];
        const BYTE* field = base + item.nOffset;
        std::string value;
        switch (item.nKind)
        {
            case CFG_INT32:
            {
                int32_t v;
                memcpy(&v, field, sizeof v);
                value = std::to_string(v);
                break;
            }
            case CFG_BYTE:
                value = std::to_string(*field);
                break;
            case CFG_TEXT:
                // strnlen stops at the field's end when the text has no terminator.
                value.assign(reinterpret_cast<const char*>(field),
                             strnlen(reinterpret_cast<const char*>(field), item.nSize));
                // A line break would split the line on reading: keep the value on one line.
                value = value.substr(0, value.find_first_of("\r\n"));
                break;
        }
        m_values.emplace_back(item.pszKey, value);
    }
}
