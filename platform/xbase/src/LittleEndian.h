// Little-endian fields of the dBase files and the refusal with a reason, shared by the table and
// its index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace xbase
{

inline uint32_t Get16(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
inline uint32_t Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void Put16(std::string& s, size_t at, uint32_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, size_t at, uint32_t v)
{
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// Says why a file is refused; false.
inline bool Fail(std::string* pError, const char* text)
{
    if (pError)
        *pError = text;
    return false;
}

} // namespace xbase
