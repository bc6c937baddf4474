// CScheduleSetupModel: what the record schedule page loads and sends, apart from its controls: the
// site's "schedule.dat" and "holiday.dat", fetched into the site's remote folder and edited through
// a CSRecordSchedule. Each file goes back only when its bytes, in the form the site keeps, differ
// from what the site has (as fetched, or as last stored with success), followed by the command
// that makes the site take the files over. It also keeps what the page edits (the camera and the
// grid's selected cells) and decides what the page shows of them: the recording mode boxes, the
// cells' texts, the display mode, the cameras its menus offer and the camera toggles.
// User-interface thread.
#pragma once

#include "afx/String.h"
#include "setup/RecordSchedule.h"
#include "win/WinTypes.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CSetupSite;

class CScheduleSetupModel
{
public:
    static constexpr char SCHEDULE_FILE[] = "schedule.dat";
    static constexpr char HOLIDAY_FILE[] = "holiday.dat";
    // Sites from this version keep and receive the schedule of 32 cameras; older ones the
    // 16-channel form.
    static constexpr char WHOLE_SCHEDULE_VERSION[] = "4.130 Alpha13";
    static constexpr int SIZE_CLASS = 4096;
    static constexpr char AUDIT_MESSAGE[] = "Schedule setup change";
    // A site whose model is not known shows this many camera toggles.
    static constexpr int UNKNOWN_MODEL_TOGGLES = SCHEDULE_CAMERAS_16;
    // Every cell of the grid: three kinds of day by 24 hours.
    static constexpr int MAX_SELECTION = SCHEDULE_DAY_KINDS * SCHEDULE_HOURS;

    // The recording mode boxes and the record flag each stands for.
    enum
    {
        BOX_CONTINUOUS,
        BOX_MOTION,
        BOX_SENSOR,
        BOX_PRE_ALARM,
        FLAG_BOXES
    };
    static constexpr DWORD BOX_FLAGS[FLAG_BOXES] = {SCHEDULE_CONTINUOUS, SCHEDULE_MOTION,
                                                    SCHEDULE_SENSOR, SCHEDULE_PRE_ALARM};
    // A box's check state, as the three-state buttons take it.
    enum
    {
        BOX_UNCHECKED = 0,
        BOX_CHECKED = 1,
        BOX_INDETERMINATE = 2
    };
    using tagBOXSTATES = std::array<int, FLAG_BOXES>;
    // What a click on a box leaves: the boxes' states, and whether they are to be worked out
    // again from the selection.
    struct tagBOXCLICK
    {
        tagBOXSTATES states{};
        BOOL bReselect = FALSE;
    };
    // Display modes of a camera's grid.
    static constexpr int MODE_SIMPLE = 0;
    static constexpr int MODE_ADVANCED = 1;
    using tagCELL = std::pair<int, int>; // (row, hour)

    // What a Send did.
    struct tagSENDRESULT
    {
        BOOL bScheduleSent = FALSE;
        BOOL bHolidaySent = FALSE;
        BOOL bApplied = FALSE; // the site was told to take the files over
        BOOL bFailed = FALSE;  // a file or the command did not reach the site
    };

    explicit CScheduleSetupModel(CSetupSite* pSite);
    CScheduleSetupModel(const CScheduleSetupModel&) = delete;
    CScheduleSetupModel& operator=(const CScheduleSetupModel&) = delete;

    // Fetches both files and reads them; FALSE when either did not come or cannot be read, and
    // then nothing is loaded and nothing is ever sent. A file that cannot be read is deleted.
    BOOL Load();
    BOOL IsLoaded() const { return m_bLoaded; }
    // The number of cameras of the form the site keeps.
    int GetSiteCameras() const;

    // The camera toggles the page shows for a site model, by whether the console shows 32
    // cameras.
    static int ToggleCountOfModel(int nSiteModel, BOOL bConsole32Cameras);
    // The same for the site; UNKNOWN_MODEL_TOGGLES when the station keeps nothing of it.
    static int ToggleCountOfSite(const CSetupSite* pSite, BOOL bConsole32Cameras);

