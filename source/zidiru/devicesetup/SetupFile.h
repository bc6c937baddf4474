// CSetupFile: one small site file that a page edits ("sSystem.dat", "CBackTel.Dat", a rights
// record...), as a page holds it (CSetupItem's rules). It is fetched into the site's remote folder
// and read from there; by default a copy of another size is refused, not cut or padded, and a
// refused copy is deleted. A store writes the local copy (beside it, then renamed) and uploads it.
// User-interface thread.
#pragma once

#include "afx/String.h"
#include "devicesetup/SetupItem.h"

#include <vector>

class CSetupFile : public CSetupItem
{
public:
    // Up to 4096 bytes go in the smallest transfer class.
    CSetupFile(LPCSTR pszName, DWORD dwSize, int nSizeClass = DEFAULT_SIZE_CLASS);
    static constexpr int DEFAULT_SIZE_CLASS = 0x1000;

    const CString& GetName() const { return m_strName; }
    // A file whose form depends on the site: the size before it is loaded (clears the item).
    void SetSize(DWORD dwSize);
    // A file the site may keep shorter or longer than the page knows it (up to
    // MAX_SETUP_FILE_SIZE): a shorter one is read over the given bytes (what the station builds
    // of the file; zero beyond them), a longer one keeps its bytes beyond the known part when it
    // is stored back. Set before a load.
    void AllowOtherLengths(const void* pDefaults = nullptr, DWORD dwLength = 0);

protected:
    BOOL Fetch(CSetupSite& site, BYTE* pBuffer) override;
    BOOL Store(CSetupSite& site, const BYTE* pData) override;

private:
    const CString m_strName;
    const int m_nSizeClass;
    BOOL m_bOtherLengths = FALSE;
    std::vector<BYTE> m_defaults;
    // The loaded file's bytes beyond the known part, stored back behind it.
    std::vector<BYTE> m_tail;
};
