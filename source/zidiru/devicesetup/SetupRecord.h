// CSetupRecord: one setup record of the site (a setup type), as a page holds it (CSetupItem's
// rules). User-interface thread.
#pragma once

#include "devicesetup/SetupItem.h"

class CSetupRecord : public CSetupItem
{
public:
    // The record of the type, of the size its type gives.
    explicit CSetupRecord(int nType);
    int GetType() const { return m_nType; }

protected:
    BOOL Fetch(CSetupSite& site, BYTE* pBuffer) override;
    BOOL Store(CSetupSite& site, const BYTE* pData) override;
    BOOL FetchHeld(CSetupSite& site, BYTE* pBuffer) override;

private:
    const int m_nType;
};
