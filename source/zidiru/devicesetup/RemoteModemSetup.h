// CRemoteModemSetup: the remote setup page of emergency call-out and the live stream bandwidth
// (template 1021). User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/ModemSetupModel.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/SetupPageSkin.h"
#include "devicesetup/SkinLayout.h"
#include "live/SkinButton.h"

#include <memory>

class CDibEx;

class CRemoteModemSetup : public CRemoteSetupPage<CRestorePropertyPage>
{
    DECLARE_DYNCREATE(CRemoteModemSetup)
public:
    enum
    {
        IDD = 1021,
        IDC_SEND = 1013,
        IDC_HELP_BUTTON = 1005,
        IDC_BY_PHONE = 1188,
        IDC_BY_ADDRESS = 1190,
        IDC_PHONE1 = 2053,
        IDC_PHONE2 = 2054,
        IDC_ADDRESS1 = 1011,
        IDC_ADDRESS2 = 1012,
        IDC_TRANSFER_TIME = 2046,
        IDC_BANDWIDTH = 1717,
        IDC_CAMERA_FIRST = 1051,      // cameras 1 to 32: 1051 to 1082
        IDC_SENSOR_LOW_FIRST = 2101,  // sensors 1 to 8: 2101 to 2108
        IDC_SENSOR_HIGH_FIRST = 1043, // sensors 9 to 16: 1043 to 1050
        IDC_KEY_DIGIT1 = 1327,        // keys 1 to 9: 1327 to 1335
        IDC_KEY_DIGIT9 = 1335,
        IDC_KEY_DEL = 1340,
        IDC_KEY_BACK = 1341,
        IDC_KEY_DASH = 1342,
        IDC_KEY_DIGIT0 = 1343,
        IDC_SEPARATOR = 1602,
        CAMERAS = CModemSetupModel::MOST_CAMERAS,
        SENSORS = CModemSetupModel::MOST_SENSORS,
        KEYS = 13,
    };
    CRemoteModemSetup();
    explicit CRemoteModemSetup(UINT nIDTemplate);

    // The page's model (null before the page's window was made on a sheet).
    CModemSetupModel* GetModel() { return m_pModel.get(); }
    // Send as the button does; TRUE when every store went and every edit was taken.
    BOOL Send();
    // The toggle of camera n / sensor n (1 based); null outside the range or before the window.
    CSkinButton* GetCameraButton(int n);
    CSkinButton* GetSensorButton(int n);
    // The field the keypad writes into (0: none).
    UINT GetKeypadTarget() const { return m_nKeypadTarget; }
    // The sensors the page offers (4, 8 or 16; 0 before the page's window was made).
    int GetSensorCount() const { return m_pModel ? m_pModel->GetSensorCount() : 0; }

    static UINT CameraId(int n) { return UINT(IDC_CAMERA_FIRST + n - 1); }
    static UINT SensorId(int n)
    {
        return n <= 8 ? UINT(IDC_SENSOR_LOW_FIRST + n - 1) : UINT(IDC_SENSOR_HIGH_FIRST + n - 9);
    }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void SetControlTexts();
    // The separator line 1602 above the Send button's row of the skin layout.
    void PlaceSeparator() { PlaceSetupPageSeparator(*this); }
    void CreateToggles();
    void ApplySkin();
    void SkinPlainButton(int nButton, UINT nID, const tagPAGEELEMENT& e);
    void ApplyVisibility();
    void ShowRecords();
    void ShowDestination(const CModemSetupModel::tagDESTINATION& destination);
    void FillBandwidthList();
    CModemSetupModel::tagEDITS ReadEdits();
    void OnSendDataFile() { Send(); }
    void OnByPhone();
    void OnByIpAddress();
    void OnPhone1SetFocus() { m_nKeypadTarget = IDC_PHONE1; }
    void OnPhone2SetFocus() { m_nKeypadTarget = IDC_PHONE2; }
    // The keys change the text the target field shows now, and that field alone.
    void KeypadEdit(CModemSetupModel::KeypadKey key, int nDigit = 0);
    void OnKeypadDigit(UINT nID);
    void OnKeypadDash(); // the key captioned ","
    void OnKeypadBackspace();
    void OnKeypadClear();
    void ReportFault(CModemSetupModel::Fault fault);
    void OnHelp();

    std::unique_ptr<CModemSetupModel> m_pModel;
    CDibEx* m_pSkin = nullptr; // the sheet's button skin, not owned
    UINT m_nKeypadTarget = 0;
    CSkinButton m_aCameras[CAMERAS];
    CSkinButton m_aSensors[SENSORS];
    // Send, Close, Help and the thirteen keys, where the sheet has a button skin.
    CSkinButton m_aPlain[3 + KEYS];
};
