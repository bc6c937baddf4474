// CRemoteDivideSetup: the remote setup page of the site monitor's screen divisions (template 1020):
// which cameras fill each division's panes and which fill its large panes. User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/SetupPageSkin.h"
#include "remotesetup/DivideSetupModel.h"

#include <memory>

class CRemoteDivideSetup : public CRemoteSetupPage<CPropertyPage>
{
    DECLARE_DYNCREATE(CRemoteDivideSetup)
public:
    enum
    {
        IDD = 1020,
        IDC_SEND = 1013,
        IDC_HELP_BUTTON = 1005,
        IDC_DEFAULT = 1506,
        IDC_LARGE_FIRST = 1140,
        IDC_LARGE_SECOND = 1141,
        IDC_CAMERA_FIRST = 2008, // camera n is 2007 + n
        IDC_VIP_HELP = 3125,
        IDC_VIP_FIRST = 3117, // one above each division button, in the divisions' order
    };
    static constexpr int CAMERAS = 32;
    // The division buttons, in the divisions' order (4, 6, 9, 10, 13, 16, 33, 36).
    static const UINT DIVISION_BUTTONS[CDivideSetupModel::DIVISIONS];

    explicit CRemoteDivideSetup(UINT nIDTemplate = IDD);

    CDivideSetupModel* GetModel() { return m_pModel.get(); }
    int GetCurrentDivision() const { return m_pModel ? m_pModel->GetDivision() : 0; }
    int GetCameraCount() const { return m_pModel ? m_pModel->GetCameraCount() : 0; }
    // Send as the Setup button does; TRUE when the site took what changed.
    BOOL Send();

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnCameraButton(UINT nID);
    void OnDivisionButton(UINT nID);
    void OnSendData() { Send(); }
    void OnCloseUpLargeScreen();
    void OnCloseUpSecondLargeScreen();
    void OnDefault();
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    void LoadTexts();
    // The division and camera buttons in the skin's looks at the skin layout's places.
    void SkinToggles();
    void ShowByCameraCount();
    void FillLargeLists();
    void OnDivision(int nPanes);
    void SelectDivision(int nPanes);
    void ShowCameras(const CDivideSetupModel::tagCAMERAS& cameras);
    void EnableCameras(uint32_t dwEnabled);
    // The checked cameras into the current division's mask.
    void ReadCameraSelection();
    // The large-pane lists as the division enables them, showing the current division's panes.
    void ShowLargeScreens(int nPanes);
    void SelectLarge(UINT nList, int nCamera);
    int SelectedLarge(UINT nList);
    void RefreshVipMarks();
    void ShowVipMark(int nPanes);
    void RefreshVipItems(UINT nList, BOOL bSecondList);
    int GetCheckedDivision();
    uint32_t CheckedCameras();
    void EnableSheet(BOOL bEnable);

    std::unique_ptr<CDivideSetupModel> m_pModel;
    // Send (or Setup), Close and Help in the skin's looks.
    CSkinButton m_aPageButtons[CSkinLayout::PAGE_BUTTONS];
    CSkinButton m_aDivisionButtons[CDivideSetupModel::DIVISIONS];
    CSkinButton m_aCameraButtons[CAMERAS];
};
