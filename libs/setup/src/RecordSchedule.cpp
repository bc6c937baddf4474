/*
 * Keeps recording flags for each camera, day row and hour, together with lists of holidays by
 * kind, and converts both to and from file images. Each Parse checks the header and the exact
 * length before it changes anything, so a refused image leaves the contents as they were. The
 * loaders that take a path reset first, so a failed load ends with default schedules or no
 * holidays. Access to a camera's cells by index goes through IsCell, and each Build writes the
 * layout that its Parse reads.
 */
#include "setup/RecordSchedule.h"

#include "setup/PrivateFile.h"
#include "win/AtomicFileWriter.h"

#include <cstring>

namespace
{
// A holiday's year as the calendar offers it.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;
constexpr int kDisplayModes = 2; // 0 simple, 1 advanced

// FALSE, with the reason for whoever asked for it.
BOOL Fail(std::string* pError, const char* pszReason)
{
    if (pError)
        *pError = pszReason;
    return FALSE;
}

BOOL Save(LPCSTR pszPath, const std::vector<BYTE>& data)
{
    if (!pszPath)
        return FALSE;
    // Commit comes last, after the whole image was written without error.
    win::AtomicFileWriter writer;
    if (!writer.Open(pszPath) || !writer.Write(data.data(), data.size()))
        return FALSE;
    return writer.Commit();
}

// Copies the object's bytes as they lie in memory, so T must be a plain structure whose layout is
// also the file's layout.
template <class T> void Append(std::vector<BYTE>& out, const T& value)
{
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// The month must be 1 to 12, because it indexes the table. Year 1900 divides by 100 but not by 400
// and gives 28 days for February, while 2000 gives 29.
int DaysInMonth(int nYear, int nMonth)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    return nMonth == 2 && leap ? 29 : kDays[nMonth - 1];
}

bool SameDate(const tagHOLIDAY& a, const tagHOLIDAY& b)
{
    return a.wYear == b.wYear && a.byMonth == b.byMonth && a.byDay == b.byDay;
}
} // namespace

// An unknown kind counts as empty, so GetItem and Remove need no check of their own for it: every
// index fails against 0.
int CHolidayManager::GetItemCount(int nKind) const
{
    return nKind >= 0 && nKind < HOLIDAY_KINDS ? int(m_list[nKind].size()) : 0;
}

BOOL CHolidayManager::GetItem(int nKind, int nIndex, tagHOLIDAY* pHoliday) const
{
    if (!pHoliday || nIndex < 0 || nIndex >= GetItemCount(nKind))
        return FALSE;
    *pHoliday = m_list[nKind][size_t(nIndex)];
    return TRUE;
}

// Appends the holiday and returns its index. The result is -1 for a null pointer, an unknown kind,
// an impossible date, a full list or a date already in that kind; the same date may still stand
// under another kind.
int CHolidayManager::Insert(const tagHOLIDAY* pHoliday, int nKind)
{
    if (!pHoliday || nKind < 0 || nKind >= HOLIDAY_KINDS || !IsValidDate(*pHoliday))
        return -1;
    std::vector<tagHOLIDAY>& list = m_list[nKind];
    if (list.size() >= size_t(HOLIDAY_MOST_PER_KIND))
        return -1;
    for (const tagHOLIDAY& h : list)
        if (SameDate(h, *pHoliday))
            return -1;
    list.push_back(*pHoliday);
    return int(list.size()) - 1;
}

BOOL CHolidayManager::Remove(int nKind, int nIndex)
{
    if (nIndex < 0 || nIndex >= GetItemCount(nKind))
        return FALSE;
    // Later holidays of this kind move down by one index.
    m_list[nKind].erase(m_list[nKind].begin() + nIndex);
    return TRUE;
}

void CHolidayManager::RemoveAll()
{
    for (auto& list : m_list)
        list.clear();
}

BOOL CHolidayManager::IsValidDate(const tagHOLIDAY& holiday)
{
    // The order of the tests matters: the month is known to be 1 to 12 before DaysInMonth uses it
    // as an index.
    return holiday.wYear >= kFirstYear && holiday.wYear <= kLastYear && holiday.byMonth >= 1 &&
           holiday.byMonth <= 12 && holiday.byDay >= 1 &&
           holiday.byDay <= DaysInMonth(holiday.wYear, holiday.byMonth);
}

