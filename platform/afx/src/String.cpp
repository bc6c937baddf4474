/*
 * Implements a string class over std::string in which lengths and indexes count bytes and wide
 * text is converted to UTF-8 on the way in. Null pointers are mostly read as empty strings through
 * OrEmpty, and out-of-range positions are clamped or answered with an empty result or -1. The
 * extracting methods rest on Mid, and formatting rests on AppendFormatV. Callers who write through
 * GetBuffer must call ReleaseBuffer afterwards to set the length again.
 */
#include "afx/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
bool IsSpace(char ch)
{
    // The range from '\t' to '\r' covers tab, newline, vertical tab, form feed and carriage
    // return.
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// Changes ASCII letters alone, whatever the locale, so the bytes of a multi-byte UTF-8 character
// stay as they are.
char ToUpper(char ch)
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

char ToLower(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

LPCSTR OrEmpty(LPCSTR psz)
{
    return psz ? psz : "";
}

// The lead byte shows the length and each following byte carries six bits. U+00E9 becomes C3 A9,
// and U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
    {
        out += static_cast<char>(cp);
    }
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string FromUtf16(LPCWSTR p)
{
    std::string out;
    if (!p)
        return out;
    for (; *p; ++p)
    {
        char32_t cp = *p;
        // Looking at p[1] stays inside the string: *p is not zero, so p[1] is the terminator at
        // the furthest.
        if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
        {
            // Each half carries ten bits. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

void TrimLeftIf(std::string& s, auto pred)
{
    size_t i = 0;
    while (i < s.size() && pred(s[i]))
        ++i;
    // One erase after the count moves the remaining text once instead of once per character.
    s.erase(0, i);
}

void TrimRightIf(std::string& s, auto pred)
{
    size_t n = s.size();
    while (n > 0 && pred(s[n - 1]))
        --n;
    s.resize(n);
}

auto InSet(LPCSTR set)
{
    // strchr also matches the terminator, so a zero byte must be excluded first. The predicate
    // keeps the pointer and not a copy, so the set must outlive it.
    return [set = OrEmpty(set)](char ch) { return ch != '\0' && std::strchr(set, ch) != nullptr; };
}
} // namespace

CString::CString(LPCSTR psz) : m_str(OrEmpty(psz)) {}

CString::CString(LPCSTR pch, int nLength)
{
    // Takes the bytes as counted, so zero bytes inside the text are kept. A null pointer or a
    // length of 0 or less gives an empty string.
    if (pch && nLength > 0)
        m_str.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(LPCWSTR pwsz) : m_str(FromUtf16(pwsz)) {}

CString::CString(char ch, int nRepeat) : m_str(static_cast<size_t>(std::max(nRepeat, 0)), ch) {}

CString& CString::operator=(LPCSTR psz)
{
    SetString(psz);
    return *this;
}

CString& CString::operator=(LPCWSTR pwsz)
{
    m_str = FromUtf16(pwsz);
    return *this;
}

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

char CString::GetAt(int nIndex) const
{
    // Reading at the length gives the terminator, as the framework's buffer does.
    if (nIndex < 0 || nIndex > GetLength())
        return '\0';
    return m_str.c_str()[nIndex];
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex >= 0 && nIndex < GetLength())
        m_str[static_cast<size_t>(nIndex)] = ch;
}

void CString::SetString(LPCSTR psz)
{
    // The source may point into this string.
    m_str = std::string(OrEmpty(psz));
}

void CString::SetString(LPCSTR pch, int nLength)
{
    m_str = (pch && nLength > 0) ? std::string(pch, static_cast<size_t>(nLength)) : std::string();
}

void CString::Append(LPCSTR psz)
{
    // The text is copied before m_str changes, so a string may be appended to itself.
    m_str += std::string(OrEmpty(psz));
}

void CString::Append(LPCSTR pch, int nLength)
{
    if (pch && nLength > 0)
        m_str += std::string(pch, static_cast<size_t>(nLength));
}

CString& CString::operator+=(const CString& s)
{
    m_str += s.m_str;
    return *this;
}

CString& CString::operator+=(LPCSTR psz)
{
    Append(psz);
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_str += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, LPCSTR b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(LPCSTR a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

int CString::Compare(LPCSTR psz) const
{
    int r = std::strcmp(m_str.c_str(), OrEmpty(psz));
    // strcmp promises just a sign, which is reduced here to -1, 0 or 1. The comparison stops at
    // the first zero byte.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Compares as unsigned bytes, as strcmp does, after folding to lower case. That affects order as
// well as equality: "A" sorts before "_" in Compare but after it here, because 'a' is 0x61 and '_'
// is 0x5F.
int CString::CompareNoCase(LPCSTR psz) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(OrEmpty(psz));
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(ToLower(static_cast<char>(*a)));
        unsigned char cb = static_cast<unsigned char>(ToLower(static_cast<char>(*b)));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

CString CString::Mid(int iFirst) const
{
    return Mid(iFirst, GetLength() - std::max(iFirst, 0));
}

CString CString::Mid(int iFirst, int nCount) const
{
    iFirst = std::max(iFirst, 0);
    nCount = std::max(nCount, 0);
    if (iFirst >= GetLength())
        return CString();
    // Compared with what remains, not by adding iFirst and nCount, which could overflow. Mid(2,
    // INT_MAX) of "hello" gives "llo".
    nCount = std::min(nCount, GetLength() - iFirst);
    return CString(
        std::string_view(m_str).substr(static_cast<size_t>(iFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    // Clamping keeps the start from going below 0. Right(2) of "hello" becomes Mid(3, 2), "lo".
    nCount = std::clamp(nCount, 0, GetLength());
    return Mid(GetLength() - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const
{
    return Left(static_cast<int>(std::strspn(m_str.c_str(), OrEmpty(pszCharSet))));
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const
{
    return Left(static_cast<int>(std::strcspn(m_str.c_str(), OrEmpty(pszCharSet))));
}

// Returns the next token and moves iStart past the separator after it; -1 in iStart means there
// are no more. Runs of separators give no empty tokens: "a,,b" split at "," returns "a" with
// iStart 2, then "b" with iStart 5, then an empty string with -1.
CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const
{
    if (iStart < 0 || iStart >= GetLength())
    {
        iStart = -1;
        return CString();
    }
    if (!pszTokens || !*pszTokens)
    {
        // Without separators the rest is one token. iStart is set to the length, so the following
        // call reports the end.
        CString rest = Mid(iStart);
        iStart = GetLength();
        return rest;
    }
    LPCSTR place = m_str.c_str() + iStart;
    int skip = static_cast<int>(std::strspn(place, pszTokens));
    if (iStart + skip >= GetLength())
    {
        iStart = -1;
        return CString();
    }
    int from = iStart + skip;
    int len = static_cast<int>(std::strcspn(m_str.c_str() + from, pszTokens));
    // May lie one past the length when the token ends the string; the check at the top of the next
    // call catches that.
    iStart = from + len + 1;
    return Mid(from, len);
}

int CString::Find(char ch, int iStart) const
{
    if (iStart < 0 || iStart >= GetLength())
        return -1;
    size_t pos = m_str.find(ch, static_cast<size_t>(iStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCSTR pszSub, int iStart) const
{
    // A start equal to the length is allowed, unlike in the char form, so an empty string can be
    // found at the end: Find("", 3) in "abc" gives 3.
    if (!pszSub || iStart < 0 || iStart > GetLength())
        return -1;
    size_t pos = m_str.find(pszSub, static_cast<size_t>(iStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(LPCSTR pszCharSet) const
{
    size_t pos = m_str.find_first_of(OrEmpty(pszCharSet));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : m_str)
    {
        if (c == chOld)
        {
            c = chNew;
            ++n;
        }
    }
    return n;
}

// Returns the number of replacements; a null pszNew deletes the matches. The result is built in a
// separate string, so m_str stays unchanged until the search is over.
int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    if (!pszOld || !*pszOld)
        return 0;
    // Copied because the arguments may point into this string, whose text is swapped out below.
    const std::string from(pszOld);
    const std::string to(OrEmpty(pszNew));
    std::string out;
    int n = 0;
    size_t pos = 0;
    // Goes on after the match in the old text, so inserted text is not searched again: replacing
    // "a" with "aa" in "aaa" makes 3 replacements and ends.
    for (size_t hit; (hit = m_str.find(from, pos)) != std::string::npos; pos = hit + from.size())
    {
        out.append(m_str, pos, hit - pos);
        out += to;
        ++n;
    }
    if (n)
    {
        out.append(m_str, pos, std::string::npos);
        m_str.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = m_str.size();
    std::erase(m_str, ch);
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int iIndex, char ch)
{
    // An index out of range inserts at the nearer end instead of failing.
    iIndex = std::clamp(iIndex, 0, GetLength());
    m_str.insert(static_cast<size_t>(iIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int iIndex, LPCSTR psz)
{
    iIndex = std::clamp(iIndex, 0, GetLength());
    m_str.insert(static_cast<size_t>(iIndex), std::string(OrEmpty(psz)));
    return GetLength();
}

int CString::Delete(int iIndex, int nCount)
{
    // A negative index becomes 0 without shortening the count, so Delete(-2, 3) removes the first
    // three characters.
    iIndex = std::max(iIndex, 0);
    if (nCount > 0 && iIndex < GetLength())
        m_str.erase(static_cast<size_t>(iIndex),
                    static_cast<size_t>(std::min(nCount, GetLength() - iIndex)));
    return GetLength();
}

CString& CString::MakeUpper()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), ToUpper);
    return *this;
}

CString& CString::MakeLower()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), ToLower);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString& CString::Trim()
{
    // The right end goes first, so the erase on the left has fewer characters to move.
    return TrimRight().TrimLeft();
}

CString& CString::Trim(char chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::Trim(LPCSTR pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

CString& CString::TrimLeft()
{
    TrimLeftIf(m_str, IsSpace);
    return *this;
}

CString& CString::TrimLeft(char chTarget)
{
    TrimLeftIf(m_str, [chTarget](char c) { return c == chTarget; });
    return *this;
}

CString& CString::TrimLeft(LPCSTR pszTargets)
{
    TrimLeftIf(m_str, InSet(pszTargets));
    return *this;
}

CString& CString::TrimRight()
{
    TrimRightIf(m_str, IsSpace);
    return *this;
}

CString& CString::TrimRight(char chTarget)
{
    TrimRightIf(m_str, [chTarget](char c) { return c == chTarget; });
    return *this;
}

CString& CString::TrimRight(LPCSTR pszTargets)
{
    TrimRightIf(m_str, InSet(pszTargets));
    return *this;
}

void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    // Formatted into a fresh string first: an argument may be this string's own text.
    CString out;
    out.AppendFormatV(pszFormat, args);
    // A null format or a formatting error leaves out empty, so the string becomes empty here,
    // whereas AppendFormatV on its own would leave it unchanged.
    m_str.swap(out.m_str);
}

void CString::AppendFormatV(LPCSTR pszFormat, va_list args)
{
    if (!pszFormat)
        return;
    va_list measure;
    // The measuring pass uses up its argument list, so it works on a copy and args stays fresh for
    // the second pass.
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, measure);
    va_end(measure);
    if (n <= 0)
        return;
    // vsnprintf also writes a terminator, which needs one extra place and is cut off again
    // afterwards.
    std::string formatted(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(formatted.data(), formatted.size(), pszFormat, args);
    formatted.resize(static_cast<size_t>(n));
    m_str += formatted;
}

LPTSTR CString::GetBuffer()
{
    return m_str.data();
}

// The added zero bytes count in GetLength until ReleaseBuffer is called. The pointer must not be
// used after a later change to the string, which may move the text.
LPTSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinBufLength), '\0');
    return m_str.data();
}

LPTSTR CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(static_cast<size_t>(std::max(nNewLength, 0)), '\0');
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length means that the text ends at its first zero byte. After GetBuffer(260) and
    // writing "abc", the length becomes 3; strnlen keeps the search within the string.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(strnlen(m_str.c_str(), m_str.size()));
    Truncate(std::min(nNewLength, GetLength()));
}

// Can shorten but not lengthen; a negative or larger value is ignored.
void CString::Truncate(int nNewLength)
{
    if (nNewLength >= 0 && nNewLength < GetLength())
        m_str.resize(static_cast<size_t>(nNewLength));
}

// Keys that Compare calls equal hash alike, as both stop at the first zero byte and read null as
// empty. The product is meant to wrap around in unsigned arithmetic.
UINT HashKey(LPCSTR key)
{
    // FNV-1a: cheap and spreads short keys well.
    UINT h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(OrEmpty(key)); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}
