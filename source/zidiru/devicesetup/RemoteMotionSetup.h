// CRemoteMotionSetup: the remote setup page of motion detection, its recording and control output
// (template 112): per camera the motion areas drawn over the camera's current picture, the
// sensitivity, the recording type with its time ranges, alarm and pre-alarm recording, the control
// output switched on motion and the picture adjustments; for the whole site the full screen on
// motion and sensor, its delay, the colour of the motion areas and the four-picture rotation time.
// User-interface thread.
#pragma once

#include "afx/CommCtrl.h"
#include "afx/RectTracker.h"
#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/MotionPicture.h"
#include "devicesetup/MotionSetupModel.h"
#include "devicesetup/RemoteSetupPage.h"
#include "live/SkinButton.h"

#include <array>
#include <memory>

class CRemoteMotionSetup : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 112,
        IDC_SENSITIVITY = 108,
        IDC_AREA_CLEAR = 110,
        IDC_HELP_BUTTON = 1005,
        IDC_NOW_SCREEN = 1012,
        IDC_SEND = 1013,
        IDC_MOTION_FREE = 1018,
        IDC_BRIGHTNESS = 1019, // value labels: brightness, hue, contrast, vertical, horizontal
        IDC_HUE = 1020,
        IDC_CONTRAST = 1021,
        IDC_VDELAY = 1022,
        IDC_HDELAY = 1023,
        IDC_DEFAULT = 1025,
        IDC_PREV_CAMERA = 1026,
        IDC_NEXT_CAMERA = 1027,
        IDC_CAMERA_LIST = 1004,
        IDC_CAMERA_FRAME = 1044,
        IDC_AREA_CLEAR_ALL = 1087,
        IDC_AREA_DRAW_ALL = 1088,
        IDC_AREA_DRAW = 1103,
        IDC_ALARM = 1143,
        IDC_SPEED = 1155,
        IDC_SPEED_LABEL = 1184,
        IDC_USE_MOTION = 1190,
        IDC_CONTINUOUS = 1191,
        IDC_RANGE_FIRST = 1192, // twelve lists: continuous, motion and alarm ranges
        IDC_BRIGHTNESS_DOWN = 1204,
        IDC_BRIGHTNESS_UP = 1205,
        IDC_HUE_DOWN = 1206,
        IDC_HUE_UP = 1207,
        IDC_CONTRAST_DOWN = 1208,
        IDC_CONTRAST_UP = 1209,
        IDC_VDELAY_DOWN = 1210,
        IDC_VDELAY_UP = 1211,
        IDC_HDELAY_UP = 1212,
        IDC_HDELAY_DOWN = 1213,
        IDC_FULL_ON_MOTION = 1262,
        IDC_DELAY = 1263,
        IDC_GREEN = 1264,
        IDC_RED = 1265,
        IDC_FULL_ON_SENSOR = 1266,
        IDC_PRE_ALARM = 1336,
        IDC_NO_FULL_SCREEN = 1344,
        IDC_CAMERA_FIRST = 1461, // toggles of cameras 1 to 32
        IDC_CONTROL = 1972,
        IDC_CONTROL_HOURS = 1973,
        IDC_CONTROL_MINUTES = 1974,
        IDC_CONTROL_SECONDS = 1975,
        IDC_CONTROL_OUTPUT = 1976,
        IDC_ROTATION = 2999,
        IDC_SENSITIVITY_LABEL = 109,
    };
    static constexpr int CAMERAS = CMotionSetupModel::CAMERAS;
    static constexpr int AREAS = CMotionSetupModel::AREAS;
    // The time ranges of a camera: continuous, motion, alarm.
    static constexpr int RANGES = CMotionSetupModel::RANGES;
    // The timer of the picture retry, and its period.
    static constexpr UINT_PTR RETRY_TIMER = 800002;
    static constexpr UINT RETRY_MS = 1000;
    // Client position of the current picture's top-left corner.
    static constexpr int PICTURE_X = 20;
    static constexpr int PICTURE_Y = 20;

    explicit CRemoteMotionSetup(UINT nIDTemplate = IDD);
    ~CRemoteMotionSetup() override;

    CMotionSetupModel* GetModel() { return m_pModel.get(); }
    int GetCurrentCamera() const { return m_nCamera; }
    int GetCameraCount() const { return m_nCameraCount; }
    const CMotionPicture& GetPicture() const { return m_picture; }
    // The area trackers as shown (page client coordinates; an empty slot has a right edge of 0).
    CRect GetTrackerRect(int nSlot) const;
    // Send as the button does; TRUE when every store went.
    BOOL Send();
    // The page's own operations, for the owner and tests.
    void SelectCamera(int nCamera);
    BOOL LoadNowScreen();
    // The shown picture's size of the current camera.
    CSize GetShownSize() const;

    // The handlers no control of the template reaches (its hidden or absent controls).
    void OnTimer(UINT_PTR nIDEvent);
    void OnMotionFree();
    void OnPrevCamera();
    void OnNextCamera();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnSetActive() override { return CRestorePropertyPage::OnSetActive(); }
    BOOL OnKillActive() override { return CRestorePropertyPage::OnKillActive(); }
    void OnDestroy();
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnNowScreen();
    void OnBtnSendDataFile() { Send(); }
    void OnUseMotion();
    void OnContinuous();
    void OnAreaClear();
    void OnAreaDraw();
    void OnAreaClearAll();
    void OnAreaDrawAll();
    void OnEndHourChanged(UINT nID);
    void OnAdjustmentStep(UINT nID);
    void OnDelayStep(UINT nID);
    void OnDefaultAdjustments();
    void OnNoFullScreen();
    void OnCameraButton(UINT nID);
    void OnCameraChanged();
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    void SetRestoreControls();
    void SetControlTexts();
    void HideTemplateHidden();
    void FillLists();
    void ApplySkin();
    void InitControls();
    void ShowCameraSettings();
    // The full-screen texts and their delay as the site holds them.
    void ShowFullScreen(const CMotionSetupModel::tagSITEVIEW& site);
    void SaveCameraSettings();
    // The values of the whole site: full screen texts, delay, colour.
    void SaveSiteSettings();
    int GetCheckedCamera() const;
    void CheckCamera(int nCamera, BOOL bCheck);
    void EnableControls(BOOL bEnable);
    void EnableModeControls(BOOL bMotion);
    // The minute lists beside an end hour of 24 that the operator chose stay off.
    void KeepEndOfDayMinutesOff();
    void ShowPictureAdjustments();
    void ShowAdjustmentValue(UINT nLabel, int8_t value);
    // One step of an adjustment byte of the current camera, shown in its label; FALSE when the
    // value stays (an end mark, or the last step before one).
    BOOL DecrementAdjustment(int8_t& value, UINT nLabel);
    BOOL IncrementAdjustment(int8_t& value, UINT nLabel);
    // The current camera's byte of an adjustment row (by its value label); null for another id.
    int8_t* GetAdjustmentValue(UINT nLabel);
    void CreateAreaTrackers();
    void ClearAreaTracker(int nSlot);
    void ShowCameraAreas(int nCamera);
    void DrawAreaTrackers(CDC* pDC);
    void StoreArea(int nCamera, int nSlot);
    // Keeps the area the operator moved or drew in the slot inside the shown picture, in whole
    // steps; the other areas stay as stored. FALSE when it lay off the picture and was removed.
    BOOL ClampAreas(int nSlot);
    void RemoveAreaTracker(int nSlot);
    void RepaintPicture(CSize size);
    BOOL IsInPicture(CPoint point) const;
    void EnableSheet(BOOL bEnable);

    std::unique_ptr<CMotionSetupModel> m_pModel;
    CMotionPicture m_picture;
    int m_nPictureCamera = 0; // whose picture m_picture holds; 0 none
    std::array<std::unique_ptr<CRectTracker>, AREAS> m_trackers;
    CPoint m_ptOrigin{PICTURE_X, PICTURE_Y};
    CPoint m_ptAnchor;
    BOOL m_bDrawing = FALSE;
    BOOL m_bOverTracker = FALSE;
    BOOL m_bSending = FALSE;
    BOOL m_bRetryShown = FALSE;
    BOOL m_bRetryPopup = FALSE;
    int m_nCamera = 1;
    int m_nContinuous = 0;
    int m_nCameraCount = 16;
    int m_nSiteModel = 0; // from the site's login; 0 unknown
    int m_nControlCheck = 0;
    CSliderCtrl m_speed;
    CSliderCtrl m_sensitivity;
    std::array<CSkinButton, CAMERAS> m_cameraButtons;
    BOOL m_bSkinnedCameras = FALSE;
    CSkinButton m_help, m_close, m_send;
};
