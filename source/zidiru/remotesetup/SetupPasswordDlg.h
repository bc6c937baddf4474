// CSetupPasswordDlg: the modal dialog that guards the remote setup of a site without user
// management. It fetches the site's password file afresh, lets the operator pick one of three
// setup user levels and type its password (keyboard or keypad), and records the accepted level.
// A site without a Level 1 password gets one made here. There is no master password.
// User-interface thread.
#pragma once

#include "afx/Dialog.h"
#include "devicesetup/SetupBlockFile.h"
#include "remotesetup/PasswordKeypad.h"
#include "live/SkinButton.h"

#include <array>
#include <memory>

class CDibEx;
class CSessionSetupSite;
struct tagSETUPPASSWORDSKIN;

class CSetupPasswordDlg : public CDialog
{
public:
    enum
    {
        IDD = 1015
    };
    // Radio indexes of the levels: Level 2 ("User1"), Level 3 ("User2"), Level 1 ("User3").
    enum
    {
        RADIO_LEVEL2 = 0,
        RADIO_LEVEL3 = 1,
        RADIO_LEVEL1 = 2
    };
    static constexpr int MAX_PASSWORD = 248;
    // Wrong passwords in a row that end the dialog.
    static constexpr int MAX_FAILURES = 3;
    // Characters the password box selects after a wrong password.
    static constexpr int SELECT_ON_RETRY = 34;

    static constexpr int KEYS = CPasswordKeypad::KEYS;

    explicit CSetupPasswordDlg(CWnd* pParent = nullptr);
    ~CSetupPasswordDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    BYTE m_abUser1Rights[RIGHTS_SIZE]{};
    BYTE m_abUser2Rights[RIGHTS_SIZE]{};
    int m_nFailures = 0;
    int m_bConfirm = 0;
    CString m_strFirstEntry;
    CPasswordKeypad m_keypad{MAX_PASSWORD}; // its target: the password text once focused
    int m_nMode = 0;                        // 0 setup, else search
    int m_bChangeMode = 0;
    CString m_strPassword;
    int m_nLevel = -1;
    // The skin picture, null when none loaded (the dialog then keeps its plain controls).
    std::unique_ptr<CDibEx> m_pBackground;
    // The session current when the dialog opened; its downloads keep the window painting.
    std::unique_ptr<CSessionSetupSite> m_pSite;
    std::array<CSkinButton, KEYS> m_aKeys;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The console's skin: the face, the dialog's size and the keypad's places and cells.
    void ApplySkin();
    void PlaceKeys(const tagSETUPPASSWORDSKIN& skin);
    void SetTexts();
    void OnKeypad(UINT nID);
    void ShowMembers();
    void Message(LPCSTR pszKey);
    // Level number 1, 2 or 3 of a radio index.
    static int LevelOf(int nRadio);
    static LPCSTR LevelText(int nRadio);
    void Accept();
    void Refuse();
    // Level 1 without a password: the new one is asked twice.
    void CreateFirstPassword(class CQProfile& profile);
    BOOL CheckSearchAuthority(BOOL* pbSecureSearch);
    BOOL m_bSecureSearch = FALSE;
    CPoint m_ptFaceCell; // the face's area in the picture
    CSize m_szFace;
    CPoint m_ptKeypad; // the keypad panel: its place, cell and size
    CPoint m_ptKeypadCell;
    CSize m_szKeypad;
};

// Runs the dialog in the mode; TRUE when a level was accepted.
BOOL RunSetupPasswordDlg(int nMode, CWnd* pParent);
// The same, storing the entry as the new Level 1 password.
BOOL RunPasswordChangeDlg();
