// CRemoteScheduleSetup: the remote setup page of the weekly recording schedule and holidays
// (template 134): a schedule grid of three kinds of day against 24 hours per camera, edited by the
// mouse and the recording mode boxes, sent as the site's "schedule.dat" and "holiday.dat".
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "ctrl/QGridSchedule.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/SetupPageSkin.h"
#include "remotesetup/ScheduleSetupModel.h"

#include <memory>
#include <utility>
#include <vector>

class CRemoteScheduleSetup : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 134,
        IDC_SETUP = 1193,
        IDC_HELP_BUTTON = 1005,
        IDC_GRID_PLACE = 1031,
        IDC_HOLIDAY = 1038,
        IDC_COPY_TO = 1039,
        IDC_RESTORE_FROM = 1040,
        IDC_CONTINUOUS = 1059,
        IDC_MOTION = 1001,
        IDC_SENSOR = 1002,
        IDC_PRE_ALARM = 1003,
        IDC_DISPLAY_MODE = 1061,
        IDC_CAMERA_GROUP = 1685,
        IDC_MODE_GROUP = 1690,
        IDC_SEPARATOR = 1602,
        IDC_CAMERA_FIRST = 4001, // to 4032
        ID_COPY_ALL = 21024,
        ID_COPY_FIRST = 21025, // + camera, 0..31
        ID_RESTORE_FIRST = 21124,
        ID_MODE_SIMPLE = 21225,
        ID_MODE_ADVANCED = 21226,
    };
    static constexpr int MAX_SELECTION = CScheduleSetupModel::MAX_SELECTION;
    static_assert(MAX_SELECTION == CQGridSchedule::kRows * CQGridSchedule::kHours);

    explicit CRemoteScheduleSetup(UINT nIDTemplate = IDD);

    // Null until the page opened against a site whose files came.
    CQGridSchedule* GetGrid() { return m_pGrid && m_pGrid->m_hWnd ? m_pGrid.get() : nullptr; }
    CScheduleSetupModel* GetModel() { return m_pModel.get(); }
    int GetCurrentCamera() const { return m_pModel ? m_pModel->GetCamera() : 0; }
    std::vector<std::pair<int, int>> GetSelection() const
    {
        return m_pModel ? m_pModel->GetSelection() : std::vector<std::pair<int, int>>();
    }
    // Send as the Setup button does; TRUE when everything that changed reached the site.
    BOOL Send();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnGridNotify(WPARAM wParam, LPARAM lParam);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    void CreateGrid();
    BOOL IsReady() const { return m_pGrid && m_pGrid->m_hWnd && m_pModel && m_pModel->IsLoaded(); }
    void EnableEditing(BOOL bEnable);
    void UpdateSelection();
    void ShowBoxes(const CScheduleSetupModel::tagBOXSTATES& states);
    void OnFlagBox(UINT nID);
    void ShowCell(int nRow, int nHour);
    void Refresh();
    void SelectCamera(int nCamera);
    void ShowDisplayMode(int nMode);
    void OnDisplayModeMenu();
    void OnCopyToMenu();
    void OnRestoreFromMenu();
    void OnHoliday();
    void ShowCameraToggles();
    // The camera toggles in the skin's looks, in two columns down the camera group.
    void SkinCameraToggles();
    void EnableSheet(BOOL bEnable);
    CPoint MenuPoint(UINT nButton);

    std::unique_ptr<CScheduleSetupModel> m_pModel;
    std::unique_ptr<CQGridSchedule> m_pGrid;
    // Send (or Setup), Close and Help in the skin's looks.
    CSkinButton m_aPageButtons[CSkinLayout::PAGE_BUTTONS];
    CSkinButton m_aCameraToggles[CSkinLayout::CAMERAS];
};
