/*
 * Lowercases text and compares it without regard to case, one byte at a time through one shared
 * fold, so the C locale decides which bytes change.
 */
#include "win/TextCase.h"

#include <algorithm>
#include <cctype>

namespace win
{

namespace
{
int Fold(char c)
{
    // Where char is signed, a byte above 0x7F would reach tolower as a negative number, which it
    // is not defined for.
    return std::tolower(static_cast<unsigned char>(c));
}
} // namespace

std::string Lower(const char* text)
{
    return Lower(std::string_view(text ? text : ""));
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(Fold(c));
    return lower;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Fold(x) == Fold(y); });
}

bool LessIgnoringCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

} // namespace win