BOOL CHolidayManager::Parse(const void* pData, size_t nSize, std::string* pError)
{
    tagHOLIDAY_FILEHEADER header{};
    if (!pData || nSize < sizeof header)
        return Fail(pError, "shorter than its header");
    std::memcpy(&header, pData, sizeof header);
    if (std::memcmp(header.szMagic, HOLIDAY_FILE_MAGIC, sizeof header.szMagic) != 0 ||
        header.nVersion != HOLIDAY_FILE_VERSION)
        return Fail(pError, "not a holiday file of a known version");
    // Each count is checked before it is added, so the total stays small enough for the length
    // test. Counts that add up to five need the header plus exactly five records.
    size_t total = 0;
    for (int32_t count : header.nCount)
    {
        if (count < 0 || count > HOLIDAY_MOST_PER_KIND)
            return Fail(pError, "a holiday count out of range");
        total += size_t(count);
    }
    if (nSize != sizeof header + total * sizeof(tagHOLIDAY))
        return Fail(pError, "its length is not that of its holidays");
    const BYTE* p = static_cast<const BYTE*>(pData) + sizeof header;
    // The records lie kind after kind in the order of the header's counts, and p moves past one
    // group at a time.
    for (int kind = 0; kind < HOLIDAY_KINDS; ++kind)
    {
        std::vector<tagHOLIDAY>& list = m_list[kind];
        list.resize(size_t(header.nCount[kind]));
        // An empty vector may return a null data pointer, which memcpy must not be given.
        if (!list.empty())
            std::memcpy(list.data(), p, list.size() * sizeof(tagHOLIDAY));
        p += list.size() * sizeof(tagHOLIDAY);
    }
    return TRUE;
}

std::vector<BYTE> CHolidayManager::Build() const
{
    tagHOLIDAY_FILEHEADER header{};
    std::memcpy(header.szMagic, HOLIDAY_FILE_MAGIC, sizeof header.szMagic);
    header.nVersion = HOLIDAY_FILE_VERSION;
    for (int kind = 0; kind < HOLIDAY_KINDS; ++kind)
        header.nCount[kind] = int32_t(m_list[kind].size());
    std::vector<BYTE> out;
    Append(out, header);
    for (const auto& list : m_list)
        for (const tagHOLIDAY& h : list)
            Append(out, h);
    return out;
}

CSRecordSchedule::CSRecordSchedule()
{
    Create();
}

// The default is continuous recording in every hour of every row, with the split at the whole
// hour; the remaining fields are zero.
tagCAMERA_SCHEDULE CSRecordSchedule::DefaultCamera()
{
    tagCAMERA_SCHEDULE camera{};
    for (int row = 0; row < SCHEDULE_DAY_KINDS; ++row)
        for (int hour = 0; hour < SCHEDULE_HOURS; ++hour)
        {
            camera.dwFlags[row][hour] = SCHEDULE_CONTINUOUS;
            camera.bySplit[row][hour] = SCHEDULE_WHOLE_HOUR;
        }
    return camera;
}

// Resets the cameras but leaves the holidays alone.
BOOL CSRecordSchedule::Create()
{
    const tagCAMERA_SCHEDULE defaults = DefaultCamera();
    for (tagCAMERA_SCHEDULE& camera : m_cameras)
        camera = defaults;
    return TRUE;
}

BOOL CSRecordSchedule::Create(LPCSTR pszPath)
{
    Create();
    std::vector<BYTE> data;
    return pszPath && setup::ReadSmallFile(pszPath, MAX_SCHEDULE_FILE, data) &&
           Parse(data.data(), data.size(), nullptr);
}

BOOL CSRecordSchedule::Parse(const void* pData, size_t nSize, std::string* pError)
{
    tagSCHEDULE_FILEHEADER header{};
    if (!pData || nSize < sizeof header)
        return Fail(pError, "shorter than its header");
    std::memcpy(&header, pData, sizeof header);
    if (std::memcmp(header.szMagic, SCHEDULE_FILE_MAGIC, sizeof header.szMagic) != 0 ||
        header.nVersion != SCHEDULE_FILE_VERSION)
        return Fail(pError, "not a schedule file of a known version");
    // Two camera counts are accepted, with the same record for each camera.
    if ((header.nCameras != SCHEDULE_CAMERAS && header.nCameras != SCHEDULE_CAMERAS_16) ||
        header.nRecordSize != int32_t(sizeof(tagCAMERA_SCHEDULE)))
        return Fail(pError, "a camera count or record size of another form");
    if (nSize != sizeof header + size_t(header.nCameras) * sizeof(tagCAMERA_SCHEDULE))
        return Fail(pError, "its length is not that of its cameras");
    // Defaults go in first because a file with the 16-camera count fills just the front of the
    // array; the other cameras must not keep their old schedules.
    Create();
    std::memcpy(m_cameras, static_cast<const BYTE*>(pData) + sizeof header,
                size_t(header.nCameras) * sizeof(tagCAMERA_SCHEDULE));
    return TRUE;
}

