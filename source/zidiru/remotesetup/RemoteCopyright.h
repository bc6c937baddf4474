// CRemoteCopyright: the remote setup page of the station program's name, version and legal notice
// with its icon (template 1023); the sheet adds it only for the variants that have it.
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/SetupPageSkin.h"

class CRemoteCopyright : public CRemoteSetupPage<CPropertyPage>
{
    DECLARE_DYNCREATE(CRemoteCopyright)

public:
    enum
    {
        IDD = 1023,
        IDC_PRODUCT = 102,
        IDC_NOTICE_LINE = 1040,
        IDC_NOTICE_TEXT = 1979,
        IDC_ICON_FRAME = 1603,
    };
    explicit CRemoteCopyright(UINT nIDTemplate = IDD);
    ~CRemoteCopyright() override;

    BOOL OnInitDialog() override;
    void OnPaint();
    BOOL HasIcon() const { return m_hIcon != nullptr; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    void DestroyIconHeld();

    CDibEx* m_pButtonSkin = nullptr; // the sheet's, not owned
    HICON m_hIcon = nullptr;         // owned
    CSkinButton m_close;
};
