/*
 * Moves the site information between setup records and the plain values that a page's controls
 * show. The constructor registers a record only when the site's version keeps it; Load fills the
 * records, the getters turn stored values into shown ones, and the Store, Set and Take methods
 * write back before Send passes everything on. Write-back compares with what was shown, so a
 * stored value the controls cannot express survives an untouched page. CSiteClockPoll separately
 * counts timer ticks until an answer arrives.
 */
#include "remotesetup/SiteInfoModel.h"

#include "devicesetup/SetupSite.h"
#include "win/CodePage.h"
#include "win/Time.h"

#include <cstring>
#include <ctime>

namespace
{
// The station's local time of the instant 0 of the C time scale: what the site reads as "when
// the setting was sent" from stations of every version.
SYSTEMTIME EpochAsLocalTime()
{
    // On a station at UTC+9 this gives 09:00 on 1 January 1970.
    return win::LocalSystemTimeOf(0);
}
} // namespace

// TextField indexes this table and the one in FieldBytes, so all three must keep the same order; a
// mismatch would pair one field's bytes with another's width.
const size_t CSiteInfoModel::FIELD_WIDTHS[TEXT_FIELDS] = {
    sizeof tagSITEDESC::szSiteCode,    sizeof tagSITEDESC::szSiteName,
    sizeof tagSITEDESC::szLocation,    sizeof tagSITEDESC::szModel,
    sizeof tagSITEDESC::szDistributor, sizeof tagSITEDESC::szSaleDate,
    sizeof tagSITEDESC::szNotation,    sizeof tagSITEDESC::szServiceNote};

namespace
{
// The index is not checked here; both callers test the range first.
char* FieldBytes(tagSITEDESC& desc, CSiteInfoModel::TextField field)
{
    char* const fields[CSiteInfoModel::TEXT_FIELDS] = {
        desc.szSiteCode,    desc.szSiteName, desc.szLocation, desc.szModel,
        desc.szDistributor, desc.szSaleDate, desc.szNotation, desc.szServiceNote};
    return fields[field];
}
// Follows the order of DisplayFlag and returns a reference, so TakeFlag changes the record itself.
// Callers check the range and that the description loaded.
BYTE& FlagByte(tagSITEDESC& desc, CSiteInfoModel::DisplayFlag flag)
{
    BYTE* const flags[CSiteInfoModel::DISPLAY_FLAGS] = {
        &desc.byShowCameraBar, &desc.byShowSensorBar, &desc.byShowControlBar,
        &desc.byShowMotionBox, &desc.byStillToDiskA,  &desc.byIntelliSearchTip,
        &desc.byShowDuration};
    return *flags[flag];
}
} // namespace

// m_desc is bound through m_model, so m_model has to stay declared before it in the class.
CSiteInfoModel::CSiteInfoModel(CSetupSite* pSite)
    : m_model(pSite), m_desc(m_model.AddRecord(ST_cfgSiteDesc))
{
    // Without a site the optional record pointers stay null and the Has and Is queries about them
    // answer FALSE.
    if (!pSite)
        return;
    if (pSite->IsSiteVersionAtLeast(CLOCK_SCHEDULE_VERSION))
    {
        m_pTimeSync = &m_model.AddRecord(ST_cfgTimeSync);
        m_pTimeSync->SetAlwaysSent(TRUE); // the site sets its clock by it on every Send
    }
    if (pSite->IsSiteVersionAtLeast(LIVE_VIEW_OPTION_VERSION))
        m_pEtc = &m_model.AddRecord(ST_cfgSetupEtc);
    m_bLogView = pSite->IsSiteVersionAtLeast(LOG_VIEW_VERSION);
}

BOOL CSiteInfoModel::Load()
{
    return m_model.LoadAll();
}

CSetupPageModel::tagSENDRESULT CSiteInfoModel::Send()
{
    if (m_desc.IsLoaded())
        Description().bySent = 1;
    if (IsClockScheduleLoaded())
        ClockSchedule().stSent = EpochAsLocalTime();
    return m_model.Send(AUDIT_MESSAGE);
}

CString CSiteInfoModel::GetDescriptionText(TextField field)
{
    if (field < 0 || field >= TEXT_FIELDS)
        return CString();
    // The search stops one byte before the field's end, so a field with no terminator still yields
    // a bounded text: with a width of 16, at most 15 bytes.
    const char* text = FieldBytes(Description(), field);
    return CString(text, int(strnlen(text, FIELD_WIDTHS[field] - 1)));
}

void CSiteInfoModel::SetDescriptionText(TextField field, const CString& strText)
{
    // Leaves before the clearing below, which would wipe the bytes behind the terminator of an
    // unchanged text.
    if (field < 0 || field >= TEXT_FIELDS || strText == GetDescriptionText(field))
        return;
    char* target = FieldBytes(Description(), field);
    const size_t width = FIELD_WIDTHS[field];
    std::memset(target, 0, width);
    std::memcpy(target, strText.GetString(), win::FitAnsi(strText.str(), width - 1));
}

