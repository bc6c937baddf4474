/*
 * Copies text into and out of fixed-size char fields, zero-filling the rest and cutting long UTF-8
 * text between characters.
 */
#include "win/TextField.h"

#include <cstring>

namespace win
{

size_t FitUtf8(const std::string& text, size_t room)
{
    if (text.size() <= room)
        return text.size();
    // With room 2, "a" plus a two-byte character gives 1.
    size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

void SetTextField(char* pField, size_t nSize, const char* pszText)
{
    if (!pField || nSize == 0)
        return;
    memset(pField, 0, nSize);
    if (!pszText)
        return;
    const std::string text(pszText);
    memcpy(pField, text.data(), FitUtf8(text, nSize - 1));
}

std::string GetTextField(const char* pField, size_t nSize)
{
    return std::string(pField, strnlen(pField, nSize));
}

} // namespace win
