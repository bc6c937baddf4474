/*
 * Holds the record schedule and holidays of one site while they are edited. Load fetches both
 * files, keeps their raw bytes as references and parses them into the schedule object; the page's
 * calls then change that object for the current camera and the selected cells. Send rebuilds the
 * bytes, uploads what differs from the references and has the site apply the files. Until a Load
 * has succeeded, Send and the change checks do nothing, so Load has to come first.
 */
#include "remotesetup/ScheduleSetupModel.h"

#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupSite.h"
#include "lang/LangManager.h"

#include <cstdio>

CScheduleSetupModel::CScheduleSetupModel(CSetupSite* pSite)
    : m_pSite(pSite), m_pSchedule(std::make_unique<CSRecordSchedule>())
{
}

std::string CScheduleSetupModel::LocalPath(const char* pszName) const
{
    // Without a site the path is empty; Load and Send stop on a null site before they get here.
    return m_pSite ? m_pSite->GetRemoteFolder() + pszName : std::string();
}

// The result picks both the form Build writes and the upload call in SendSchedule, so the change
// check and the Send have to take it from here alike. No site counts as an older one.
int CScheduleSetupModel::GetSiteCameras() const
{
    return m_pSite && m_pSite->IsSiteVersionAtLeast(WHOLE_SCHEDULE_VERSION) ? SCHEDULE_CAMERAS
                                                                            : SCHEDULE_CAMERAS_16;
}

// The limits are tested in rising order: 1004 gives 4, 1006 gives 8 and 1016 falls through to the
// 16-camera count. 1032 gives the full count if the console shows 32 cameras too, otherwise the
// 16-camera count.
int CScheduleSetupModel::ToggleCountOfModel(int nSiteModel, BOOL bConsole32Cameras)
{
    constexpr int kModel4 = 1004, kModel8 = 1008, kModel32 = 1032;
    if (nSiteModel <= kModel4)
        return 4;
    if (nSiteModel <= kModel8)
        return 8;
    if (nSiteModel == kModel32 && bConsole32Cameras)
        return SCHEDULE_CAMERAS;
    return SCHEDULE_CAMERAS_16;
}

int CScheduleSetupModel::ToggleCountOfSite(const CSetupSite* pSite, BOOL bConsole32Cameras)
{
    tagSETUPSITEMODEL site;
    if (!pSite || !pSite->GetSiteModel(&site))
        return UNKNOWN_MODEL_TOGGLES;
    return ToggleCountOfModel(site.nSiteModel, bConsole32Cameras);
}

BOOL CScheduleSetupModel::SelectCamera(int nCamera)
{
    // A refused number leaves the current camera as it was, so m_nCamera stays a valid index into
    // the schedule.
    if (nCamera == m_nCamera || nCamera < 0 || nCamera >= SCHEDULE_CAMERAS)
        return FALSE;
    m_nCamera = nCamera;
    return TRUE;
}

void CScheduleSetupModel::SetSelection(std::vector<tagCELL> cells)
{
    if (cells.size() > size_t(MAX_SELECTION))
        cells.resize(MAX_SELECTION);
    m_selection = std::move(cells);
}

CScheduleSetupModel::tagBOXSTATES CScheduleSetupModel::GetBoxStates() const
{
    tagBOXSTATES states{};
    for (int box = 0; box < FLAG_BOXES; ++box)
    {
        BOOL first = TRUE;
        for (const tagCELL& cell : m_selection)
        {
            const DWORD flags = m_pSchedule->GetRecordFlag(m_nCamera, cell.first, cell.second);
            const int state = (flags & BOX_FLAGS[box]) ? BOX_CHECKED : BOX_UNCHECKED;
            // Once indeterminate, a box stays so, because a cell's own state is 0 or 1 and cannot
            // equal 2. Three cells with motion on, off and on give 1, then 2, then 2.
            states[box] = first || states[box] == state ? state : BOX_INDETERMINATE;
            first = FALSE;
        }
    }
    return states;
}

