// Fixed-size text fields of records: UTF-8 text cut on a character boundary, always
// zero-terminated, so a record read back never runs past its field.
#pragma once

#include <cstddef>
#include <string>

namespace win
{

// Length of text that fits in `room` bytes without cutting a UTF-8 character.
size_t FitUtf8(const std::string& text, size_t room);

// Copies text into a field of nSize bytes (zero-filled behind it); null text empties the field.
void SetTextField(char* pField, size_t nSize, const char* pszText);

// The text of a field, which may lack its terminating zero.
std::string GetTextField(const char* pField, size_t nSize);

} // namespace win
