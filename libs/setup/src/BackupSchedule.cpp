/*
 * Keeps a list of backup schedules, converts it to and from a file image of a header followed by
 * fixed-size records, and picks out the schedules that fall into a shown span of time. Parse takes
 * two record sizes and refuses the whole image at the first fault. m_dateList holds pointers into
 * m_items, so a change to m_items has to be followed by SetDate or Clear before the list is used
 * again. SetDate also remembers the span, and loading, adding and removing refresh the list
 * against it.
 */
#include "setup/BackupSchedule.h"

#include "BackupLists.h"
#include "setup/PrivateFile.h"
#include "win/TextField.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
constexpr char kMagic[4] = {'Q', 'B', 'S', 'C'};
// A repetition that began more days before the shown day than the schedule lasts cannot reach
// it; a year of days bounds the search for malformed schedules of any length.
constexpr LONGLONG kMaxLookBackDays = 366;

// Any version other than the current one gets the older size, so a version that comes from a file
// has to be checked first, as Parse does.
size_t RecordSize(uint32_t version)
{
    return version == BACKUP_SCHEDULE_VERSION ? sizeof(BACKUP_SCHEDULE3)
                                              : BACKUP_SCHEDULE_OLDER_SIZE;
}

template <size_t N> void Terminate(char (&field)[N])
{
    // A text that fills its whole field loses its last character here.
    field[N - 1] = '\0';
}

// Texts of a record read from a file end inside their fields.
void TerminateTexts(BACKUP_SCHEDULE3& s)
{
    Terminate(s.szTitle);
    for (tagBACKUP_MEDIA& m : s.media)
        setup::TerminateMediaTexts(m);
    Terminate(s.szDataPath);
    Terminate(s.szAviPath);
}

CQTime StartOf(const BACKUP_SCHEDULE3& s)
{
    return CQTime(s.nStartDay, s.nStartCSec);
}
CQTime EndOf(const BACKUP_SCHEDULE3& s)
{
    return CQTime(s.nEndDay, s.nEndCSec);
}
} // namespace

void CBackupSchedule::Clear(uint32_t version)
{
    m_items.clear();
    m_dateList.clear();
    std::memcpy(m_header.szMagic, kMagic, sizeof kMagic);
    m_header.dwVersion = version;
    m_header.nCount = 0;
    m_header.nRecordSize = static_cast<int32_t>(RecordSize(version));
}

BOOL CBackupSchedule::Create(const TIME_ZONE_INFORMATION* pZone)
{
    // Without a zone the structure is all zero, which means no bias from UTC.
    m_zone = pZone ? *pZone : TIME_ZONE_INFORMATION{};
    Clear(BACKUP_SCHEDULE_VERSION);
    m_error.clear();
    return TRUE;
}

BOOL CBackupSchedule::Create(LPCSTR path, const TIME_ZONE_INFORMATION* pZone)
{
    // Resetting first means a file that cannot be read leaves an empty list with the new zone
    // already set.
    Create(pZone);
    std::vector<BYTE> data;
    if (!path || !setup::ReadSmallFile(path, MAX_FILE_SIZE, data))
    {
        m_error = "the schedule file is missing, unreadable or too large";
        return FALSE;
    }
    return Parse(data.data(), data.size(), &m_error);
}

// Records are collected in a local vector and moved into m_items after the last check, so a
// refused image leaves an empty list and not a partial one. The error text is optional and is
// cleared on success.
BOOL CBackupSchedule::Parse(const void* pData, size_t size, std::string* error)
{
    Clear(BACKUP_SCHEDULE_VERSION);
    auto fail = [&](const char* why)
    {
        Clear(BACKUP_SCHEDULE_VERSION);
        if (error)
            *error = why;
        return FALSE;
    };
    tagBACKUP_SCHEDULE_HEADER header{};
    if (!pData || size < sizeof header)
        return fail("the schedule file is shorter than its header");
    std::memcpy(&header, pData, sizeof header);
    if (std::memcmp(header.szMagic, kMagic, sizeof kMagic) != 0)
        return fail("not a schedule file");
    if (header.dwVersion != BACKUP_SCHEDULE_VERSION &&
        header.dwVersion != BACKUP_SCHEDULE_VERSION_OLDER)
        return fail("unknown schedule file version");
    const size_t recordSize = RecordSize(header.dwVersion);
    if (header.nRecordSize != static_cast<int32_t>(recordSize))
        return fail("wrong schedule record size");
    // The count has to be in range before it is cast to size_t and used as an allocation size.
    if (header.nCount < 0 || header.nCount > MAX_SCHEDULES)
        return fail("schedule count out of range");
    // The length must match exactly: a count of 3 needs the header plus three records, and
    // trailing bytes are refused too.
    if (size != sizeof header + size_t(header.nCount) * recordSize)
        return fail("the schedule file's length does not match its count");

    const BYTE* p = static_cast<const BYTE*>(pData) + sizeof header;
    std::set<int32_t> ids;
    // The elements are value-initialised, so fields beyond the end of an older record have defined
    // contents after the copy below.
    std::vector<BACKUP_SCHEDULE3> items(header.nCount);
    for (BACKUP_SCHEDULE3& s : items)
    {
        std::memcpy(&s, p, recordSize);
        p += recordSize;
        // GetItem and RemoveSchedule look records up by id, so an id has to be unique within the
        // file.
        if (s.nId <= 0 || !ids.insert(s.nId).second)
            return fail("a schedule id is not positive or is used twice");
        TerminateTexts(s);
    }
    m_header = header;
    m_items = std::move(items);
    m_header.nCount = static_cast<int32_t>(m_items.size());
    if (error)
        error->clear();
    SetDate(m_start, m_next);
    return TRUE;
}