// Works from the flags the cell has now, so one click can change two cells differently. A flag in
// neither mask keeps its value, and an unknown box number gives two empty masks.
void CScheduleSetupModel::FlagMasks(int nBox, BOOL bChecked, DWORD dwBefore, DWORD* pdwClear,
                                    DWORD* pdwSet)
{
    DWORD clear = 0, set = 0;
    switch (nBox)
    {
        case BOX_CONTINUOUS:
            clear = bChecked ? SCHEDULE_MOTION | SCHEDULE_SENSOR | SCHEDULE_PRE_ALARM
                             : SCHEDULE_CONTINUOUS;
            set = bChecked ? SCHEDULE_CONTINUOUS : 0;
            break;
        case BOX_MOTION:
        case BOX_SENSOR:
        {
            // Clearing the last of motion and sensor takes pre-alarm with it.
            const DWORD bit = BOX_FLAGS[nBox];
            const DWORD other = nBox == BOX_MOTION ? SCHEDULE_SENSOR : SCHEDULE_MOTION;
            // Unchecking motion on a cell with motion and pre-alarm clears both, as there is no
            // sensor flag to carry pre-alarm. With motion, sensor and pre-alarm set, motion alone
            // goes.
            clear = bChecked ? SCHEDULE_CONTINUOUS
                    : (!(dwBefore & other) && (dwBefore & SCHEDULE_PRE_ALARM))
                        ? bit | SCHEDULE_PRE_ALARM
                        : bit;
            set = bChecked ? bit : 0;
            break;
        }
        case BOX_PRE_ALARM: // pre-alarm alone brings motion
            clear = bChecked ? SCHEDULE_CONTINUOUS : SCHEDULE_PRE_ALARM;
            // A cell without flags gets pre-alarm and motion; one with sensor gets pre-alarm alone
            // and keeps its sensor flag.
            set = !bChecked ? 0
                  : (dwBefore & (SCHEDULE_MOTION | SCHEDULE_SENSOR))
                      ? SCHEDULE_PRE_ALARM
                      : SCHEDULE_PRE_ALARM | SCHEDULE_MOTION;
            break;
        default:
            break;
    }
    *pdwClear = clear;
    *pdwSet = set;
}

CScheduleSetupModel::tagBOXCLICK CScheduleSetupModel::ClickBox(int nBox, const tagBOXSTATES& shown)
{
    tagBOXCLICK click;
    click.states = shown;
    if (nBox < 0 || nBox >= FLAG_BOXES)
        return click;
    // The new state comes from the box as shown, not from the single cells, so a mixed selection
    // ends up uniform in this flag.
    const BOOL checked = shown[nBox] == BOX_UNCHECKED;
    click.states[nBox] = checked ? BOX_CHECKED : BOX_UNCHECKED;
    // For a box other than continuous these states are provisional: in a mixed selection a cell
    // may still be continuous after motion is unchecked, and bReselect asks for the boxes to be
    // worked out again.
    if (nBox != BOX_CONTINUOUS)
        click.states[BOX_CONTINUOUS] = BOX_UNCHECKED;
    else if (checked)
        for (int other : {BOX_MOTION, BOX_SENSOR, BOX_PRE_ALARM})
            click.states[other] = BOX_UNCHECKED;
    for (const tagCELL& cell : m_selection)
    {
        DWORD clear = 0, set = 0;
        FlagMasks(nBox, checked, m_pSchedule->GetRecordFlag(m_nCamera, cell.first, cell.second),
                  &clear, &set);
        m_pSchedule->ModifyRecordFlag(m_nCamera, cell.first, cell.second, clear, set);
    }
    // Continuous leaves the boxes as the click set them; the others may have brought or taken
    // another flag.
    click.bReselect = nBox != BOX_CONTINUOUS;
    return click;
}

// Continuous is tested before the other flags and hides them. Motion with pre-alarm gives their
// two texts joined by a colon, in the order of the table.
CString CScheduleSetupModel::CellText(DWORD dwFlags)
{
    if (dwFlags == 0)
        return CLangManager::LoadString("_IDS_SETUP_SC_RF_NONE");
    if (dwFlags & SCHEDULE_CONTINUOUS)
        return CLangManager::LoadString("_IDS_SETUP_SC_RF_NORMAL");
    static const std::pair<DWORD, const char*> kParts[] = {
        {SCHEDULE_MOTION, "_IDS_SETUP_SC_RF_MOTION"},
        {SCHEDULE_SENSOR, "_IDS_SETUP_SC_RF_SENSOR"},
        {SCHEDULE_PRE_ALARM, "_IDS_SETUP_SC_RF_PREALARM"}};
    CString text;
    for (const auto& part : kParts)
        if (dwFlags & part.first)
        {
            if (!text.IsEmpty())
                text += ":";
            text += CLangManager::LoadString(part.second);
        }
    return text;
}

