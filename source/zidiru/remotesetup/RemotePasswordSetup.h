// CRemotePasswordSetup: the setup page of the site's setup passwords and of the rights of its two
// restricted setup levels (dialog 224). It stands on a sheet that adds it; its rights records
// are the sheet's. User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"
#include "live/SkinButton.h"
#include "remotesetup/PasswordKeypad.h"
#include "remotesetup/PasswordSetupModel.h"

#include <memory>
#include <optional>

class CRemotePasswordSetup : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 224,
        IDC_SEND = 1013,
        FIELDS = 9, // edit fields 2125..2133
        FIRST_FIELD = 2125,
        RIGHTS_ROWS = 14,
        SKINNED_BUTTONS = 16, // Send, Close, Help and the thirteen keys
    };
    explicit CRemotePasswordSetup(UINT nIDTemplate = IDD);
    ~CRemotePasswordSetup() override;

    BOOL OnInitDialog() override;
    // The Send button: rights, then the passwords, all checked before any is kept.
    void OnSendData();
    // The page's model, for what the site answered (null before the page initialised).
    CPasswordSetupModel* GetModel() { return m_pModel.get(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The buttons drawn from the sheet's button skin where the skin layout places them.
    void ApplySkin();
    void SkinButton(int nButton, UINT nID, int x, int y, int cellX, int cellY, int cx, int cy);
    void OnPaint();
    void SetTexts();
    void EnableForLevel(const CString& strLevel);
    void ShowRights();
    void TakeRights();
    void OnKeypad(UINT nID);
    // What became of the passwords of one Send; none when a field failed its check (nothing
    // kept, nothing sent). Failed: checked, but not kept or not taken by the site.
    std::optional<CSetupItem::Outcome> SendPasswords(const CString& strLevel);
    void PasswordFault(const CPasswordSetupModel::tagPASSWORDFAULT& fault);
    CPasswordSetupModel::Entries TakeEntries() const;

    std::unique_ptr<CPasswordSetupModel> m_pModel;
    CString m_astrFields[FIELDS];
    // A field takes no longer text than its record keeps.
    CPasswordKeypad m_keypad{int(PASSWORD_RECORD_FIELD) - 1};
    CDibEx* m_pBackground = nullptr; // the sheet's button skin, not owned
    CSkinButton m_aButtons[SKINNED_BUTTONS];
};