bool CBackupSchedule::Touches(const BACKUP_SCHEDULE3& s, const CQTime& start,
                              const CQTime& next) const
{
    // Both spans are half-open. A schedule from 22:00 to midnight is not listed on the following
    // day, because its end equals that day's start.
    const CQTime begin = StartOf(s);
    const CQTime end = EndOf(s);
    if (end <= begin) // no length: listed on the day it begins
        return begin >= start && begin < next;
    return begin < next && end > start;
}

// A rotating schedule repeats at its own local time of day on the same weekday (week), day of
// the month (month) or day of the year (year), from its first day on.
bool CBackupSchedule::RepeatsInto(const BACKUP_SCHEDULE3& s, const CQTime& start,
                                  const CQTime& next) const
{
    const CQTime first = StartOf(s);
    // An end before the beginning counts as length zero, which matches how Touches treats it.
    const LONGLONG length = std::max<LONGLONG>(0, CQTime::GetDiffCSec(EndOf(s), first));
    SYSTEMTIME own{};
    if (!first.GetLocalSystemTimeNDST(&m_zone, &own))
        return false;
    // An occurrence that began on an earlier day may still be running. A length of 30 hours gives
    // 30 / 24 + 1 = 2, so the shown day and the two days before it are tried.
    const LONGLONG lookBack = std::min(length / CQTime::CSEC_PER_DAY + 1, kMaxLookBackDays);
    for (LONGLONG k = 0; k <= lookBack; ++k)
    {
        CQTime day = start;
        day.OffsetCSecond(-k * CQTime::CSEC_PER_DAY);
        SYSTEMTIME st{};
        if (!day.GetLocalSystemTimeNDST(&m_zone, &st))
            return false;
        // The date comes from the day being tried and the time of day from the schedule's first
        // start. Dividing milliseconds by 10 gives hundredths of a second, so 250 becomes 25. A
        // date that cannot be converted is skipped and the search goes on.
        CQTime occurrence;
        if (!occurrence.SetLocalTimeNDST(st.wYear, st.wMonth, st.wDay, own.wHour, own.wMinute,
                                         own.wSecond, own.wMilliseconds / 10, &m_zone, 1))
            continue;
        const LONGLONG since = CQTime::GetDiffCSec(occurrence, first);
        // A weekly schedule repeats at exact multiples of seven days: 14 days after the first
        // start leaves no remainder, 15 days leaves one day. A monthly one that began on the 31st
        // has no match in shorter months, and a yearly one from 29 February matches in leap years.
        bool repeats = false;
        if (s.nRotation == ROTATE_WEEK)
            repeats = since % (7LL * CQTime::CSEC_PER_DAY) == 0;
        else if (s.nRotation == ROTATE_MONTH)
            repeats = st.wDay == own.wDay;
        else if (s.nRotation == ROTATE_YEAR)
            repeats = st.wDay == own.wDay && st.wMonth == own.wMonth;
        // A negative distance lies before the first start, where nothing repeats yet.
        if (!repeats || since < 0)
            continue;
        CQTime end = occurrence;
        end.OffsetCSecond(length);
        // This is the same half-open test as in Touches, applied to the repeated occurrence.
        if (length == 0 ? occurrence >= start && occurrence < next
                        : occurrence < next && end > start)
            return true;
    }
    return false;
}

