// CSiteInfoModel: what the site information page loads and sends, apart from its controls: the
// site description (type 4), the automatic clock setting (type 44) and the display options
// (type 35), each only on the sites that keep it. CSiteClockPoll: when the page asks the site's
// clock again while no answer came. User-interface thread.
#pragma once

#include "devicesetup/SetupPageModel.h"
#include "setup/SetupRecords.h"

class CSiteInfoModel
{
public:
    // Sites from these versions keep the display options and the automatic clock setting, and
    // have their own event log to show.
    static constexpr char LIVE_VIEW_OPTION_VERSION[] = "4.120 Patch2 Alpha4";
    static constexpr char CLOCK_SCHEDULE_VERSION[] = "4.130 Patch4 Alpha1";
    static constexpr char LOG_VIEW_VERSION[] = "4.130 Alpha13";
    static constexpr char AUDIT_MESSAGE[] = "System Info setup change";

    // The description's texts, in the order of FIELD_WIDTHS.
    enum TextField
    {
        FIELD_SITE_CODE,
        FIELD_SITE_NAME,
        FIELD_LOCATION,
        FIELD_MODEL,
        FIELD_DISTRIBUTOR,
        FIELD_SALE_DATE,
        FIELD_NOTATION,
        FIELD_SERVICE_NOTE,
        TEXT_FIELDS,
    };
    // Bytes of each text field, its terminator's included.
    static const size_t FIELD_WIDTHS[TEXT_FIELDS];
    // The description's display flags, each a byte a check box shows.
    enum DisplayFlag
    {
        FLAG_CAMERA_BAR,
        FLAG_SENSOR_BAR,
        FLAG_CONTROL_BAR,
        FLAG_MOTION_BOX,
        FLAG_JPEG_COPY,
        FLAG_SEARCH_TIP,
        FLAG_DURATION,
        DISPLAY_FLAGS,
    };
    static constexpr int DAYS = 7;
    // What the automatic clock setting's controls show and give back.
    struct tagSCHEDULEINPUT
    {
        BOOL bAtReboot = FALSE;
        BOOL bScheduled = FALSE;
        int nPeriod = 0;
        // A setting that did not load shows every first day.
        UINT nEvery = 1;
        UINT nDay = 1;
        BOOL abWeekday[DAYS] = {};
    };
    // The clock setting's periods.
    static constexpr int PERIOD_DAILY = 0;
    static constexpr int PERIOD_WEEKLY = 1;
    static constexpr int PERIOD_MONTHLY = 2;

    explicit CSiteInfoModel(CSetupSite* pSite);
    CSiteInfoModel(const CSiteInfoModel&) = delete;
    CSiteInfoModel& operator=(const CSiteInfoModel&) = delete;

    // Loads what the site keeps; TRUE when every record came.
    BOOL Load();
    BOOL HasLiveViewOption() const { return m_pEtc != nullptr; }
    BOOL HasClockSchedule() const { return m_pTimeSync != nullptr; }
    BOOL HasLogView() const { return m_bLogView; }

    BOOL IsDescriptionLoaded() const { return m_desc.IsLoaded(); }
    BOOL IsClockScheduleLoaded() const { return m_pTimeSync && m_pTimeSync->IsLoaded(); }
    BOOL IsLiveViewOptionLoaded() const { return m_pEtc && m_pEtc->IsLoaded(); }
    tagSITEDESC& Description() { return m_desc.As<tagSITEDESC>(); }
    // Only while HasClockSchedule() / HasLiveViewOption().
    tagTIMESYNC& ClockSchedule() { return m_pTimeSync->As<tagTIMESYNC>(); }
    // The schedule's time as the time picker gives it back: taken only when the operator moved
    // it from what it showed, so a stored time the picker cannot show (it then shows the
    // station's clock) or shows less exactly goes back as it came.
    void TakeScheduleTime(const SYSTEMTIME& stShown, const SYSTEMTIME& stPicked);
    tagSETUPETC& DisplayOptions() { return m_pEtc->As<tagSETUPETC>(); }

    // The text a field shows: its bytes up to its zero, the terminator's byte never.
    CString GetDescriptionText(TextField field);
    // The field takes the operator's text, cut to its width less one without splitting a
    // character, zero-filled behind it; a text left as shown keeps the field's bytes, the ones
    // after its zero too.
    void SetDescriptionText(TextField field, const CString& strText);
    // The site's clock as set by hand: the date picker's date at the time picker's time of day.
    static SYSTEMTIME SiteClockOf(const SYSTEMTIME& stDate, const SYSTEMTIME& stTime);
    // The period a stored one shows: weekly and monthly as they are, anything else daily.
    static int ShownPeriod(int32_t nStoredPeriod);
    // Whether a display flag's box shows checked (unchecked while the description did not load),
    // and what the box gives back: a box left as shown keeps its byte.
    BOOL IsFlagShown(DisplayFlag flag);
    void TakeFlag(DisplayFlag flag, BOOL bShown);
    // What the clock setting's controls show: its values, or every first day, daily, when it did
    // not load; and what they give back (its time apart: TakeScheduleTime).
    tagSCHEDULEINPUT GetShownSchedule();
    void StoreClockSchedule(const tagSCHEDULEINPUT& input);
    // The schedule's controls are open while the setting loaded and its schedule is checked.
    BOOL IsScheduleOpen(BOOL bScheduledChecked) const;
    // The local live view option's check, and what it gives back (a check left as shown keeps
    // its byte).
    BOOL IsNoLiveViewShown();
    void TakeNoLiveView(BOOL bShown);

    // Sends what loaded: the description when it changed (its "sent" byte set first), the clock
    // setting on every Send with its send time, the display options when they changed.
    CSetupPageModel::tagSENDRESULT Send();

private:
    CSetupPageModel m_model;
    CSetupRecord& m_desc;
    CSetupRecord* m_pTimeSync = nullptr;
    CSetupRecord* m_pEtc = nullptr;
    BOOL m_bLogView = FALSE;
};

// The wait for the site's clock: the page ticks every TICK_MS; without an answer the request goes
// out again every REPEAT_TICKS ticks.
class CSiteClockPoll
{
public:
    static constexpr UINT TICK_MS = 500;
    // A clock request unanswered for 11 s is asked again.
    static constexpr int REPEAT_TICKS = 22;

    enum Action
    {
        WAIT,    // nothing yet
        ARRIVED, // the answer came: show it and stop ticking
        REPEAT,  // ask again
    };
    // A request went out.
    void Start() { m_nTicks = 0; }
    Action OnTick(BOOL bArrived);

private:
    int m_nTicks = 0;
};
