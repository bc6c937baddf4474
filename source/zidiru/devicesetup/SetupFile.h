// CSetupFile: one small site file of fixed size that a page edits ("sSystem.dat", "CBackTel.Dat",
// a rights record...), as a page holds it (CSetupItem's rules). It is fetched into the site's
// remote folder and read from there; a copy of another size is refused, not cut or padded. A
// store writes the local copy (beside it, then renamed) and uploads it. User-interface thread.
#pragma once

#include "afx/String.h"
#include "devicesetup/SetupItem.h"

class CSetupFile : public CSetupItem
{
public:
    // Up to 4096 bytes go in the smallest transfer class.
    CSetupFile(LPCSTR pszName, DWORD dwSize, int nSizeClass = DEFAULT_SIZE_CLASS);
    static constexpr int DEFAULT_SIZE_CLASS = 0x1000;

    const CString& GetName() const { return m_strName; }
    // A file whose form depends on the site: the size before it is loaded (clears the item).
    void SetSize(DWORD dwSize) { Resize(dwSize); }

protected:
    BOOL Fetch(CSetupSite& site, BYTE* pBuffer) override;
    BOOL Store(CSetupSite& site, const BYTE* pData) override;

private:
    const CString m_strName;
    const int m_nSizeClass;
};
