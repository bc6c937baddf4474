// CRemoteCurrentScreen: the page of the station's live-picture capture options (template 131): a
// picture quality and the cameras shown in monochrome, kept in the station's "csCap.dat". The
// sheet creates it but shows no tab of it. User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"
#include "remotesetup/CurrentScreenModel.h"

class CRemoteCurrentScreen : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 131,
        IDC_DEFAULT = 3,
        IDC_CAMERA = 1004,
        IDC_NEXT = 1005,
        IDC_PREVIOUS = 1006,
        IDC_MONO = 1010,
        IDC_QUALITY = 2049,
    };
    explicit CRemoteCurrentScreen(UINT nIDTemplate = IDD);

    BOOL OnInitDialog() override;
    // Default: no camera in monochrome, quality 70.
    void OnReset() override;
    // OK: the options into the station's file.
    void OnOK() override;
    CCurrentScreenModel& GetModel() { return m_model; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillCameras(const BYTE* pHardware, size_t nSize);
    void ShowQuality();
    void TakeQuality();
    void OnCameraChosen();
    void OnStep(int nStep);

    CCurrentScreenModel m_model;
};