CString CScheduleSetupModel::GetCellText(int nRow, int nHour) const
{
    return CellText(m_pSchedule->GetRecordFlag(m_nCamera, nRow, nHour));
}

int CScheduleSetupModel::GetSplitMinute(int nRow, int nHour) const
{
    return m_pSchedule->GetTimeZone(m_nCamera, nRow, nHour);
}

BOOL CScheduleSetupModel::SetSplitMinute(int nRow, int nHour, long nMinute)
{
    // The sign is tested first, so a negative value does not reach the schedule.
    return nMinute >= 0 && m_pSchedule->SetTimeZone(m_nCamera, nRow, nHour, int(nMinute));
}

int CScheduleSetupModel::GetDisplayMode() const
{
    return m_pSchedule->GetDisplayMode(m_nCamera);
}

void CScheduleSetupModel::SetDisplayMode(int nMode)
{
    m_pSchedule->SetDisplayMode(m_nCamera, nMode);
}

const char* CScheduleSetupModel::DisplayModeKey(int nMode)
{
    return IsExpanded(nMode) ? "_IDS_SETUP_SC_BTN_DISPLAYMODE_ADVANCED"
                             : "_IDS_SETUP_SC_BTN_DISPLAYMODE_SIMPLE";
}

CString CScheduleSetupModel::CameraText(int nCamera)
{
    CString text;
    // The cast hands Format a plain string pointer, since a CString object is not converted when
    // passed through an ellipsis. The number shown is one higher than the index: camera 0 reads as
    // 1.
    text.Format("%s %d", static_cast<LPCSTR>(CLangManager::LoadString("_IDS_SETUP_SC_CAMERA")),
                nCamera + 1);
    return text;
}

// Bit 0 stands for camera 0: with dwShown 0x0F and camera 1 current, the list is 0, 2, 3.
std::vector<int> CScheduleSetupModel::CopyToChoices(DWORD dwShown) const
{
    std::vector<int> cameras;
    for (int camera = 0; camera < SCHEDULE_CAMERAS; ++camera)
        if (camera != m_nCamera && (dwShown & (DWORD(1) << camera)))
            cameras.push_back(camera);
    return cameras;
}

void CScheduleSetupModel::CopyToAll()
{
    for (int camera = 0; camera < SCHEDULE_CAMERAS; ++camera)
        if (camera != m_nCamera)
            m_pSchedule->CopyCamera(m_nCamera, camera);
}

BOOL CScheduleSetupModel::CopyTo(int nCamera)
{
    return m_pSchedule->CopyCamera(m_nCamera, nCamera);
}

std::vector<int> CScheduleSetupModel::RestoreFromChoices() const
{
    // With every bit set no toggle hides a camera, and the current one alone is left out.
    return CopyToChoices(~DWORD(0));
}

BOOL CScheduleSetupModel::RestoreFrom(int nCamera)
{
    // CopyTo with source and target swapped: here the current camera's schedule is the one
    // overwritten.
    return m_pSchedule->CopyCamera(nCamera, m_nCamera);
}

void CScheduleSetupModel::Refuse(const std::string& strPath, const char* pszName,
                                 const std::string& strReason)
{
    std::fprintf(stderr, "setup: the site's \"%s\" is not used: %s\n", pszName, strReason.c_str());
    DiscardSiteFile(strPath);
}

// The raw bytes are kept as the reference because Send compares Build's output with exactly what
// the site had. A refused file empties the reference again.
BOOL CScheduleSetupModel::LoadSchedule()
{
    const std::string path = LocalPath(SCHEDULE_FILE);
    std::string reason;
    if (!ReadSiteFile(path, 0, CSRecordSchedule::MAX_SCHEDULE_FILE, m_scheduleReference))
        return FALSE;
    if (m_pSchedule->Parse(m_scheduleReference.data(), m_scheduleReference.size(), &reason))
        return TRUE;
    Refuse(path, SCHEDULE_FILE, reason);
    m_scheduleReference.clear();
    return FALSE;
}

BOOL CScheduleSetupModel::LoadHolidays()
{
    const std::string path = LocalPath(HOLIDAY_FILE);
    CHolidayManager& holidays = *m_pSchedule->GetHolidayManager();
    std::string reason;
    // The old holidays go before the read, so a file that does not come leaves an empty list and
    // not that of an earlier load.
    holidays.RemoveAll();
    if (!ReadSiteFile(path, 0, CSRecordSchedule::MAX_HOLIDAY_FILE, m_holidayReference))
        return FALSE;
    if (holidays.Parse(m_holidayReference.data(), m_holidayReference.size(), &reason))
        return TRUE;
    Refuse(path, HOLIDAY_FILE, reason);
    m_holidayReference.clear();
    return FALSE;
}