void CBackupSchedule::SetDate(const CQTime& start, const CQTime& next)
{
    m_start = start;
    m_next = next;
    m_dateList.clear();
    // Two null times mean that no span is shown, so the list stays empty.
    if (start.IsNull() && next.IsNull())
        return;
    for (const BACKUP_SCHEDULE3& s : m_items)
    {
        // The range test relies on ROTATE_YEAR being the lowest and ROTATE_WEEK the highest
        // rotation value. A schedule with any other value is listed by its own span alone.
        const bool rotates = s.nRotation >= ROTATE_YEAR && s.nRotation <= ROTATE_WEEK;
        if (Touches(s, start, next) || (rotates && RepeatsInto(s, start, next)))
            m_dateList.push_back(&s);
    }
}

BOOL CBackupSchedule::GetItem(LONG nId, BACKUP_SCHEDULE3* pRecord) const
{
    // An unknown id or a null pRecord returns FALSE without writing anything.
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [nId](const BACKUP_SCHEDULE3& s) { return s.nId == nId; });
    if (it == m_items.end() || !pRecord)
        return FALSE;
    *pRecord = *it;
    return TRUE;
}

BOOL CBackupSchedule::RemoveSchedule(LONG nId)
{
    const size_t before = m_items.size();
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [nId](const BACKUP_SCHEDULE3& s) { return s.nId == nId; }),
                  m_items.end());
    m_header.nCount = static_cast<int32_t>(m_items.size());
    // Erasing moves the later records, so the pointers in m_dateList have to be collected again.
    SetDate(m_start, m_next);
    return m_items.size() != before;
}

// The id inside the passed record is ignored. The new one is the highest id plus one, so ids 2 and
// 7 give 8 and an empty list gives 1. The result is -1 when the list is full or the highest id is
// INT32_MAX, where adding one would overflow.
LONG CBackupSchedule::AddSchedule(const BACKUP_SCHEDULE3& record)
{
    int32_t last = 0;
    for (const BACKUP_SCHEDULE3& s : m_items)
        last = std::max(last, s.nId);
    if (m_items.size() >= size_t(MAX_SCHEDULES) || last == INT32_MAX)
        return -1;
    m_items.push_back(record);
    m_items.back().nId = last + 1;
    TerminateTexts(m_items.back());
    m_header.nCount = static_cast<int32_t>(m_items.size());
    // push_back may have reallocated m_items, which would leave the old pointers dangling.
    SetDate(m_start, m_next);
    return last + 1;
}

// Copies the first recordSize bytes of each record, so the older form simply leaves off the tail
// of the structure. Version, count and record size are set for the requested form and not taken
// from m_header, which may still describe the file that was loaded.
std::vector<BYTE> CBackupSchedule::Build(uint32_t version) const
{
    const size_t recordSize = RecordSize(version);
    tagBACKUP_SCHEDULE_HEADER header = m_header;
    header.dwVersion = version;
    header.nCount = static_cast<int32_t>(m_items.size());
    header.nRecordSize = static_cast<int32_t>(recordSize);
    std::vector<BYTE> data(sizeof header + m_items.size() * recordSize);
    std::memcpy(data.data(), &header, sizeof header);
    BYTE* p = data.data() + sizeof header;
    for (const BACKUP_SCHEDULE3& s : m_items)
    {
        std::memcpy(p, &s, recordSize);
        p += recordSize;
    }
    return data;
}

BOOL CBackupSchedule::SaveFile(LPCSTR path) const
{
    const std::vector<BYTE> data = Build(BACKUP_SCHEDULE_VERSION);
    return path && setup::SavePrivateFile(path, data.data(), data.size());
}

// Differs from SaveFile in the record layout alone: this one writes the older version.
BOOL CBackupSchedule::SaveFile1(LPCSTR path) const
{
    const std::vector<BYTE> data = Build(BACKUP_SCHEDULE_VERSION_OLDER);
    return path && setup::SavePrivateFile(path, data.data(), data.size());
}

// A medium without a name is shown by its place instead.
std::string CBackupSchedule::GetMediaName(const tagBACKUP_MEDIA& media)
{
    const std::string name = win::GetTextField(media.szName, sizeof media.szName);
    return name.empty() ? GetMediaPlace(media) : name;
}

// A local medium with drive text D gives "Drive : D"; any other type is shown as a network address
// followed by a colon and the drive.
std::string CBackupSchedule::GetMediaPlace(const tagBACKUP_MEDIA& media)
{
    const std::string drive = win::GetTextField(media.szDrive, sizeof media.szDrive);
    if (media.nType == MEDIA_LOCAL)
        return "Drive : " + drive;
    return "Network : " + win::GetTextField(media.szAddress, sizeof media.szAddress) + ":" + drive;
}
