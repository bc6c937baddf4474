#include "remotesetup/SiteInfoModel.h"

#include "devicesetup/SetupSite.h"
#include "win/Time.h"

#include <ctime>

namespace
{
// The station's local time of the instant 0 of the C time scale: what the site reads as "when
// the setting was sent" from stations of every version.
SYSTEMTIME EpochAsLocalTime()
{
    return win::LocalSystemTimeOf(0);
}
} // namespace

CSiteInfoModel::CSiteInfoModel(CSetupSite* pSite)
    : m_model(pSite), m_desc(m_model.AddRecord(ST_cfgSiteDesc))
{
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

CSiteClockPoll::Action CSiteClockPoll::OnTick(BOOL bArrived)
{
    if (bArrived)
    {
        m_nTicks = 0;
        return ARRIVED;
    }
    if (++m_nTicks < REPEAT_TICKS)
        return WAIT;
    m_nTicks = 0; // the next repeat is as far off as the first
    return REPEAT;
}
