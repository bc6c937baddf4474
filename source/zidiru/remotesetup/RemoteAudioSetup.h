// CRemoteAudioSetup: the remote setup page of audio recording and live audio cameras (template
// 103). The site's audio capture card decides its form: a camera list for a single-channel card,
// a row of record toggles (and of live toggles on sites that send audio live) for the others.
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/SetupPageSkin.h"
#include "remotesetup/AudioSetupModel.h"

#include <memory>

class CRemoteAudioSetup : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 103,
        IDC_SETUP = 1013,
        IDC_HELP_BUTTON = 1005,
        IDC_CARD_TEXT = 1757,
        IDC_RECORD_LABEL = 1413,
        IDC_LIVE_LABEL = 1414,
        IDC_CAMERA_LIST = 1717,
        IDC_CAMERA_LIST_LABEL = 1459,
        IDC_SINGLE_LIVE = 3140,
        IDC_SEPARATOR = 1602,
        IDC_UNUSED_1877 = 1877,
        IDC_UNUSED_1004 = 1004,
    };
    // The toggle ids of camera n (1 to 32).
    static UINT RecordToggleId(int nCamera);
    static UINT LiveToggleId(int nCamera);

    explicit CRemoteAudioSetup(UINT nIDTemplate = IDD);

    CAudioSetupModel* GetModel() { return m_pModel.get(); }
    DWORD GetRecordMask() const { return m_pModel ? m_pModel->GetRecordMask() : 0; }
    DWORD GetLiveMask() const { return m_pModel ? m_pModel->GetLiveMask() : 0; }
    // Send as the Setup button does; TRUE when nothing failed.
    BOOL Send();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    // The record and live toggles in the skin's looks, where the plain ones stand.
    void SkinToggles();
    void ApplyCardKind();
    void ShowMasks();
    void ReadMasks();
    void OnCameraListChange();
    void ShowToggle(UINT nID, const CAudioSetupModel::tagTOGGLE& state);
    BOOL IsSingleChannel() const;
    CComboBox* CameraList();
    void EnableSheet(BOOL bEnable);

    std::unique_ptr<CAudioSetupModel> m_pModel;
    BOOL m_bInitialised = FALSE;
    // Send (or Setup), Close and Help in the skin's looks.
    CSkinButton m_aPageButtons[CSkinLayout::PAGE_BUTTONS];
    CSkinButton m_aRecordToggles[CSkinLayout::CAMERAS];
    CSkinButton m_aLiveToggles[CSkinLayout::CAMERAS];
};
