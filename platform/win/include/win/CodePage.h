// Text in a code page: the station's ANSI code page is the one the sites keep their records'
// texts in (camera names, locations), while the program's own texts are UTF-8. These convert a
// site's bytes into UTF-8 for showing and the operator's UTF-8 text back into the site's bytes.
// Any thread.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

#define CP_ACP 0 // the station's ANSI code page (GetACP)
#define CP_UTF8 65001

namespace win
{

// Makes GetACP answer nCodePage from now on; 0 reads the station's setting again at the next call.
// For tests: the station reads its setting once.
void SetAnsiCodePage(UINT nCodePage);

// Whether the system converts text of this code page (CP_ACP: the station's).
bool IsKnownCodePage(UINT nCodePage);

// The code page's bytes as UTF-8. A byte that begins no character of the code page (a stray
// trail byte, a lead byte cut off at the end) reads as U+FFFD; the text stops at a zero byte.
std::string AnsiToUtf8(std::string_view text, UINT nCodePage = CP_ACP);

// UTF-8 text as the code page's bytes. A character the code page does not have becomes '?', and
// *pbUsedDefault (when given) tells whether that happened; text that is not UTF-8 counts as such.
std::string Utf8ToAnsi(std::string_view text, UINT nCodePage = CP_ACP,
                       bool* pbUsedDefault = nullptr);

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The length of the longest beginning of the code page's text that fits in nRoom bytes without
// cutting a character in two (a byte that begins no character counts as one of its own).
size_t FitAnsi(std::string_view text, size_t nRoom, UINT nCodePage = CP_ACP);

} // namespace win
