// CHardwareSetupPage: what the two hardware setup pages share (the page of current sites and the
// one of sites older than "4.120 Alpha4"): eight rows each of cameras, sensors and control
// outputs paged by their scroll bars, the alarm radios and the external monitor, read back into
// the records whenever a group pages and at Send. The records and their rules are the model's.
// User-interface thread.
#pragma once

#include "afx/CommCtrl.h"
#include "afx/ToolTipCtrl.h"
#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/HardwareSetupModel.h"
#include "devicesetup/RemoteSetupPage.h"
#include "live/SkinButton.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class CHardwareSetupPage : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDC_SETUP_TOGGLE = 1004,
        IDC_HELP_BUTTON = 1005,
        IDC_SEND = 1013,
        IDC_DWELL = 1188,
        IDC_USE_ALARM = 1194,
        IDC_NOT_USE_ALARM = 1195,
        IDC_EXT_CAMERA_FIRST = 1277, // 16 boxes
        IDC_EXT_GROUP = 1058,
        IDC_EXT_LABEL = 1059,
        IDC_VOUT2_LIST = 3199,
        IDC_VOUT2_LABEL = 3200,
        IDC_CAMERA_BAR = 2047,
        IDC_SENSOR_BAR = 2048,
        IDC_OUTPUT_BAR = 2049,
        IDC_EXT_BAR = 3107,
        IDC_SEPARATOR = 1602,
        // Rows: the id of row 1; row r is id + r - 1.
        IDC_CAMERA_SWITCH = 2008,
        IDC_CAMERA_NUMBER = 3001,
        IDC_CAMERA_NAME = 2351,
        IDC_CAMERA_SENSOR = 2031,
        IDC_CAMERA_MOTION = 3071,
        IDC_CAMERA_PTZ = 2303,
        IDC_CAMERA_MODEL = 3137,
        IDC_CAMERA_PRESET = 3121,
        IDC_SENSOR_SWITCH = 2101,
        IDC_SENSOR_CONTACT = 2117,
        IDC_SENSOR_CAMERA_TEXT = 3079,
        IDC_SENSOR_PRESET = 1261, // the "~" labels on the older page
        IDC_SENSOR_ON_HOUR = 2249,
        IDC_SENSOR_ON_MINUTE = 2257,
        IDC_SENSOR_OFF_HOUR = 2265,
        IDC_SENSOR_OFF_MINUTE = 2273,
        IDC_OUTPUT_SWITCH = 2212,
        IDC_OUTPUT_NAME = 2359,
        IDC_OUTPUT_ON_HOUR = 2367,
        IDC_OUTPUT_ON_MINUTE = 2375,
        IDC_OUTPUT_OFF_HOUR = 2383,
        IDC_OUTPUT_OFF_MINUTE = 2391,
        IDC_OUTPUT_SENSOR = 2157,
        IDC_OUTPUT_SECONDS = 2335,
        IDC_OUTPUT_SEC_LABEL = 2314,
        IDC_SENSOR_TIME_HEADING = 1051,
        // Row labels the page never shows (rows 1 to 8 each).
        IDC_ROW_LABEL_S = 1232,
        IDC_ROW_LABEL_M = 1240,
        IDC_ROW_LABEL_E = 1248,
    };
    static constexpr int ROWS = CHardwareSetupModel::ROWS;
    static constexpr int EXT_BOXES = CHardwareSetupModel::EXT_BOXES;
    // Two Sends closer than this are one: the second does nothing.
    static constexpr DWORD SEND_GUARD_MS = CHardwareSetupModel::SEND_GUARD_MS;

    CHardwareSetupPage(UINT nIDTemplate, BOOL bNewer);
    ~CHardwareSetupPage() override;

    // The records as the page holds them (null before the page started).
    CHardwareSetupModel* GetModel() { return m_pModel.get(); }
    int GetCameraCount() const;
    int GetSensorCount() const;
    int GetOutputCount() const;

