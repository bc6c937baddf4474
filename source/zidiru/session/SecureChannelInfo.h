// Per-site table of secure channels: a value per camera from the site's setup record of type 38
// (0 = not restricted) and a site-wide flag that lifts every restriction.
#pragma once

#include "afx/CriticalSection.h"
#include "setup/SetupRecords.h"
#include "win/Win32.h"

#include <string>

class CSecureChannelInfo
{
public:
    static constexpr int SAVE_OK = 1001;
    static constexpr int SAVE_FAILED = 1002;

    // Loads from the current session when there is one.
    CSecureChannelInfo();
    CSecureChannelInfo(const CSecureChannelInfo&) = delete;
    CSecureChannelInfo& operator=(const CSecureChannelInfo&) = delete;
    virtual ~CSecureChannelInfo();

    int GetValue(int nCamera) const;
    BOOL IsChannelUnrestricted(int nCamera) const;
    BOOL LoadFromSite();
    BOOL SetValue(int nCamera, const int* pnValue, LPCSTR pszName, BOOL bSave);
    int SaveToSite();
    BOOL Reset(LPCSTR pszFileName, BOOL bFlag);
    BOOL LoadFromFile(const std::string& path);

    int GetSiteFlag() const { return m_nSiteFlag; }

private:
    tagSECURECHANNEL m_values{};
    int m_nSiteFlag = 0;
    CCriticalSection m_cs;
};
