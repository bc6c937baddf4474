// A site's texts in the code pages a station may have, and what the station shows of them: the
// cases every screen that shows a site's text is checked against.
#pragma once

#include "win/CodePage.h"

#include <algorithm>
#include <cstring>
#include <string>

struct SiteTextCase
{
    UINT codePage;     // the station's ANSI code page
    const char* bytes; // a text as the site keeps it, at most 7 bytes (a site code's most)
    const char* shown; // the same text in UTF-8
};

inline constexpr SiteTextCase kSiteTextCases[] = {
    {949, "\xC1\xA4\xB9\xAE 1", "정문 1"},
    {1252, "\xC9t\xE9 2", "Été 2"},
    {CP_UTF8, "Caf\xC3\xA9", "Café"},
};

// A record's text field holding the text, zeros after it.
template <size_t N> void PutSiteText(char (&field)[N], const char* bytes)
{
    std::memset(field, 0, N);
    std::memcpy(field, bytes, std::min(std::strlen(bytes), N));
}

// The station's code page for a scope; the setting is read again afterwards.
class ScopedAnsiCodePage
{
public:
    explicit ScopedAnsiCodePage(UINT nCodePage) { win::SetAnsiCodePage(nCodePage); }
    ~ScopedAnsiCodePage() { win::SetAnsiCodePage(0); }
    ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
    ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;
};

inline std::string SiteTextTrace(const SiteTextCase& c)
{
    return "code page " + std::to_string(c.codePage) + ": " + c.shown;
}
