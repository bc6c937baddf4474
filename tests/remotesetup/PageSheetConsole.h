// The remote setup console and a one-page sheet the page tests and the remote setup benchmark
// run the pages in: a console that asks nothing and shows nothing, and a sheet on the caller's
// site.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/RemoteSetupSheetLink.h"

#include <map>

class PageSheetConsole : public CRemoteSetupConsole
{
public:
    CWnd* GetSetupParent() override { return nullptr; }
    BOOL ShowWaitPopup(CWnd*, LPCTSTR, UINT, LPCTSTR) override { return FALSE; }
    void HideWaitPopup() override {}
    void SetUserLevel(int) override {}
    CString GetUserLevelName() const override { return "Level 1"; }
    CString GetModelName() override { return "Model"; }
    void AllowSecureSearch(BOOL) override {}
    BOOL Supports32Cameras() override { return m_b32; }
    BOOL UsesNetworkSetupCaption() override { return FALSE; }
    BOOL IsJapaneseVariant() override { return FALSE; }
    BOOL HasProductInfoPage() override { return m_bProductInfo; }
    BOOL IsBrandVariant() override { return FALSE; }
    void OpenLocalSetup() override {}
    CString LoadResString(UINT nID) override
    {
        const auto found = m_resStrings.find(nID);
        return found != m_resStrings.end() ? found->second : CString("");
    }
    BOOL m_b32 = TRUE;
    BOOL m_bProductInfo = TRUE;
    // The resource texts the pages ask for (the others are empty).
    std::map<UINT, CString> m_resStrings;
};

// A sheet holding one page, with the site of the fixture's session; no rights records.
class OnePageSheet : public CPropertySheet, public CRemoteSetupSheetLink
{
public:
    // pSkin: the setup skin the page's buttons are cut from (none: plain buttons).
    explicit OnePageSheet(CSetupSite* pSite, CDibEx* pSkin = nullptr)
        : CPropertySheet("Setup Site"), m_pSite(pSite), m_pSkin(pSkin)
    {
    }
    void CloseSheet() override { EndDialog(IDOK); }
    CWnd* GetSheetWnd() override { return this; }
    CDibEx* GetButtonSkin() const override { return m_pSkin; }
    CSetupSite* GetSetupSite() override { return m_pSite; }
    BYTE* GetLevelRights(int) override { return nullptr; }
    void AddPageDialog(CDialog*) override {}
    void RemovePageDialog(CDialog*) override {}

private:
    CSetupSite* m_pSite;
    CDibEx* m_pSkin;
};
