// The site as a page sees it, keeping the audit records it is given instead of sending them:
// every other request and query goes to the site it wraps, the run's shared record copies
// included.
#pragma once

#include "devicesetup/SetupSite.h"

#include <string>
#include <vector>

// Results come back unchanged, refusals included, so a page behaves as it would on the wrapped
// site. That site belongs to the caller and must outlive this object. A virtual method added to
// CSetupSite needs a forward here as well: given a default body, it would otherwise run on this
// object's own base part and not reach the wrapped site.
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
    // Speaks for the wrapped site's requests. An audit kept here makes none, so it cannot alter
    // the answer.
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
    // The one call that stops here. It succeeds even when the wrapped site is closed or would
    // refuse, so a page's handling of a failed audit cannot be tested through this class. The text
    // is copied into a std::string, so pszMessage must not be null.
    BOOL WriteAudit(LPCSTR pszMessage) override
    {
        m_audits.emplace_back(pszMessage);
        return TRUE;
    }
    BOOL LoadCapability(BYTE* pBlock) override { return m_site.LoadCapability(pBlock); }
    BOOL GetHeldCapability(BYTE* pBlock) override { return m_site.GetHeldCapability(pBlock); }
    BOOL GetSiteModel(tagSETUPSITEMODEL* pModel) const override
    {
        return m_site.GetSiteModel(pModel);
    }
    void KeepInSiteContext(int nType, const void* pRecord) override
    {
        m_site.KeepInSiteContext(nType, pRecord);
    }
    void KeepCameraNames(const std::vector<std::string>& names) override
    {
        m_site.KeepCameraNames(names);
    }
    std::shared_ptr<const CQIFManager> GetSiteInformation() const override
    {
        return m_site.GetSiteInformation();
    }
    GUID GetSiteId() const override { return m_site.GetSiteId(); }
    std::string GetControlLocalAddress() const override { return m_site.GetControlLocalAddress(); }
    BOOL DownloadPtzSpecs() override { return m_site.DownloadPtzSpecs(); }
    BOOL ApplySetupFiles() override { return m_site.ApplySetupFiles(); }
    BOOL UploadBytes(const void* pData, int nLength, LPCSTR pszName, int nSizeClass) override
    {
        return m_site.UploadBytes(pData, nLength, pszName, nSizeClass);
    }
    BOOL ChangeScreenDivision(int nDivision) override
    {
        return m_site.ChangeScreenDivision(nDivision);
    }
    // Not held back as audits are: a restart or a clock change does go on to the wrapped site.
    BOOL RestartSite() override { return m_site.RestartSite(); }
    BOOL SetSiteClock(const SYSTEMTIME& time) override { return m_site.SetSiteClock(time); }
    BOOL RequestSiteClock() override { return m_site.RequestSiteClock(); }
    BOOL TakeSiteClock(SYSTEMTIME* pTime) override { return m_site.TakeSiteClock(pTime); }
    BOOL LoadCameraImage(int nCamera, tagSETUPCAMERAIMAGE* pImage) override
    {
        return m_site.LoadCameraImage(nCamera, pImage);
    }
    void SetLogWindow(HWND hWnd) override { m_site.SetLogWindow(hWnd); }
    BOOL SendLogQuery(const tagLOGQUERY& query) override { return m_site.SendLogQuery(query); }
    BOOL DownloadLogFile(LPCSTR pszName, int nSizeClass) override
    {
        return m_site.DownloadLogFile(pszName, nSizeClass);
    }
    BOOL GetLogOptions(tagLOGOPTION* pOptions) const override
    {
        return m_site.GetLogOptions(pOptions);
    }
    void KeepLogOptions(const tagLOGOPTION& options) override { m_site.KeepLogOptions(options); }
    CWnd* SetInputWindow(CWnd* pInputWnd) override { return m_site.SetInputWindow(pInputWnd); }

    // Kept in the order written and public so that a test can read or clear it; no method here
    // empties it.
    std::vector<std::string> m_audits;

private:
    // A reference cannot be turned to another site later, which also rules out assigning one
    // AuditingSite to another.
    CSetupSite& m_site;
};
