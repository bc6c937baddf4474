// CRemoteRecordingSetup: the remote setup page of frame rates, resolutions and qualities per camera
// (template 1024). It shows 16 cameras at a time (a scroll bar switches halves on 32-camera
// sites); the record frame rates are those the capture boards' coordinators grant.
// User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/SetupPageSkin.h"
#include "remotesetup/RecordingSetupModel.h"

#include <memory>

class CRemoteRecordingSetup : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 1024,
        ROWS = 16,
        IDC_SEND = 1013,
        IDC_HELP_BUTTON = 1005,
        IDC_DEFAULT_FRAMES = 1398,
        IDC_RECORD_FIRST = 1897,      // record frame sliders of the rows
        IDC_EMERGENCY_FIRST = 1913,   // emergency frame sliders
        IDC_RECORD_TEXT_FIRST = 1936, // their value texts
        IDC_EMERGENCY_TEXT_FIRST = 1952,
        IDC_CAMERA_LABEL_FIRST = 1981,
        IDC_RESOLUTION_FIRST = 1717,
        IDC_RECORD_QUALITY_FIRST = 1774,
        IDC_TRANSFER_QUALITY_FIRST = 1790,
        IDC_ALL_RECORD = 1929,
        IDC_ALL_EMERGENCY = 1930,
        IDC_ALL_RECORD_TEXT = 1968,
        IDC_ALL_EMERGENCY_TEXT = 1969,
        IDC_ALL_RESOLUTION = 1733,
        IDC_ALL_RECORD_QUALITY = 1806,
        IDC_ALL_TRANSFER_QUALITY = 1807,
        IDC_SCROLL = 3035,
        IDC_TABLE_FRAME = 3118, // the camera table, its headings included
        IDC_ROWS_FRAME = 3119,  // the camera rows
        // The lines above cameras 5, 9 and 13 (of the shown half), between the cameras of each
        // four.
        IDC_GROUP_LINE_FIRST = 131,
        GROUP_LINES = 3,
    };
    explicit CRemoteRecordingSetup(UINT nIDTemplate = IDD);

    CRecordingSetupModel* GetModel() { return m_pModel.get(); }
    int GetFirstShownCamera() const { return m_nFirst; }
    // Send as the button does; TRUE when every store went.
    BOOL Send();

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnSelChangeResolution(UINT nID);
    void OnSelChangeRecordQuality(UINT nID);
    void OnSelChangeTransferQuality(UINT nID);
    void OnSelChangeAllResolution();
    void OnSelChangeAllRecordQuality() { OnSelChangeAllQuality(IDC_ALL_RECORD_QUALITY); }
    void OnSelChangeAllTransferQuality() { OnSelChangeAllQuality(IDC_ALL_TRANSFER_QUALITY); }
    void OnSendData() { Send(); }
    void OnDefaultFrames();
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    using Kind = CRecordingSetupModel::Kind;
    void LoadTexts();
    void LoadRecords();
    void DisableWhatDidNotLoad();
    void CheckBoard();
    void DisableForBoardError();
    void SetUpFrameControls();
    void ShowGroupFrames();
    void FillLists();
    void FillResolutionList(UINT nID);
    void FillQualityList(UINT nID);
    void RefreshRows();
    void ShowRowLists(int nRow);
    void ShowSwitchedHalf();
    // The record sliders show the coordinators' grants.
    void RefreshRecordFrames();
    void UpdateFrameAverage(BOOL bEmergency);
    BOOL GetCommonSelection(Kind kind, int* pnValue);
    void ShowCommonSelection(UINT nID, Kind kind);
    void ReadRows();
    void OnSliderMoved(UINT nID);
    // The frame-rate warning for choosing the code; FALSE when the operator declined.
    BOOL AcceptResolution(int nCode);
    // An older site's choice in every shown row's list (none in an absent camera's).
    void ShowSharedSelection(UINT nFirstID, int nIndex);
    void AfterResolutionChange(BOOL bBalance);
    void OnSelChangeAllQuality(UINT nID);
    int ShownRows() const;
    int CameraOfRow(int nRow) const { return m_nFirst + nRow; }
    BOOL IsPresent(int nCamera) const;
    void SetSlider(UINT nID, int nValue);
    int GetSlider(UINT nID);
    void SetNumber(UINT nID, int nValue);
    void EnableSheet(BOOL bEnable);

    std::unique_ptr<CRecordingSetupModel> m_pModel;
    int m_nAllResolution = -1;
    int m_nScrollPos = 0;
    int m_nFirst = 0;
    int m_nCameras = 16;
    DWORD m_dwPresent = 0;
    BOOL m_bBoardError = FALSE;
    // Send (or Setup), Close and Help in the skin's looks.
    CSkinButton m_aPageButtons[CSkinLayout::PAGE_BUTTONS];
};
