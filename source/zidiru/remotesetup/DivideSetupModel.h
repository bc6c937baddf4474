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
