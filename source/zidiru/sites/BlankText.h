// The dialogs' test for a field left empty: nothing but blanks.
#pragma once

#include "afx/String.h"

inline bool IsBlankText(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != ' ')
            return false;
    return true;
}
