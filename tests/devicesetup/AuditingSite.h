// The site as a page sees it, keeping the audit records it is given instead of sending them:
// every other request goes to the site it wraps, the run's shared record copies included.
#pragma once

#include "devicesetup/SetupSite.h"

#include <string>
#include <vector>

class AuditingSite : public CSetupSite
{
public:
    explicit AuditingSite(CSetupSite& site) : m_site(site) {}
    BOOL IsOpen() const override { return m_site.IsOpen(); }
    BOOL LoadSetup(int nType, void* pRecord) override { return m_site.LoadSetup(nType, pRecord); }
    BOOL SaveSetup(int nType, const void* pRecord) override
    {
        return m_site.SaveSetup(nType, pRecord);
    }
    BOOL GetHeldSetup(int nType, void* pRecord) override
    {
        return m_site.GetHeldSetup(nType, pRecord);
    }
    BOOL LastRequestUnanswered() const override { return m_site.LastRequestUnanswered(); }
    BOOL DownloadFile(LPCSTR pszName, int nSizeClass) override
    {
        return m_site.DownloadFile(pszName, nSizeClass);
    }
    BOOL UploadFile(LPCSTR pszName, int nSizeClass) override
    {
        return m_site.UploadFile(pszName, nSizeClass);
    }
    std::string GetRemoteFolder() const override { return m_site.GetRemoteFolder(); }
    std::string GetSiteVersion() const override { return m_site.GetSiteVersion(); }
    BOOL IsSiteVersionAtLeast(LPCSTR pszRequired) const override
    {
        return m_site.IsSiteVersionAtLeast(pszRequired);
    }
    BOOL WriteAudit(LPCSTR pszMessage) override
    {
        m_audits.emplace_back(pszMessage);
        return TRUE;
    }
    BOOL Request(const std::function<BOOL(CServiceManager&)>& call) override
    {
        return m_site.Request(call);
    }
    BOOL LoadCapability(BYTE* pBlock) override { return m_site.LoadCapability(pBlock); }

    std::vector<std::string> m_audits;

private:
    CSetupSite& m_site;
};