BOOL CScheduleSetupModel::Load()
{
    // Cleared first, so that a failed reload blocks Send even when an earlier load had succeeded.
    m_bLoaded = FALSE;
    if (!m_pSite || !m_pSite->DownloadFile(SCHEDULE_FILE, SIZE_CLASS) ||
        !m_pSite->DownloadFile(HOLIDAY_FILE, SIZE_CLASS))
        return FALSE;
    // A file the station cannot read is not shown as defaults: an edit would send them over
    // what the site has.
    const BOOL schedule = LoadSchedule();
    // LoadHolidays stands first on purpose: with the operands swapped, a refused schedule would
    // skip it and the holidays of an earlier load would stay.
    m_bLoaded = LoadHolidays() && schedule;
    return m_bLoaded;
}

BOOL CScheduleSetupModel::IsScheduleChanged() const
{
    // The comparison is by bytes, so an edit that is taken back counts as no change, provided
    // Build lays the schedule out as the fetched file was.
    return m_bLoaded && m_pSchedule->Build(GetSiteCameras()) != m_scheduleReference;
}

BOOL CScheduleSetupModel::IsHolidayChanged() const
{
    return m_bLoaded && m_pSchedule->GetHolidayManager()->Build() != m_holidayReference;
}

BOOL CScheduleSetupModel::SendSchedule(const std::vector<BYTE>& bytes)
{
    // The local copy is rewritten only with what is sent; the reference moves only on success.
    if (!WriteBlockFile(LocalPath(SCHEDULE_FILE), bytes.data(), DWORD(bytes.size())))
        return FALSE;
    // The full form is sent by file name, which is why the local copy is written first; the
    // 16-channel form is sent from memory.
    if (GetSiteCameras() == SCHEDULE_CAMERAS)
        return m_pSite->UploadFile(SCHEDULE_FILE, SIZE_CLASS);
    return m_pSite->UploadBytes(bytes.data(), int(bytes.size()), SCHEDULE_FILE, SIZE_CLASS);
}

BOOL CScheduleSetupModel::SendHoliday(const std::vector<BYTE>& bytes)
{
    // The upload is not tried when the local copy could not be written.
    return WriteBlockFile(LocalPath(HOLIDAY_FILE), bytes.data(), DWORD(bytes.size())) &&
           m_pSite->UploadFile(HOLIDAY_FILE, SIZE_CLASS);
}

CScheduleSetupModel::tagSENDRESULT CScheduleSetupModel::Send()
{
    tagSENDRESULT result;
    if (!m_bLoaded || !m_pSite)
        return result;
    const std::vector<BYTE> schedule = m_pSchedule->Build(GetSiteCameras());
    const std::vector<BYTE> holiday = m_pSchedule->GetHolidayManager()->Build();
    if (schedule != m_scheduleReference)
    {
        result.bScheduleSent = SendSchedule(schedule);
        result.bFailed = !result.bScheduleSent;
        if (result.bScheduleSent)
            m_scheduleReference = schedule;
    }
    if (!result.bFailed && holiday != m_holidayReference)
    {
        result.bHolidaySent = SendHoliday(holiday);
        result.bFailed = !result.bHolidaySent;
        if (result.bHolidaySent)
            m_holidayReference = holiday;
    }
    // Files the site took but was never told to take over are taken over by the next Send.
    m_bApplyPending = m_bApplyPending || result.bScheduleSent || result.bHolidaySent;
    // If the schedule is stored but the holidays fail, the apply is held back and stays pending.
    // The next Send finds the schedule equal to its reference, sends the holidays and then
    // applies. If just the apply failed, the next Send repeats it without an upload.
    if (!result.bFailed && m_bApplyPending)
    {
        result.bApplied = m_pSite->ApplySetupFiles();
        result.bFailed = !result.bApplied;
        m_bApplyPending = !result.bApplied;
    }
    // The record depends on a stored file and not on the apply, so an upload whose apply failed is
    // still recorded.
    if (result.bScheduleSent || result.bHolidaySent)
        m_pSite->WriteAudit(AUDIT_MESSAGE);
    return result;
}
