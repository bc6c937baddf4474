// The station's language file for a scope: what the skin tables and the pages read to choose
// their variant.
#pragma once

#include "session/LanguageFile.h"

struct LanguageScope
{
    explicit LanguageScope(const char* file) : m_old(g_strLanguageFile)
    {
        g_strLanguageFile = file;
    }
    ~LanguageScope() { g_strLanguageFile = m_old; }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
    CString m_old;
};
