// The OEM profile: the texts that name the product to the operator and the font face of drawn
// texts, chosen by the language file. Built once at start-up (g_pOemProfile).
#pragma once

#include "afx/String.h"

class COemProfile
{
public:
    COemProfile();
    virtual ~COemProfile() = default;

    // "_IDS_OEM_COMPANY_NAME" of the language file, fetched on every call.
    virtual CString GetCompanyName();
    // "_IDS_OEM_MODEL_NAME": the caption of most message boxes and the start of the console's
    // title.
    virtual CString GetModelName();

    // Font face for drawn texts (up to 63 bytes and a terminator) and its character set.
    char m_szFontFace[64];
    int m_nFontCharset;
};

extern COemProfile* g_pOemProfile;
