// Texts that held a password are overwritten before they are let go, so no copy of the secret
// stays behind in freed memory.
#pragma once

#include "afx/String.h"

#include <algorithm>

inline void ForgetSecret(CString& text)
{
    if (!text.IsEmpty())
    {
        LPTSTR buffer = text.GetBuffer(text.GetLength());
        std::fill(buffer, buffer + text.GetLength(), '\0');
        text.ReleaseBuffer(0);
    }
    text.Empty();
}
