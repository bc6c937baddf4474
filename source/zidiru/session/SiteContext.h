// Per-site data of a connected site; here what the login fills in.
#pragma once

#include "win/WinTypes.h"

class CSiteContext
{
public:
    virtual ~CSiteContext() = default;

    // 1032 until the login reply's "SiteModel" replaces it.
    int m_nSiteModel = 1032;
    BYTE m_bOverlay = 0;
    BYTE m_bOverlayAbsent = 0;
};
