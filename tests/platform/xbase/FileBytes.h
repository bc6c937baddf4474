// Reading and changing the bytes of a dBase file in the tests of its readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The little-endian number of n bytes at `at`.
inline uint32_t Le(const std::string& bytes, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return v;
}

// The bytes with those at `at` replaced: a file damaged in one place.
inline std::string With(std::string bytes, size_t at, const std::string& replacement)
{
    bytes.replace(at, replacement.size(), replacement);
    return bytes;
}
