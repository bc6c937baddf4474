#include "win/CodePage.h"

#include "win/Registry.h"
#include "win/System.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// Where Windows keeps the ANSI code page, and where the station keeps its own.
constexpr char kCodePageKey[] = "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";
constexpr char kCodePageValue[] = "ACP";
// Longest code page number in the registry's text, with its zero.
constexpr DWORD kMostCodePageChars = 16;
// The longest character of a code page the system converts (GB18030 takes four bytes).
constexpr size_t kMostCharBytes = 4;
// What stands for a byte that begins no character, and for a character a code page lacks.
constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr char kDefaultChar = '?';

// 0 until the setting is read.
std::atomic<UINT> g_codePage{0};

std::string IconvName(UINT nCodePage)
{
    // ISO 8859 parts have Windows numbers of their own.
    constexpr UINT kIso8859First = 28591, kIso8859Last = 28599;
    if (nCodePage == CP_UTF8)
        return "UTF-8";
    if (nCodePage >= kIso8859First && nCodePage <= kIso8859Last)
        return "ISO-8859-" + std::to_string(nCodePage - kIso8859First + 1);
    return "CP" + std::to_string(nCodePage);
}

// One iconv conversion, closed when it goes.
class Converter
{
public:
    Converter(const std::string& to, const std::string& from)
        : m_cd(iconv_open(to.c_str(), from.c_str()))
    {
    }
    ~Converter()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts what it can of [in, in + n) onto out; false at a byte sequence it cannot take
    // (in then points at it).
    bool Run(const char*& in, size_t& n, std::string& out)
    {
        char buffer[256];
        while (n > 0)
        {
            char* to = buffer;
            size_t room = sizeof buffer;
            const size_t r = iconv(m_cd, const_cast<char**>(&in), &n, &to, &room);
            out.append(buffer, size_t(to - buffer));
            if (r == size_t(-1) && errno != E2BIG)
            {
                const int error = errno;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // a fresh state after it
                errno = error;
                return false;
            }
        }
        return true;
    }

private:
    iconv_t m_cd;
};

// A conversion between UTF-8 and the code page (CP_ACP: the station's); null for UTF-8 itself and
// for a code page the system does not know, which converts as UTF-8. UTF-8 is checked here, not
// by iconv, which takes the old five- and six-byte forms.
std::unique_ptr<Converter> Open(UINT nCodePage, bool bToUtf8)
{
    const UINT codePage = nCodePage == CP_ACP ? GetACP() : nCodePage;
    if (codePage == CP_UTF8)
        return nullptr;
    const std::string name = IconvName(codePage);
    auto converter = bToUtf8 ? std::make_unique<Converter>("UTF-8", name)
                             : std::make_unique<Converter>(name, "UTF-8");
    return converter->Ok() ? std::move(converter) : nullptr;
}

// The length of the UTF-8 character at the start of s, 0 when none begins there.
size_t Utf8CharLength(std::string_view s)
{
    if (s.empty())
        return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c < 0x80)
        return 1;
    size_t n;
    uint32_t min, cp;
    if ((c & 0xE0) == 0xC0)
        n = 2, min = 0x80, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        n = 3, min = 0x800, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        n = 4, min = 0x10000, cp = c & 0x07;
    else
        return 0;
    if (s.size() < n)
        return 0;
    for (size_t k = 1; k < n; ++k)
    {
        const auto cc = static_cast<unsigned char>(s[k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// The length of the code page's character at the start of s: one for a byte that begins none.
size_t AnsiCharLength(Converter& toUtf8, std::string_view s)
{
    for (size_t n = 1; n <= std::min(s.size(), kMostCharBytes); ++n)
    {
        const char* in = s.data();
        size_t left = n;
        std::string out;
        if (toUtf8.Run(in, left, out))
            return n;
        if (errno != EINVAL) // not merely cut short: no character begins here
            return 1;
    }
    return 1;
}

UINT ReadStationCodePage()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kCodePageKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CP_UTF8;
    char data[kMostCodePageChars] = {};
    DWORD type = 0, size = sizeof data - 1;
    const LONG result =
        RegQueryValueEx(key, kCodePageValue, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return CP_UTF8;
    UINT codePage = 0;
    if (type == REG_DWORD && size == sizeof(DWORD))
        std::memcpy(&codePage, data, sizeof codePage);
    else if (type == REG_SZ && data[0] >= '0' && data[0] <= '9')
    {
        char* end = nullptr;
        const unsigned long number = std::strtoul(data, &end, 10);
        if (*end == '\0' && number <= 0xFFFF)
            codePage = UINT(number);
    }
    // A setting the system cannot convert leaves the station's texts as they are: UTF-8.
    return codePage != CP_ACP && win::IsKnownCodePage(codePage) ? codePage : CP_UTF8;
}

} // namespace

UINT GetACP()
{
    UINT codePage = g_codePage.load();
    if (codePage == 0)
    {
        codePage = ReadStationCodePage();
        g_codePage.store(codePage);
    }
    return codePage;
}

namespace win
{

void SetAnsiCodePage(UINT nCodePage)
{
    g_codePage.store(nCodePage);
}

bool IsKnownCodePage(UINT nCodePage)
{
    return nCodePage == CP_ACP || Converter("UTF-8", IconvName(nCodePage)).Ok();
}

std::string AnsiToUtf8(std::string_view text, UINT nCodePage)
{
    text = text.substr(0, text.find('\0'));
    const std::unique_ptr<Converter> converter = Open(nCodePage, true);
    std::string out;
    out.reserve(text.size());
    if (!converter)
    {
        while (!text.empty())
        {
            const size_t n = Utf8CharLength(text);
            if (n == 0)
                out += kReplacement;
            else
                out.append(text.data(), n);
            text.remove_prefix(std::max<size_t>(n, 1));
        }
        return out;
    }
    const char* in = text.data();
    size_t left = text.size();
    while (!converter->Run(in, left, out))
    {
        out += kReplacement;
        ++in;
        --left;
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view text, UINT nCodePage, bool* pbUsedDefault)
{
    const std::unique_ptr<Converter> converter = Open(nCodePage, false);
    bool usedDefault = false;
    std::string out;
    out.reserve(text.size());
    while (!text.empty())
    {
        // One character at a time, so that one the code page lacks stands for itself alone.
        const size_t n = Utf8CharLength(text);
        const char* in = text.data();
        size_t left = n;
        if (n > 0 && !converter)
            out.append(in, n);
        else if (n == 0 || !converter->Run(in, left, out))
        {
            out += kDefaultChar;
            usedDefault = true;
        }
        text.remove_prefix(std::max<size_t>(n, 1));
    }
    if (pbUsedDefault)
        *pbUsedDefault = usedDefault;
    return out;
}

size_t FitAnsi(std::string_view text, size_t nRoom, UINT nCodePage)
{
    if (text.size() <= nRoom)
        return text.size();
    const std::unique_ptr<Converter> converter = Open(nCodePage, true);
    size_t at = 0;
    while (at < text.size())
    {
        const std::string_view rest = text.substr(at);
        const size_t n = converter ? AnsiCharLength(*converter, rest)
                                   : std::max<size_t>(Utf8CharLength(rest), 1);
        if (at + n > nRoom)
            break;
        at += n;
    }
    return at;
}

bool IsValidUtf8(std::string_view text)
{
    while (!text.empty())
    {
        const size_t n = Utf8CharLength(text);
        if (n == 0)
            return false;
        text.remove_prefix(n);
    }
    return true;
}

} // namespace win
