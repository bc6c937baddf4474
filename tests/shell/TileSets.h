// Tile sets as tests compare them: "{0 4 5 }" says which tiles are in the set.
#pragma once

#include "session/BitSet.h"

#include <initializer_list>
#include <string>

inline std::string TileText(const CBitSet& set)
{
    std::string text;
    for (int t = 0; t < set.GetSize(); ++t)
        if (set.IsSet(t))
            text += std::to_string(t) + " ";
    return "{" + text + "}";
}

inline CBitSet TileSet(std::initializer_list<int> tiles, int nSize = 36)
{
    CBitSet set(nSize, 0);
    for (int t : tiles)
        set.SetBit(t, TRUE);
    return set;
}
