// CDivideSetupModel: what the screen division page loads and sends, apart from its controls: the
// site monitor's screen division record (type 8) with the rules of its large panes, and the VIP
// mode of the display options record (type 35), which the page only reads. User-interface
// thread.
#pragma once

#include "devicesetup/SetupPageModel.h"
#include "setup/SetupRecords.h"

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

    explicit CDivideSetupModel(CSetupSite* pSite);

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
    CSetupSite* const m_pSite;
    CSetupPageModel m_model;
    CSetupRecord& m_division;
    BOOL m_bVipMode = FALSE;
    const BOOL m_bVipMarks;
};
