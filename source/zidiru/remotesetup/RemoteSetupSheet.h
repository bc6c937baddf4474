// CRemoteSetupSheet: the modal property sheet in which the operator edits the settings of the
// current site. It makes every page object, adds the pages the site's version, user management
// and the operator's rights allow, greys each page its level may not use, and ends without
// applying any page. User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "ctrl/TabCtrlEx.h"
#include "devicesetup/RemoteSetupSheetLink.h"
#include "devicesetup/SetupBlockFile.h"

#include <memory>
#include <string>
#include <vector>

class CDibEx;
class CSessionSetupSite;
class CRemoteAudioSetup;
class CRemoteControlTerminal;
class CRemoteCopyright;
class CRemoteCurrentScreen;
class CRemoteDivideSetup;
class CRemoteEtcSetup;
class CRemoteHardwareSetup;
class CRemoteHardwareSetupEx;
class CRemoteModemSetup;
class CRemoteMotionSetup;
class CRemoteRecordingSetup;
class CRemoteScheduleSetup;
class CRemoteSiteInfo;
class CRemoteSystem;
class CUserManagementPage;

class CRemoteSetupSheet : public CPropertySheet, public CRemoteSetupSheetLink
{
    DECLARE_DYNAMIC(CRemoteSetupSheet)
public:
    // Functions of the user-management server that decide the pages (1 to 20 in all).
    enum
    {
        FN_HARDWARE = 3,
        FN_MOTION,
        FN_RECORDING,
        FN_SCHEDULE,
        FN_SCREEN_DIVISION,
        FN_NETWORK,
        FN_SITE_INFORMATION,
        FN_USER_ADMINISTRATION,
        FN_AUDIO,
        FN_SYSTEM
    };
    // Bytes of a level's rights record that gate a page.
    enum
    {
        RIGHT_HARDWARE = 0,
        RIGHT_MOTION = 1,
        RIGHT_SCREEN_DIVISION = 2,
        RIGHT_MODEM = 3,
        RIGHT_SITE_INFORMATION = 4,
        RIGHT_SYSTEM = 5,
        RIGHT_AUDIO = 7,
        RIGHT_SCHEDULE = 11,
        RIGHT_ALWAYS = -1
    };

    CRemoteSetupSheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage);
    explicit CRemoteSetupSheet(CWnd* pParentWnd);
    CRemoteSetupSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage);
    ~CRemoteSetupSheet() override;

    BOOL OnInitDialog() override;

    // CRemoteSetupSheetLink: deletes the local password files and ends the sheet (IDOK) without
    // asking or applying any page.
    void CloseSheet() override;
    CWnd* GetSheetWnd() override { return this; }
    CDibEx* GetButtonSkin() const override { return m_pButtonSkin; }
    CSetupSite* GetSetupSite() override;
    BYTE* GetLevelRights(int nLevel) override;
    void AddPageDialog(CDialog* pDialog) override;
    void RemovePageDialog(CDialog* pDialog) override;
    // Ends the sheet (IDOK) and every dialog a page runs over it, without applying any page: the
    // close path of the pages and of the launcher alike.
    void EndSheet();

    // The rights byte that gates a page of this sheet, RIGHT_ALWAYS for pages every level has.
    int RightOf(CPropertyPage* pPage) const;
    // The tab caption of a page of this sheet (empty for a page that has none).
    CString CaptionOf(CPropertyPage* pPage) const;

    CTabCtrlEx m_tabCtrl;
    CDibEx* m_pButtonSkin = nullptr; // not owned
    BYTE m_abUser1Rights[RIGHTS_SIZE]{};
    BYTE m_abUser2Rights[RIGHTS_SIZE]{};
    BYTE m_bUserManagementPage = 0;
    std::unique_ptr<CRemoteSiteInfo> m_pSiteInfo;
    std::unique_ptr<CRemoteHardwareSetup> m_pHardware;
    std::unique_ptr<CRemoteHardwareSetupEx> m_pHardwareEx;
    BYTE m_bNewHardwarePage = 0;
    BYTE m_bAudioPage = 0;
    std::unique_ptr<CRemoteDivideSetup> m_pDivide;
    std::unique_ptr<CRemoteModemSetup> m_pModem;
    std::unique_ptr<CRemoteAudioSetup> m_pAudio;
    std::unique_ptr<CRemoteMotionSetup> m_pMotion;
    std::unique_ptr<CRemoteControlTerminal> m_pTerminal;
    std::unique_ptr<CRemoteEtcSetup> m_pEtc;
    std::unique_ptr<CRemoteSystem> m_pSystem;
    std::unique_ptr<CUserManagementPage> m_pUserManagement;
    std::unique_ptr<CRemoteCurrentScreen> m_pCurrentScreen;
    std::unique_ptr<CRemoteScheduleSetup> m_pSchedule;
    std::unique_ptr<CRemoteCopyright> m_pCopyright;
    std::unique_ptr<CRemoteRecordingSetup> m_pRecording;

protected:
    // Escape, the title bar's close and the window manager's close key end the sheet as its
    // pages' Close button does; Enter in a page (the hidden OK button's command) ends nothing.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void BuildPages();
    // A sheet with no page (a user who may use none) keeps its Cancel button, named Close.
    void ShowCloseWithoutPages();
    void CreatePages();
    void AddUserManagedPages();
    void AddPages();
    CPropertyPage* HardwarePage() const;
    // The level's rights record, fetched from the site ("User1"/"User2"); null for full rights.
    const BYTE* LoadLevelRights(const CString& strLevel);
    void GreyPages(const BYTE* pRights);
    void SetTabCaptions();
    void EnableTab(CPropertyPage* pPage, BOOL bEnable);
    bool m_bTabCtrlInstalled = false;
    std::string m_strRemoteFolder; // where the password files of this run lie
    // The session current when the sheet was built: every page's requests go to it.
    std::unique_ptr<CSessionSetupSite> m_pSetupSite;
    std::vector<CDialog*> m_pageDialogs; // running modally over the sheet, innermost last
};
