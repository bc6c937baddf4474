// What a site hands the record schedule page: "schedule.dat" in the form of newer sites (32
// cameras) and of older ones (16), and "holiday.dat"; each read back into the same bytes when it
// is whole, then loaded, edited and sent as the page does.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "devicesetup/SetupSite.h"
#include "protocol/SiteVersion.h"
#include "remotesetup/ScheduleSetupModel.h"
#include "setup/RecordSchedule.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// First byte of an input: what the rest is.
enum Kind
{
    SCHEDULE_NEW,
    SCHEDULE_OLD,
    HOLIDAY,
    KINDS
};

// The bytes of a file as a text.
std::string Text(const std::vector<BYTE>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A site whose one file is the input; the other file is a whole one of the library's defaults,
// so that the input alone decides whether the page loads.
class CInputSite : public CSetupSite
{
public:
    CInputSite(const uint8_t* data, size_t size, Kind kind)
        : m_data(reinterpret_cast<const char*>(data), size),
          m_other(kind == HOLIDAY ? Text(CSRecordSchedule().Build(SCHEDULE_CAMERAS))
                                  : Text(CHolidayManager().Build())),
          m_kind(kind)
    {
    }
    BOOL IsOpen() const override { return TRUE; }
    BOOL LoadSetup(int, void*) override { return FALSE; }
    BOOL SaveSetup(int, const void*) override { return TRUE; }
    BOOL DownloadFile(LPCSTR pszName, int) override
    {
        const bool holiday = std::strcmp(pszName, CScheduleSetupModel::HOLIDAY_FILE) == 0;
        const std::string& bytes = holiday == (m_kind == HOLIDAY) ? m_data : m_other;
        NorvaleFuzzWriteFile(pszName, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return TRUE;
    }
    BOOL UploadFile(LPCSTR, int) override { return TRUE; }
    std::string GetRemoteFolder() const override { return NorvaleFuzzRoot() + "/"; }
    std::string GetSiteVersion() const override { return Version(); }
    BOOL IsSiteVersionAtLeast(LPCSTR pszRequired) const override
    {
        return IsVersionAtLeast(Version(), pszRequired);
    }
    BOOL WriteAudit(LPCSTR) override { return TRUE; }

private:
    const char* Version() const { return m_kind == SCHEDULE_OLD ? "4.120 Patch1" : "4.130 Patch4"; }

    std::string m_data;
    const std::string m_other;
    const Kind m_kind;
};

// A whole file reads back into the very bytes it came as.
void CheckRoundTrip(const uint8_t* data, size_t size, Kind kind)
{
    if (kind == HOLIDAY)
    {
        CHolidayManager holidays;
        if (holidays.Parse(data, size, nullptr) &&
            holidays.Build() != std::vector<BYTE>(data, data + size))
            std::abort();
        return;
    }
    CSRecordSchedule schedule;
    tagSCHEDULE_FILEHEADER header{};
    if (schedule.Parse(data, size, nullptr))
    {
        std::memcpy(&header, data, sizeof header);
        if (schedule.Build(header.nCameras) != std::vector<BYTE>(data, data + size))
            std::abort();
    }
}

std::string Input(Kind kind, const std::vector<BYTE>& file)
{
    std::string input(1, char(kind));
    input.append(file.begin(), file.end());
    return input;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Kind kind = Kind(data[0] % KINDS);
    CheckRoundTrip(data + 1, size - 1, kind);
    CInputSite site(data + 1, size - 1, kind);
    CScheduleSetupModel model(&site);
    if (!model.Load())
        return 0;
    CSRecordSchedule& schedule = model.Schedule();
    schedule.ModifyRecordFlag(31, 2, 23, SCHEDULE_CONTINUOUS, SCHEDULE_MOTION | SCHEDULE_PRE_ALARM);
    schedule.SetTimeZone(0, 0, 0, schedule.GetTimeZone(0, 0, 0) == 30 ? 45 : 30);
    CHolidayManager& holidays = *schedule.GetHolidayManager();
    for (int kind = 0; kind < HOLIDAY_KINDS; ++kind)
        if (holidays.GetItemCount(kind) > 0)
            holidays.Remove(kind, holidays.GetItemCount(kind) - 1);
    tagHOLIDAY day{2027, 2, 28, {}};
    holidays.Insert(&day, 0);
    model.Send();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    CSRecordSchedule schedule;
    schedule.ModifyRecordFlag(0, 1, 8, SCHEDULE_CONTINUOUS, SCHEDULE_SENSOR | SCHEDULE_PRE_ALARM);
    schedule.SetTimeZone(0, 1, 8, 20);
    schedule.SetDisplayMode(3, 1);
    seeds.Add("schedule-new", Input(SCHEDULE_NEW, schedule.Build(SCHEDULE_CAMERAS)));
    seeds.Add("schedule-old", Input(SCHEDULE_OLD, schedule.Build(SCHEDULE_CAMERAS_16)));
    CHolidayManager& holidays = *schedule.GetHolidayManager();
    const tagHOLIDAY days[] = {{2026, 1, 1, {}}, {2026, 12, 25, {}}, {2027, 3, 3, {}}};
    for (int kind = 0; kind < HOLIDAY_KINDS; ++kind)
        holidays.Insert(&days[kind % 3], kind);
    seeds.Add("holiday", Input(HOLIDAY, holidays.Build()));
}
