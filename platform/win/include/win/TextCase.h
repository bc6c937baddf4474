// Letter case of names the system compares without regard to it (window classes, atoms,
// registry keys, file and profile names), the way the C library folds a character.
#pragma once

#include <string>
#include <string_view>

namespace win
{

// The text in lower case; null gives "".
std::string Lower(const char* text);
std::string Lower(std::string_view text);

bool SameIgnoringCase(std::string_view a, std::string_view b);
bool LessIgnoringCase(std::string_view a, std::string_view b);

} // namespace win
