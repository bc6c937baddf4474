/*
 * Carries the system page's settings between the site and the controls. The constructor fixes from
 * the site's version which form of the files to ask for, Load fetches files and records, the Store
 * methods write the controls' values into the loaded buffers, and Send passes those on. Each Store
 * method does nothing while its file or record is not loaded, so Load has to come first. Values
 * the controls cannot show exactly stay in the buffers until the operator picks something else.
 * The video-loss file has a page model of its own because it also depends on the relay setup.
 */
#include "remotesetup/SystemSetupModel.h"

#include "protocol/SiteVersion.h"

#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupSite.h"
#include "lang/LangManager.h"

#include <cstdint>
#include <cstring>

namespace
{
// A null site counts as too old, so the model then takes the older form and no VIP display.
BOOL AtLeast(CSetupSite* pSite, const char* pszVersion)
{
    return pSite && pSite->IsSiteVersionAtLeast(pszVersion);
}
// A minute list's item, unless it has none or is the one the stored minute showed (a minute off
// the list's steps shows the step below it).
void TakeMinuteItem(BYTE& byMinute, int nItem)
{
    // A stored 37 shows item 3: item 3 coming back leaves 37, item 4 writes 40. Without the
    // comparison, saving an untouched page would turn 37 into 30.
    if (nItem >= 0 && nItem != CSystemSetupModel::MinuteItem(byMinute))
        byMinute = BYTE(nItem * CSystemSetupModel::MINUTE_STEP);
}
// The smallest transfer class, which every one-value file fits.
constexpr int kValueFileSizeClass = 4096;

// The system file as the station builds it: its header, a body of zeros. A shorter file of the
// site is read over it.
tagSYSTEMFILE StationSystemFile()
{
    tagSYSTEMFILE file{};
    std::memcpy(file.header.szHeader, kSystemSetupHeaderText, sizeof kSystemSetupHeaderText);
    file.header.nSize = kSystemSetupHeaderSize;
    return file;
}
} // namespace

// Members are initialised in the order the header declares them, so m_bNewForm has to stand before
// m_system, whose size class it picks (8192 or 4096), and each page model before the references
// taken from it.
CSystemSetupModel::CSystemSetupModel(CSetupSite* pSite)
    : m_pSite(pSite), m_bNewForm(AtLeast(pSite, NEW_FORM_VERSION)),
      m_bVipDisplay(AtLeast(pSite, VIP_DISPLAY_VERSION)),
      m_bBackupSchedule(pSite &&
                        !IsVersionTextBelow(pSite->GetSiteVersion(), BACKUP_SCHEDULE_VERSION)),
      m_model(pSite),
      m_system(m_model.AddFile(SYSTEM_FILE, sizeof(tagSYSTEMFILE),
                               m_bNewForm ? NEW_FORM_SIZE_CLASS : OLD_FORM_SIZE_CLASS)),
      m_watermark(m_model.AddRecord(ST_cfgWatermark)), m_lossModel(pSite),
      m_videoLoss(m_lossModel.AddFile(VIDEO_LOSS_FILE, sizeof(tagVLOSSSETUP)))
{
    // Sites of other releases keep these files shorter or longer: what the page knows of them is
    // edited, the rest is zero or goes back as it came.
    const tagSYSTEMFILE station = StationSystemFile();
    m_system.AllowOtherLengths(&station, sizeof station);
    m_videoLoss.AllowOtherLengths();
}

// The hardware values do not count in the result. The relays do, through IsVideoLossLoaded:
// without them Load returns FALSE even when "VLossSetup.Dat" itself came.
BOOL CSystemSetupModel::Load()
{
    m_model.LoadAll();
    m_outputs.Reset();
    if (m_pSite)
        m_outputs.Load(*m_pSite);
    m_lossModel.LoadAll();
    LoadHardware();
    return IsSystemLoaded() && IsWatermarkLoaded() && IsVideoLossLoaded();
}

