// CDivideSetupModel: what the screen division page loads and sends, apart from its controls: the
// site monitor's screen division record (type 8) with the rules of its large panes, and the VIP
// mode of the display options record (type 35), which the page only reads. User-interface
// thread.
#pragma once

#include "devicesetup/SetupPageModel.h"
#include "setup/SetupRecords.h"

#include <string>

class CSetupSite;

class CDivideSetupModel
{
public:
    // Sites from this version mark the layouts that show the first cameras in order.
    static constexpr char VIP_VERSION[] = "4.130 Alpha13";
    static constexpr char AUDIT_MESSAGE[] = "Divide setup change";
    static constexpr int DIVISIONS = 8;
    static constexpr int MAX_CAMERAS = 32;
    // The site model that keeps eight cameras.
    static constexpr int MODEL_8 = 1008;

    // One division: its pane count, its camera mask's position in the record and how many
    // checked cameras fill it.
    struct tagDIVISION
    {
        int nPanes;
        int nMaskIndex;
        int nFull;
    };
    static const tagDIVISION DIVISION_TABLE[DIVISIONS];
    // The division of the pane count, null for any other.
    static const tagDIVISION* FindDivision(int nPanes);
    // What a site of nCameras cameras shows: divisions 4, 6 and 9 always, 10, 13 and 16 with
    // more than 8 cameras, 33 and 36 with 32; cameras 1-8 always, 9-16 with more than 8, 17-32
    // with 32.
    static BOOL IsDivisionShown(int nPanes, int nCameras);
    static BOOL IsCameraShown(int nCamera, int nCameras);
    // How many large panes the division has whose camera the operator picks (0, 1 or 2).
    static int LargePaneCount(int nPanes);
    // The cameras a division shows checked: those of the mask that are present, no more than
    // nLimit, lowest first.
    static uint32_t SelectCameras(uint32_t dwMask, uint32_t dwPresent, int nLimit);
    // nChecked cameras fill the division: no further camera may be added.
    static BOOL IsFull(int nPanes, int nChecked);

    // The division the page shows first, and whenever it is asked for one it does not know.
    static constexpr int FIRST_DIVISION = 4;
    // What the camera toggles show (camera n: bit n - 1).
    struct tagCAMERAS
    {
        uint32_t dwChecked = 0;
        uint32_t dwEnabled = 0;
    };
    // What Save as Default left: the toggles and how many large panes it chose (0, 1 or 2).
    struct tagDEFAULT
    {
        tagCAMERAS cameras;
        int nLargePanes = 0;
    };

    explicit CDivideSetupModel(CSetupSite* pSite);

    // The fitted cameras of a hardware record: those whose byte is not 0.
    static uint32_t PresentOf(const tagHWSETUP& hardware);
    // The site's cameras: how many the page shows (nCameras) and which are fitted.
    void SetSiteCameras(int nCameras, const tagHWSETUP& hardware);
    int GetCameraCount() const { return m_nCameras; }
    uint32_t GetPresentCameras() const { return m_dwPresent; }

    // The division the page shows; selecting 0 selects the first division.
    int GetDivision() const { return m_nDivision; }
    void SelectDivision(int nPanes);
    // Each activation, before the division shows: one the table does not have becomes the first.
    void ActivateDivision();
    // Each activation, once the division shows: the large panes are put right (with the record)
    // and the display options are read again.
    void RefreshOnActivation();

    // The toggles for a mask: its fitted cameras, no more than nLimit; once nLimit are checked
    // only they stay enabled.
    tagCAMERAS ShowCameraSelection(uint32_t dwMask, int nLimit) const;
    // The toggles enabled: the checked ones alone, or every fitted camera; none without the
    // record.
    uint32_t EnabledCameras(uint32_t dwChecked, BOOL bOnlyChecked) const;
    // The checked toggles become the current division's mask (with the record); the toggles
    // enabled then.
    uint32_t TakeCameraSelection(uint32_t dwChecked);
    // The first or second large-pane list is enabled for the division: the record came and the
    // division has that large pane.
    BOOL IsLargeEnabled(int nPanes, BOOL bSecond) const;
    // The camera chosen in a large-pane list (0: none) into the current division, with the
    // record.
    void TakeLarge(BOOL bSecond, int nCamera);
    // Save as Default for the division whose button is checked: its first fitted cameras checked,
    // taken into the current division, then the default large panes. Nothing without the record.
    tagDEFAULT TakeDefault(int nPanes);

    // The large-pane lists mark cameras 1 and 17 (first list), 2 and 18 (second) as VIP ones, in
    // VIP mode and for the divisions up to 16 panes.
    BOOL ShowsVipSuffix() const;
    static BOOL IsVipItem(int nCamera, BOOL bSecondList);
    // The text of list item nItem (from 0): its number, with the VIP suffix when bSuffix.
    static std::string LargeItemText(int nItem, BOOL bSuffix);

    // Loads the division record (on a site of model 1008 the masks keep cameras 1-8 and a large
    // pane of the 6 division above 8 becomes 1); TRUE when it came.
    BOOL Load(int nSiteModel);
    // The display options again (every activation); VIP mode off when they do not come.
    void LoadDisplayOptions();
    BOOL IsLoaded() const { return m_division.IsLoaded(); }
    BOOL IsVipMode() const { return m_bVipMode; }
    BOOL HasVipMarks() const { return m_bVipMarks; }
    tagSCREENDIVISION& Division() { return m_division.As<tagSCREENDIVISION>(); }

    // The camera mask of the division (0 for an unknown one).
    uint32_t GetMask(int nPanes);
    void SetMask(int nPanes, uint32_t dwMask);
    // The large-pane value of the division (first or second large pane), or null when it has
    // none.
    int32_t* LargePane(int nPanes, BOOL bSecond);

    // Large panes that are 0, beyond 32 or not among their division's cameras are put right.
    static void ValidateLargeScreens(tagSCREENDIVISION& division);
    static BOOL IsVipLayout(const tagSCREENDIVISION& division, int nPanes);
    static int LowestCamera(uint32_t dwMask, int nExcept = 0);
    // The division's VIP mark shows: VIP mode, the record loaded, the division shown on a site
    // of nCameras cameras and its layout the first cameras in order.
    BOOL ShowsVipMark(int nPanes, int nCameras);
    // Default: the first and second checked cameras (among 1 to nCameras) become the division's
    // large panes; how many it has (0, 1 or 2).
    int SetDefaultLargePanes(int nPanes, uint32_t dwChecked, int nCameras);

    // The large panes put right, the count of the other mask's bits, then the record when it
    // changed; the audit record follows a store.
    CSetupPageModel::tagSENDRESULT Send();

private:
    // The cameras a page shows before it knows the site's.
    static constexpr int DEFAULT_CAMERAS = 16;

    CSetupSite* const m_pSite;
    CSetupPageModel m_model;
    CSetupRecord& m_division;
    BOOL m_bVipMode = FALSE;
    const BOOL m_bVipMarks;
    int m_nCameras = DEFAULT_CAMERAS;
    uint32_t m_dwPresent = 0;
    int m_nDivision = FIRST_DIVISION;
};