    // The camera edited (0-based), 0 at first. Choosing another: FALSE when it is the current
    // one or no camera.
    int GetCamera() const { return m_nCamera; }
    BOOL SelectCamera(int nCamera);
    // The grid's selected cells in the grid's order; no more than MAX_SELECTION are kept.
    void SetSelection(std::vector<tagCELL> cells);
    const std::vector<tagCELL>& GetSelection() const { return m_selection; }
    // The boxes as the selected cells of the camera give them: checked when a cell has the
    // flag, indeterminate when the cells differ; all unchecked, and not to be used, without a
    // selection.
    tagBOXSTATES GetBoxStates() const;
    BOOL CanEditFlags() const { return !m_selection.empty(); }
    // A click on a box as shown: it checks an unchecked box and unchecks a checked or
    // indeterminate one, and every selected cell takes the change by the flags' rules.
    tagBOXCLICK ClickBox(int nBox, const tagBOXSTATES& shown);
    // What a box's change clears from and sets in a cell that had dwBefore: continuous excludes
    // the others, pre-alarm needs motion or sensor.
    static void FlagMasks(int nBox, BOOL bChecked, DWORD dwBefore, DWORD* pdwClear, DWORD* pdwSet);

    // A cell's text for its flags, and that of a cell of the camera.
    static CString CellText(DWORD dwFlags);
    CString GetCellText(int nRow, int nHour) const;
    int GetSplitMinute(int nRow, int nHour) const;
    // A split minute the grid reports for a cell of the camera; a negative one is no minute.
    BOOL SetSplitMinute(int nRow, int nHour, long nMinute);

    // The camera's display mode, the key of its text, and whether the grid is expanded in it.
    int GetDisplayMode() const;
    void SetDisplayMode(int nMode);
    static const char* DisplayModeKey(int nMode);
    static BOOL IsExpanded(int nMode) { return nMode == MODE_ADVANCED; }

    // "Camera n" as the grid's title and the menus show it (nCamera 0-based).
    static CString CameraText(int nCamera);
    CString GetTitle() const { return CameraText(m_nCamera); }
    // The cameras Copy To offers: the others whose toggle shows (bit n of dwShown); its first
    // item copies into every other camera, shown or not.
    std::vector<int> CopyToChoices(DWORD dwShown) const;
    void CopyToAll();
    BOOL CopyTo(int nCamera);
    // Restore From offers every other camera.
    std::vector<int> RestoreFromChoices() const;
    BOOL RestoreFrom(int nCamera);

    CSRecordSchedule& Schedule() { return *m_pSchedule; }
    // What Send would send now.
    BOOL IsScheduleChanged() const;
    BOOL IsHolidayChanged() const;

    // Sends what changed, schedule first; a failure ends the Send there and the failed file is
    // sent again by the next. The audit record follows when something was stored. Nothing
    // happens before a Load succeeded.
    tagSENDRESULT Send();

private:
    std::string LocalPath(const char* pszName) const;
    BOOL SendSchedule(const std::vector<BYTE>& bytes);
    BOOL SendHoliday(const std::vector<BYTE>& bytes);
    // Read the downloaded files into the model and their references; FALSE when refused.
    BOOL LoadSchedule();
    BOOL LoadHolidays();
    static void Refuse(const std::string& strPath, const char* pszName,
                       const std::string& strReason);

    CSetupSite* const m_pSite;
    std::unique_ptr<CSRecordSchedule> m_pSchedule;
    BOOL m_bLoaded = FALSE;
    // What the site holds, in its form.
    std::vector<BYTE> m_scheduleReference;
    std::vector<BYTE> m_holidayReference;
    BOOL m_bApplyPending = FALSE;
    int m_nCamera = 0;
    std::vector<tagCELL> m_selection;
};