// Relays are numbered from 1 while byUse is indexed from 0, so byUse[0] set gives relay 1. The
// list is empty while the outputs are not loaded.
std::vector<int> CSystemSetupModel::GetRelaysInUse() const
{
    std::vector<int> relays;
    for (int output = 0; output < CControlOutputSetup::OUTPUTS; ++output)
        if (m_outputs.m_bLoaded && m_outputs.m_record.byUse[output])
            relays.push_back(output + 1);
    return relays;
}

// Downloads the file into the site's folder, then reads its first dwBytes from there; dwBytes must
// not exceed the four bytes of the value.
int CSystemSetupModel::ReadValueFile(const char* pszName, DWORD dwBytes)
{
    if (!m_pSite || !m_pSite->DownloadFile(pszName, kValueFileSizeClass))
        return -1;
    // Zeroed first because a one-byte read fills just the lowest byte: a video format byte of 3
    // then reads as 3, and 0xFF as 255, not as the -1 of a failure.
    int32_t value = 0;
    if (!ReadBlockFile(m_pSite->GetRemoteFolder() + pszName, &value, dwBytes))
        return -1;
    return value;
}

void CSystemSetupModel::LoadHardware()
{
    // Back to -1 everywhere, so that a value from an earlier load does not outlive a file that
    // fails to come this time.
    m_hardware = tagHARDWARE();
    if (m_bVipDisplay)
    {
        tagSETUPETC etc{};
        if (m_pSite && m_pSite->LoadSetup(ST_cfgSetupEtc, &etc))
            m_hardware.nVipDisplay = etc.byVipDisplay ? 1 : 0;
    }
    else
        m_hardware.nDisplayCard = ReadValueFile("sVga.Dat", 4);
    m_hardware.nControlPort = ReadValueFile("sConPort.Dat", 4);
    m_hardware.nPtzPort = ReadValueFile("PtzPort.Dat", 4);
    m_hardware.nQwdPort = ReadValueFile("qwd102.Dat", 4);
    m_hardware.nVideoFormat = ReadValueFile("sVideoFormat.Dat", 1);
}

// The result is 0, 1 or 2 whatever the site stored: 7 and -1 both give 2. PeriodUnitKey relies on
// this to index its table.
int CSystemSetupModel::ShownPeriod(int32_t nStoredPeriod)
{
    return nStoredPeriod == PERIOD_DAILY || nStoredPeriod == PERIOD_WEEKLY ? int(nStoredPeriod)
                                                                           : PERIOD_MONTHLY;
}

// Stricter than ShownPeriod: a stored 7 is unknown here, so no period button is checked, although
// ShownPeriod treats it as monthly.
BOOL CSystemSetupModel::IsKnownPeriod(int32_t nStoredPeriod)
{
    return nStoredPeriod >= PERIOD_DAILY && nStoredPeriod <= PERIOD_MONTHLY;
}

const char* CSystemSetupModel::PeriodUnitKey(int nPeriod)
{
    static const char* const kUnits[] = {"_IDS_SETUP_SYSTEM_RESTART_ROTATE_DAY",
                                         "_IDS_SETUP_SYSTEM_RESTART_ROTATE_WEEK",
                                         "_IDS_SETUP_SYSTEM_RESTART_ROTATE_MONTH"};
    // Passing the period through ShownPeriod keeps the index inside the three keys.
    return kUnits[ShownPeriod(nPeriod)];
}

BOOL CSystemSetupModel::AreRestartInputsOpen(BOOL bRestartChecked) const
{
    return IsSystemLoaded() && bRestartChecked;
}

CSystemSetupModel::tagHARDWAREITEMS CSystemSetupModel::GetHardwareItems() const
{
    // The port files hold 0 for COM1 and 1 for COM2; anything else is unused.
    auto port = [](int value) {
        return value == 0 ? PORT_ITEM_COM1 : value == 1 ? PORT_ITEM_COM2 : PORT_ITEM_UNUSED;
    };
    tagHARDWAREITEMS items;
    if (m_bVipDisplay)
        items.nDisplay = m_hardware.nVipDisplay;
    else
        items.nDisplay = m_hardware.nDisplayCard < 0 ? 0 : m_hardware.nDisplayCard;
    // The missing file is tested before port() sees it, since port(-1) would give the unused item
    // instead of COM1. The qwd port below has no such test, so a missing file shows it as unused.
    items.nControlPort =
        m_hardware.nControlPort < 0 ? PORT_ITEM_COM1 : port(m_hardware.nControlPort);
    items.nQwdPort = port(m_hardware.nQwdPort);
    items.nPtzPort = m_hardware.nPtzPort < 0 ? 0 : m_hardware.nPtzPort;
    items.nVideoFormat = m_hardware.nVideoFormat == VIDEO_FORMAT_PAL ? VIDEO_FORMAT_ITEM_PAL : 0;
    return items;
}

