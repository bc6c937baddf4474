// The image settings of a camera with remote settings (dialog 5149, "CoVi Settings"): every control
// sends one camera command at once through the console's stream controller; nothing is stored or
// read back. User-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

class CLiveStreamController;
class CPtzSpec;

class CCoviSettingsDlg : public CDialog
{
public:
    enum
    {
        IDD = 5149,
        IDC_COLOR_BARS = 5151,
        IDC_DARK_BOOST = 5152,
        IDC_BACKLIGHT_TOGGLE = 5153,
        IDC_SWAP_BNC = 5154,
        IDC_FACTORY_REBOOT = 5155,
        IDC_REBOOT = 5156,
        IDC_IR_FILTER = 5158,
        IDC_ZUP_COUNT = 5159,
        IDC_IRIS_MODE = 5160,
        IDC_BACKLIGHT = 5161,
        IDC_AUTO_EXPOSURE = 5263,
    };
    // The camera commands: the base code plus the control's value.
    enum
    {
        CMD_AUTO_EXPOSURE = 40, // + 1 when checked
        CMD_BACKLIGHT = 44,     // + index 0..2
        CMD_IR_FILTER = 48,     // + index 0..2
        CMD_ZUP_COUNT = 52,     // + index 0..3
        CMD_IRIS_MODE = 56,     // + index 0..2
        CMD_REBOOT = 60,        // + 1: back to the factory defaults
        CMD_COLOR_BARS = 62,
        CMD_SWAP_BNC = 63,
        CMD_DARK_BOOST = 64,
        CMD_BACKLIGHT_TOGGLE = 65,
    };

    explicit CCoviSettingsDlg(CWnd* pParent = nullptr);

    // Where the commands go: camera 1 to 32 through the controller, via the specification.
    CLiveStreamController* m_pOwner = nullptr;
    int m_nCamera = 0;
    CPtzSpec* m_pSpec = nullptr;

    int m_bAutoExposure = 0;
    int m_nBacklight = -1;
    int m_nIrFilter = -1;
    int m_nIrisMode = -1;
    int m_nZupCount = -1;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

protected:
    void OnAutoExposure();
    void OnBacklightSelect();
    void OnIrFilterSelect();
    void OnZupCountSelect();
    void OnIrisModeSelect();
    void OnReboot() { Send(CMD_REBOOT, 0); }
    void OnFactoryReboot() { Send(CMD_REBOOT, 1); }
    void OnColorBars() { Send(CMD_COLOR_BARS, 0); }
    void OnSwapBnc() { Send(CMD_SWAP_BNC, 0); }
    void OnDarkBoost() { Send(CMD_DARK_BOOST, 0); }
    void OnBacklightToggle() { Send(CMD_BACKLIGHT_TOGGLE, 0); }
    DECLARE_MESSAGE_MAP()

private:
    void Send(int nCode, int nValue);
};

// Runs the dialog (no parent) for the camera; TRUE when DoModal returned nonzero.
BOOL RunCameraSettingsDialog(CWnd* pOwner, CLiveStreamController* pController, int nCamera,
                             CPtzSpec* pSpec);
