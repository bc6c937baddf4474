// How far two decoded pictures lie apart, for the tests that compare a picture shown after a
// jump with the same picture decoded from its key frame.
#pragma once

#include "win/WinTypes.h"

#include <cstdlib>
#include <vector>

// The mean difference of two pictures' bytes; 255 when their sizes differ.
inline double MeanDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    if (a.size() != b.size() || a.empty())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}
// Pictures that differ by less than this on average are the same (a damaged one differs by 10
// and more).
constexpr double kSamePicture = 1.0;