// Shutdown and restart live in the same file and therefore open and close together. GROUPS is a
// count, not a group, and gives FALSE.
BOOL CSystemSetupModel::IsGroupLoaded(Group group) const
{
    switch (group)
    {
        case GROUP_SHUTDOWN:
        case GROUP_RESTART:
            return IsSystemLoaded();
        case GROUP_WATERMARK:
            return IsWatermarkLoaded();
        case GROUP_VIDEO_LOSS:
            return IsVideoLossLoaded();
        default:
            return FALSE;
    }
}

// The heading is returned even when everything loaded, so this is meant for after Load has
// returned FALSE. Video loss can add two lines, as its file and its relays are tested apart.
CString CSystemSetupModel::GetNotLoadedText() const
{
    // Which group lacks which file or record: a site may simply keep no such file, and asking
    // the operator to open the setup again would not help.
    auto line = [](CString& text, const CString& group, const CString& what)
    { text += "\n" + group + ": " + what; };
    auto quoted = [](const char* name) { return "\"" + CString(name) + "\""; };
    CString text = CLangManager::LoadString("_IDS_REMOTE_SYSTEM_NOT_LOADED");
    if (!IsSystemLoaded())
        line(text,
             CLangManager::LoadString("_IDS_REMOTE_SYSTEM_C_STATIC_SYSOFF") + ", " +
                 CLangManager::LoadString("_IDS_REMOTE_SYSTEM_C_STATIC_RESTART"),
             quoted(SYSTEM_FILE));
    if (!IsWatermarkLoaded())
        line(text, CLangManager::LoadString("_IDS_PPSYSSET_STATIC_WATER_MARK_SET"),
             CLangManager::LoadString("_IDS_REMOTE_SYSTEM_NOT_LOADED_RECORD"));
    const CString loss = CLangManager::LoadString("_IDS_MSG_VIDEO_LOSS");
    if (!IsVideoLossFileLoaded())
        line(text, loss, quoted(VIDEO_LOSS_FILE));
    if (!AreRelaysLoaded())
        line(text, loss, CLangManager::LoadString("_IDS_REMOTE_SYSTEM_NOT_LOADED_OUTPUTS"));
    return text;
}

// A day outside 0 to 6 is ignored. An hour item is the hour itself, as the list starts at 00,
// while a minute item still has to be multiplied by the step.
void CSystemSetupModel::StoreShutdown(int nDay, BOOL bUse, int nHourItem, int nMinuteItem)
{
    if (nDay < 0 || nDay >= DAYS || !IsSystemLoaded())
        return;
    tagSYSTEMSETUP& body = System();
    TakeShownFlag(body.byShutdownUse[nDay], bUse);
    if (nHourItem >= 0)
        body.byShutdownHour[nDay] = BYTE(nHourItem);
    TakeMinuteItem(body.byShutdownMinute[nDay], nMinuteItem);
}

void CSystemSetupModel::StoreOldRestart(BOOL bUse, int nHourItem, int nMinuteItem)
{
    if (!IsSystemLoaded())
        return;
    tagSYSTEMSETUP& body = System();
    TakeShownFlag(body.byRestartUse, bUse);
    if (nHourItem >= 0)
        body.byRestartHour = BYTE(nHourItem);
    TakeMinuteItem(body.byRestartMinute, nMinuteItem);
}