// The old holidays are gone even when the path is null or the file is refused.
BOOL CSRecordSchedule::LoadHoliday(LPCSTR pszPath)
{
    m_holidays.RemoveAll();
    std::vector<BYTE> data;
    return pszPath && setup::ReadSmallFile(pszPath, MAX_HOLIDAY_FILE, data) &&
           m_holidays.Parse(data.data(), data.size(), nullptr);
}

// Callers that need only the camera checked pass row 0 and hour 0.
BOOL CSRecordSchedule::IsCell(int nCamera, int nRow, int nHour)
{
    return nCamera >= 0 && nCamera < SCHEDULE_CAMERAS && nRow >= 0 && nRow < SCHEDULE_DAY_KINDS &&
           nHour >= 0 && nHour < SCHEDULE_HOURS;
}

DWORD CSRecordSchedule::GetRecordFlag(int nCamera, int nRow, int nHour) const
{
    return IsCell(nCamera, nRow, nHour) ? m_cameras[nCamera].dwFlags[nRow][nHour] : 0;
}

BOOL CSRecordSchedule::ModifyRecordFlag(int nCamera, int nRow, int nHour, DWORD dwClear,
                                        DWORD dwSet)
{
    if (!IsCell(nCamera, nRow, nHour))
        return FALSE;
    DWORD& flags = m_cameras[nCamera].dwFlags[nRow][nHour];
    // Clearing comes before setting, so a bit in both masks ends up set. Flags 5 with clear 4 and
    // set 2 become 3.
    flags = (flags & ~dwClear) | dwSet;
    return TRUE;
}

int CSRecordSchedule::GetTimeZone(int nCamera, int nRow, int nHour) const
{
    // Minute 0 is a valid split, so a bad cell is reported as -1.
    return IsCell(nCamera, nRow, nHour) ? m_cameras[nCamera].bySplit[nRow][nHour] : -1;
}

BOOL CSRecordSchedule::SetTimeZone(int nCamera, int nRow, int nHour, int nMinute)
{
    if (!IsCell(nCamera, nRow, nHour) || nMinute < 0 || nMinute > SCHEDULE_WHOLE_HOUR)
        return FALSE;
    m_cameras[nCamera].bySplit[nRow][nHour] = BYTE(nMinute);
    return TRUE;
}

int CSRecordSchedule::GetDisplayMode(int nCamera) const
{
    // An unknown camera reads as mode 0, the same as the simple display.
    return IsCell(nCamera, 0, 0) ? m_cameras[nCamera].nDisplayMode : 0;
}

BOOL CSRecordSchedule::SetDisplayMode(int nCamera, int nMode)
{
    if (!IsCell(nCamera, 0, 0) || nMode < 0 || nMode >= kDisplayModes)
        return FALSE;
    m_cameras[nCamera].nDisplayMode = nMode;
    return TRUE;
}

BOOL CSRecordSchedule::CopyCamera(int nSource, int nTarget)
{
    if (!IsCell(nSource, 0, 0) || !IsCell(nTarget, 0, 0))
        return FALSE;
    // The whole record is copied, display mode included.
    m_cameras[nTarget] = m_cameras[nSource];
    return TRUE;
}

std::vector<BYTE> CSRecordSchedule::Build(int nCameras) const
{
    // Any count other than SCHEDULE_CAMERAS_16 writes the full set. The 16-camera form holds the
    // first cameras and drops the rest.
    const int cameras = nCameras == SCHEDULE_CAMERAS_16 ? SCHEDULE_CAMERAS_16 : SCHEDULE_CAMERAS;
    tagSCHEDULE_FILEHEADER header{};
    std::memcpy(header.szMagic, SCHEDULE_FILE_MAGIC, sizeof header.szMagic);
    header.nVersion = SCHEDULE_FILE_VERSION;
    header.nCameras = cameras;
    header.nRecordSize = int32_t(sizeof(tagCAMERA_SCHEDULE));
    std::vector<BYTE> out;
    Append(out, header);
    for (int camera = 0; camera < cameras; ++camera)
        Append(out, m_cameras[camera]);
    return out;
}

BOOL CSRecordSchedule::SaveFile(LPCSTR pszPath) const
{
    return Save(pszPath, Build(SCHEDULE_CAMERAS));
}

BOOL CSRecordSchedule::SaveHoliday(LPCSTR pszPath) const
{
    return Save(pszPath, m_holidays.Build());
}

BOOL CSRecordSchedule::ReadAs16Channel(std::vector<BYTE>& block) const
{
    // The previous contents of the block are replaced.
    block = Build(SCHEDULE_CAMERAS_16);
    return TRUE;
}
