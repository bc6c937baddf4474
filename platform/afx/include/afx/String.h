// CString: a byte string holding UTF-8 text, with the operations the system's code is written
// against. Lengths and indexes count bytes. Out-of-range arguments are clamped the way the
// framework clamps them, so callers never read outside the text.
#pragma once

#include "win/WinTypes.h"

#include <concepts>
#include <cstdarg>
#include <string>
#include <string_view>

#define NORVALE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

class CString
{
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCSTR psz); // a null pointer gives the empty string
    CString(LPCSTR pch, int nLength);
    CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}
    CString(LPCWSTR pwsz); // UTF-16 in, UTF-8 kept
    explicit CString(char ch, int nRepeat = 1);
    explicit CString(std::string_view sv) : m_str(sv) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR psz);
    CString& operator=(LPCWSTR pwsz);
    CString& operator=(char ch);

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    LPCTSTR GetString() const { return m_str.c_str(); }
    operator LPCTSTR() const { return m_str.c_str(); }
    // The text as a standard string, for code of ours that talks to the standard library.
    const std::string& str() const { return m_str; }

    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    template <std::integral I> char operator[](I nIndex) const
    {
        return GetAt(static_cast<int>(nIndex));
    }

    void SetString(LPCSTR psz);
    void SetString(LPCSTR pch, int nLength);
    void Append(LPCSTR psz);
    void Append(LPCSTR pch, int nLength);
    void Append(const CString& s) { m_str += s.m_str; }
    void AppendChar(char ch) { m_str += ch; }

    CString& operator+=(const CString& s);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCSTR b);
    friend CString operator+(LPCSTR a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    // Byte-wise comparison (strcmp order); the no-case form folds ASCII letters only.
    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;
    int Collate(LPCSTR psz) const { return Compare(psz); }
    int CollateNoCase(LPCSTR psz) const { return CompareNoCase(psz); }

    CString Mid(int iFirst) const;
    CString Mid(int iFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;
    // Next token after iStart, skipping leading delimiters; iStart becomes -1 after the last.
    CString Tokenize(LPCSTR pszTokens, int& iStart) const;

    int Find(char ch, int iStart = 0) const;
    int Find(LPCSTR pszSub, int iStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char ch);
    int Insert(int iIndex, char ch);
    int Insert(int iIndex, LPCSTR psz);
    int Delete(int iIndex, int nCount = 1);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCSTR pszTargets);

    void Format(LPCSTR pszFormat, ...) NORVALE_PRINTF(2, 3);
    void AppendFormat(LPCSTR pszFormat, ...) NORVALE_PRINTF(2, 3);
    void FormatV(LPCSTR pszFormat, va_list args);
    void AppendFormatV(LPCSTR pszFormat, va_list args);

    // A writable buffer of at least nMinBufLength bytes plus a terminator. ReleaseBuffer(-1)
    // takes the length up to the first NUL written by the caller.
    LPTSTR GetBuffer();
    LPTSTR GetBuffer(int nMinBufLength);
    LPTSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void FreeExtra() { m_str.shrink_to_fit(); }
    void Truncate(int nNewLength);

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
    friend bool operator!=(LPCSTR a, const CString& b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
    friend bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
    friend bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
    friend bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
    friend bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }

private:
    std::string m_str;
};

// Hash of the text, for hashed collections keyed by strings.
UINT HashKey(LPCSTR key);
inline UINT HashKey(const CString& key)
{
    return HashKey(key.GetString());
}