// The shown values are compared with the stored ones before each write, so the body must still
// hold what the controls were filled from.
void CSystemSetupModel::StoreNewRestart(const tagRESTARTINPUT& input)
{
    if (!IsSystemLoaded())
        return;
    tagSYSTEMSETUP& body = System();
    TakeShownFlag(body.byRestartUse, input.bUse);
    body.nRestartEvery = input.nEvery;
    // A period the choices cannot show goes back as it came unless another one is chosen.
    if (input.nPeriod != ShownPeriod(body.nRestartPeriod))
        body.nRestartPeriod = input.nPeriod;
    // A stored hour of 30 is shown as 0, so 0 coming back keeps 30 and 5 writes 5. The minute
    // below follows the same rule.
    if (input.nHour != ShownRestartHour(body.byRestartHour))
        body.byRestartHour = BYTE(input.nHour);
    if (input.nMinute != ShownRestartMinute(body.byRestartMinute))
        body.byRestartMinute = BYTE(input.nMinute);
    // The chosen period decides, not the stored one. A daily schedule reaches neither branch and
    // leaves weekdays and day as loaded.
    if (input.nPeriod == PERIOD_WEEKLY)
    {
        for (int day = 0; day < DAYS; ++day)
            TakeShownFlag(body.byRestartWeekday[day], input.abWeekday[day]);
        body.nRestartDay = 1;
    }
    else if (input.nPeriod == PERIOD_MONTHLY)
        body.nRestartDay = input.nDay;
}

void CSystemSetupModel::StoreWatermark(BOOL bUse, BOOL bShowProof)
{
    if (!IsWatermarkLoaded())
        return;
    TakeShownFlag(Watermark().nUse, bUse);
    TakeShownFlag(Watermark().nShowProof, bShowProof);
}

// Until both file and relays have loaded, the defaults come back: flags off, figures 0.
CSystemSetupModel::tagLOSSINPUT CSystemSetupModel::GetShownVideoLoss()
{
    tagLOSSINPUT shown;
    if (!IsVideoLossLoaded())
        return shown;
    const tagVLOSSSETUP& loss = VideoLoss();
    shown.bAlarm = loss.byAlarmOut != 0;
    shown.bBeep = loss.byBeep != 0;
    shown.nRelay = loss.nRelay;
    shown.nHours = loss.nHours;
    shown.nMinutes = loss.nMinutes;
    shown.nSeconds = loss.nSeconds;
    return shown;
}

// The figures are written without comparison. GetShownVideoLoss hands them out unaltered, so an
// unedited input puts the same values back.
void CSystemSetupModel::StoreVideoLoss(const tagLOSSINPUT& input)
{
    if (!IsVideoLossLoaded())
        return;
    tagVLOSSSETUP& loss = VideoLoss();
    TakeShownFlag(loss.byAlarmOut, input.bAlarm);
    TakeShownFlag(loss.byBeep, input.bBeep);
    loss.nRelay = input.nRelay;
    loss.nHours = input.nHours;
    loss.nMinutes = input.nMinutes;
    loss.nSeconds = input.nSeconds;
}

// Settles the system body first, then sends the two page models and adds up their results.
CSetupPageModel::tagSENDRESULT CSystemSetupModel::Send()
{
    if (IsSystemLoaded())
    {
        tagSYSTEMSETUP& body = System();
        // These corrections are made on every send, whether or not the operator edited anything: a
        // loaded disk figure of 3 or -1 leaves as 10.
        body.byZero = 0;
        // A figure below the site's least (negative ones too) would stop its disk changes.
        if (body.nChangeDiskValue < MIN_CHANGE_DISK_VALUE)
            body.nChangeDiskValue = MIN_CHANGE_DISK_VALUE;
    }
    CSetupPageModel::tagSENDRESULT result = m_model.Send(nullptr);
    // The file may have loaded while its relays did not. Its model is then left unsent, and the
    // group is counted as one not loaded.
    if (IsVideoLossLoaded())
    {
        result += m_lossModel.Send(nullptr);
    }
    else
        ++result.nNotLoaded;
    // Tested after both sends are added up, so a store in either one leaves a single audit record.
    if (result.Stored() && m_pSite)
        m_pSite->WriteAudit(AUDIT_MESSAGE);
    return result;
}
