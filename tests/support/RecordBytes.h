// The bytes of a plain record as a site stores them: what tests compare byte for byte.
#pragma once

#include "win/WinTypes.h"

#include <vector>

template <class T> std::vector<BYTE> RecordBytes(const T& record)
{
    const auto* p = reinterpret_cast<const BYTE*>(&record);
    return {p, p + sizeof record};
}