protected:
    BOOL OnInitDialog() override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnSend();
    void OnHelp();
    void OnSetupToggle() {}
    void OnContactClicked(UINT nID);
    void OnCameraClicked(UINT nID);
    void OnPanTiltClicked(UINT nID);
    void OnSensorClicked(UINT nID);
    void OnModelChanged(UINT nID);
    void OnEmergencyPresetChanged(UINT nID);
    DECLARE_MESSAGE_MAP()

    // The last accepted Send's tick of this page class (one value per class, process-wide).
    virtual DWORD& LastSendTick() = 0;
    // The older page's sensor time columns; nothing on the newer page.
    virtual void ShowSensorTimes() {}
    virtual void ReadSensorTimes() {}
    virtual void HideSensorRowExtras(int /*nRow*/) {}

    void SetControlTexts();
    // The control's caption from the language key (lists keep their items).
    void SetText(UINT nID, LPCSTR pszKey);
    // The lists and edits the base keeps across tab changes where the system needs it: the ids
    // from each [first, last] range.
    void SetRestoreControls(std::initializer_list<std::pair<int, int>> combos,
                            std::initializer_list<std::pair<int, int>> edits);
    // Send, Close and Help take the sheet's button skin where the skin layout places them.
    void ApplyButtonSkins();
    void LoadAndShowSetup();
    void ApplyVisibility();
    void ShowCameraRow(int nRow);
    void ReadCameraRow(int nRow);
    void ReadCameraTexts(int nRow, CString* pName, CString* pSensor, CString* pMotion);
    void ShowSensorRow(int nRow);
    void ReadSensorRow(int nRow);
    void ShowRelayRow(int nRow);
    void ReadRelayRow(int nRow);
    CHardwareSetupModel::tagOUTPUTINPUT ReadOutputInput(int nRow);
    void ShowCameraRows();
    void ReadCameraRows();
    void ShowSensorRows();
    void ReadSensorRows();
    void ShowRelayRows();
    void ReadRelayRows();
    void ShowAllRows();
    void ReadAllRows();
    // The edit boxes take no more than their fields hold.
    void LimitTextBoxes();
    // The key of the text refusing the first value of the group's shown rows that its field
    // cannot hold; null when all fit. Nothing of a group is read back while one does not.
    LPCSTR CheckCameraRows();
    LPCSTR CheckSensorPresetRows();
    LPCSTR CheckRelayRows();
    LPCSTR CheckExternalMonitor();
    LPCSTR CheckAllRows();
    // A box with the key's text, when there is one; TRUE then.
    BOOL Refuse(LPCSTR pszKey);
    void FillSensorPresetRows(int nFirst);
    void ReadSensorPresetRows(int nFirst);
    void EnableSensorPresetRows();
    void UpdatePresetList(int nRow);
    void ShowExternalMonitor();
    void ReadExternalMonitor();
    void ScrollCameraRows(BOOL bForward);
    void ScrollSensorRows(BOOL bForward);
    void ScrollRelayRows(BOOL bForward);
    void ScrollExternalMonitor(BOOL bForward);

    // Control helpers.
    BOOL IsChecked(UINT nID) const { return IsDlgButtonChecked(int(nID)) == BST_CHECKED; }
    void Show(UINT nID, BOOL bShow);
    void Enable(UINT nID, BOOL bEnable);
    CComboBox* Combo(UINT nID) { return static_cast<CComboBox*>(GetDlgItem(int(nID))); }
    // The list emptied, then the texts in their order.
    void FillList(UINT nID, const std::vector<CString>& texts);
    // Row r's on hour, on minute, off hour and off minute lists (their row-1 ids in the model's
    // order of the times) with the hours and minutes they offer.
    void FillTimeLists(const UINT* pFirstIds, int nRow);

    const BOOL m_bNewer;
    std::unique_ptr<CHardwareSetupModel> m_pModel;
    CToolTipCtrl m_toolTip;
    CDibEx* m_pButtonSkin = nullptr; // the sheet's, not owned
    CSkinButton m_aButtons[3];
};

// The controls of one page's template that both pages have: camera rows (with the model and
// preset lists when bNewer), sensor rows, output rows, alarm radios, external monitor, bars.
AFX_DLGTEMPLATE MakeHardwareSetupTemplate(UINT nIDTemplate, BOOL bNewer);