// A stored 2 shows as 2, while a stored 7 shows as 0, daily.
int CSiteInfoModel::ShownPeriod(int32_t nStoredPeriod)
{
    return nStoredPeriod == PERIOD_WEEKLY || nStoredPeriod == PERIOD_MONTHLY ? int(nStoredPeriod)
                                                                             : PERIOD_DAILY;
}

SYSTEMTIME CSiteInfoModel::SiteClockOf(const SYSTEMTIME& stDate, const SYSTEMTIME& stTime)
{
    // The copy brings the date and its day of the week; only the four time-of-day members are
    // replaced.
    SYSTEMTIME st = stDate;
    st.wHour = stTime.wHour;
    st.wMinute = stTime.wMinute;
    st.wSecond = stTime.wSecond;
    st.wMilliseconds = stTime.wMilliseconds;
    return st;
}

BOOL CSiteInfoModel::IsFlagShown(DisplayFlag flag)
{
    return flag >= 0 && flag < DISPLAY_FLAGS && IsDescriptionLoaded() &&
           FlagByte(Description(), flag) != 0;
}

void CSiteInfoModel::TakeFlag(DisplayFlag flag, BOOL bShown)
{
    if (flag >= 0 && flag < DISPLAY_FLAGS && IsDescriptionLoaded())
        TakeShownFlag(FlagByte(Description(), flag), bShown);
}

CSiteInfoModel::tagSCHEDULEINPUT CSiteInfoModel::GetShownSchedule()
{
    // Returned with its defaults when nothing loaded: daily, every 1, day 1, no box checked.
    tagSCHEDULEINPUT shown;
    if (!IsClockScheduleLoaded())
        return shown;
    const tagTIMESYNC& sync = ClockSchedule();
    shown.bAtReboot = sync.nAtReboot != 0;
    shown.bScheduled = sync.nScheduled != 0;
    shown.nPeriod = ShownPeriod(sync.nPeriod);
    shown.nEvery = sync.dwEvery;
    shown.nDay = sync.dwDay;
    for (int day = 0; day < DAYS; ++day)
        shown.abWeekday[day] = sync.nWeekday[day] != 0;
    return shown;
}

// Flags and the period are compared with what they showed, but the two counts are copied straight
// over. With a stored period of 7, shown as 0, an input of 0 leaves the 7 in place and an input of
// 1 stores 1.
void CSiteInfoModel::StoreClockSchedule(const tagSCHEDULEINPUT& input)
{
    if (!IsClockScheduleLoaded())
        return;
    tagTIMESYNC& sync = ClockSchedule();
    TakeShownFlag(sync.nAtReboot, input.bAtReboot);
    TakeShownFlag(sync.nScheduled, input.bScheduled);
    sync.dwEvery = input.nEvery;
    sync.dwDay = input.nDay;
    for (int day = 0; day < DAYS; ++day)
        TakeShownFlag(sync.nWeekday[day], input.abWeekday[day]);
    // A period the choices cannot show goes back as it came unless another one is chosen.
    if (input.nPeriod != ShownPeriod(sync.nPeriod))
        sync.nPeriod = input.nPeriod;
}

BOOL CSiteInfoModel::IsScheduleOpen(BOOL bScheduledChecked) const
{
    return IsClockScheduleLoaded() && bScheduledChecked;
}

BOOL CSiteInfoModel::IsNoLiveViewShown()
{
    return IsLiveViewOptionLoaded() && DisplayOptions().byNoLiveView != 0;
}

void CSiteInfoModel::TakeNoLiveView(BOOL bShown)
{
    if (IsLiveViewOptionLoaded())
        TakeShownFlag(DisplayOptions().byNoLiveView, bShown);
}

CSiteClockPoll::Action CSiteClockPoll::OnTick(BOOL bArrived)
{
    if (bArrived)
    {
        m_nTicks = 0;
        return ARRIVED;
    }
    // Counted before the comparison: ticks 1 to 21 wait and tick 22 asks again, which is 22 × 500
    // ms = 11 s after the start.
    if (++m_nTicks < REPEAT_TICKS)
        return WAIT;
    m_nTicks = 0; // the next repeat is as far off as the first
    return REPEAT;
}

void CSiteInfoModel::TakeScheduleTime(const SYSTEMTIME& stShown, const SYSTEMTIME& stPicked)
{
    // SYSTEMTIME is eight 16-bit members without padding, so comparing bytes compares values; a
    // difference in the date members or milliseconds counts as a move too. The record pointer is
    // used unchecked, so the site must have the clock schedule.
    if (std::memcmp(&stShown, &stPicked, sizeof stPicked) != 0)
        ClockSchedule().stTime = stPicked;
}
