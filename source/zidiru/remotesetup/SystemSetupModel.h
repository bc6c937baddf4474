// CSystemSetupModel: what the system page loads and sends, apart from its controls: the site's
// system file "sSystem.dat" (shutdown and restart times), the watermark record (type 20), the
// video-loss alarm file "VLossSetup.Dat" with the relays it may drive, and the site's hardware
// values the page only shows. User-interface thread.
#pragma once

#include "devicesetup/ControlOutputSetup.h"
#include "devicesetup/SetupPageModel.h"
#include "setup/SetupRecords.h"

#include <vector>

// "sSystem.dat" as the station holds it locally, whatever form the site keeps.
struct tagSYSTEMFILE
{
    tagSYSFILEHEADER header;
    tagSYSTEMSETUP body;
};
static_assert(sizeof(tagSYSTEMFILE) == 464);

class CSystemSetupModel
{
public:
    // Sites from this version keep the restart schedule by period and the whole system file.
    static constexpr char NEW_FORM_VERSION[] = "4.120 Alpha4";
    // Sites from this version show their VIP display state instead of their display card.
    static constexpr char VIP_DISPLAY_VERSION[] = "4.130 Alpha13";
    // Sites from this version keep backup schedules.
    static constexpr char BACKUP_SCHEDULE_VERSION[] = "4.025";
    static constexpr int NEW_FORM_SIZE_CLASS = 8192;
    static constexpr int OLD_FORM_SIZE_CLASS = 4096;
    // The site changes disks at no less than this figure.
    static constexpr int32_t MIN_CHANGE_DISK_VALUE = 10;
    static constexpr char SYSTEM_FILE[] = "sSystem.dat";
    static constexpr char VIDEO_LOSS_FILE[] = "VLossSetup.Dat";
    static constexpr char AUDIT_MESSAGE[] = "System setup change";

    // The site's hardware as its one-value files say (shown only); -1 where a file did not come.
    struct tagHARDWARE
    {
        int nDisplayCard = -1; // "sVga.Dat"
        int nVipDisplay = -1;  // byte 1 of type 35, for sites that have it
        int nControlPort = -1; // "sConPort.Dat"
        int nPtzPort = -1;     // "PtzPort.Dat"
        int nQwdPort = -1;     // "qwd102.Dat"
        int nVideoFormat = -1; // "sVideoFormat.Dat"
    };

    static constexpr int DAYS = 7;
    // Restart periods of the newer form.
    static constexpr int PERIOD_DAILY = 0;
    static constexpr int PERIOD_WEEKLY = 1;
    static constexpr int PERIOD_MONTHLY = 2;
    // The shutdown and restart minutes' lists step by this much.
    static constexpr int MINUTE_STEP = 10;
    // The hour lists hold 00 to 23, the minute lists 00 to 50.
    static constexpr int HOUR_ITEMS = 24;
    static constexpr int MINUTE_ITEMS = 60 / MINUTE_STEP;
    // The video-loss alarm's seconds the list offers (a typed figure is taken too).
    static constexpr int LOSS_SECONDS[] = {1, 3, 5, 10, 20, 30, 40, 50};
    // The restart's "every" and day edits take this many digits.
    static constexpr int RESTART_DIGITS = 2;
    // The ports' lists: unused, COM1, COM2.
    static constexpr int PORT_ITEM_UNUSED = 0;
    static constexpr int PORT_ITEM_COM1 = 1;
    static constexpr int PORT_ITEM_COM2 = 2;
    // The video format file's value of PAL, the second item of its list; anything else is NTSC.
    static constexpr int VIDEO_FORMAT_PAL = 3;
    static constexpr int VIDEO_FORMAT_ITEM_PAL = 1;

    // The control groups a file or record that did not load leaves disabled.
    enum Group
    {
        GROUP_SHUTDOWN,
        GROUP_RESTART,
        GROUP_WATERMARK,
        GROUP_VIDEO_LOSS,
        GROUPS,
    };

    // The items the site hardware lists show; -1 none.
    struct tagHARDWAREITEMS
    {
        int nDisplay = -1;
        int nControlPort = -1;
        int nPtzPort = -1;
        int nQwdPort = -1;
        int nVideoFormat = -1;
    };

    // What the video-loss controls show and give back.
    struct tagLOSSINPUT
    {
        BOOL bAlarm = FALSE;
        BOOL bBeep = FALSE;
        int32_t nRelay = 0;
        int32_t nHours = 0;
        int32_t nMinutes = 0;
        int32_t nSeconds = 0;
    };

    // What the restart controls of the newer form show.
    struct tagRESTARTINPUT
    {
        BOOL bUse = FALSE;
        int nPeriod = PERIOD_DAILY;
        int32_t nEvery = 0;
        int nHour = 0;
        int nMinute = 0;
        BOOL abWeekday[DAYS] = {};
        int32_t nDay = 0;
    };

    explicit CSystemSetupModel(CSetupSite* pSite);
    CSystemSetupModel(const CSystemSetupModel&) = delete;
    CSystemSetupModel& operator=(const CSystemSetupModel&) = delete;

    // Loads everything; TRUE when the system file, the watermark and the video-loss alarm came.
    BOOL Load();
    BOOL IsNewForm() const { return m_bNewForm; }
    BOOL HasVipDisplay() const { return m_bVipDisplay; }
    BOOL HasBackupSchedule() const { return m_bBackupSchedule; }

    BOOL IsSystemLoaded() const { return m_system.IsLoaded(); }
    BOOL IsWatermarkLoaded() const { return m_watermark.IsLoaded(); }
    // Only with the file and the relays it names.
    BOOL IsVideoLossLoaded() const { return IsVideoLossFileLoaded() && AreRelaysLoaded(); }
    BOOL IsVideoLossFileLoaded() const { return m_videoLoss.IsLoaded(); }
    BOOL AreRelaysLoaded() const { return m_outputs.m_bLoaded; }
    tagSYSTEMSETUP& System() { return m_system.As<tagSYSTEMFILE>().body; }
    tagWATERMARK& Watermark() { return m_watermark.As<tagWATERMARK>(); }
    tagVLOSSSETUP& VideoLoss() { return m_videoLoss.As<tagVLOSSSETUP>(); }
    // The relays in use (1-16) that the alarm may drive.
    std::vector<int> GetRelaysInUse() const;
    const tagHARDWARE& GetHardware() const { return m_hardware; }
    // The hardware's values as the items of the page's lists: the display card (or the VIP
    // display's state), the ports, the video format; a file that did not come shows the list's
    // default (the control card's port COM1, the others their first item).
    tagHARDWAREITEMS GetHardwareItems() const;
    // TRUE when the group's file or record loaded and its controls may take edits.
    BOOL IsGroupLoaded(Group group) const;
    // The box that names what did not load and the groups it leaves disabled.
    CString GetNotLoadedText() const;

    // The item a minute list shows for a stored minute (past the list: none).
    static int MinuteItem(BYTE byMinute) { return byMinute / MINUTE_STEP; }
    // The restart time the newer form's picker shows: an hour or minute past the clock shows 0.
    static int ShownRestartHour(BYTE byHour) { return byHour < 24 ? byHour : 0; }
    static int ShownRestartMinute(BYTE byMinute) { return byMinute < 60 ? byMinute : 0; }
    // TRUE when a period button shows the stored period checked (others check none).
    static BOOL IsKnownPeriod(int32_t nStoredPeriod);
    // The language key of the restart's unit for a period (days, weeks, months).
    static const char* PeriodUnitKey(int nPeriod);
    // The newer form's restart inputs are open while the file loaded and restarting is checked.
    BOOL AreRestartInputsOpen(BOOL bRestartChecked) const;
    // The station's display type: its setting's text read as the check, and written from it.
    static BOOL IsAlternateDisplay(const CString& strSetting) { return strSetting == "1"; }
    static const char* DisplayTypeSetting(BOOL bAlternate) { return bAlternate ? "1" : "0"; }

    // The period the restart controls show for the stored one: daily and weekly as they are,
    // anything else monthly.
    static int ShownPeriod(int32_t nStoredPeriod);
    // One weekday's shutdown from its check and lists (a list without a selection, -1, keeps
    // the stored value, and so does a minute list left on the item it showed).
    void StoreShutdown(int nDay, BOOL bUse, int nHourItem, int nMinuteItem);
    // The older form's single restart time from its lists, as above.
    void StoreOldRestart(BOOL bUse, int nHourItem, int nMinuteItem);
    // The newer form's restart schedule: a weekly one takes its weekdays and day 1, a monthly
    // one its day; what the period does not use stays as loaded, and an hour or minute left as
    // the picker showed it keeps the stored one.
    void StoreNewRestart(const tagRESTARTINPUT& input);
    // What the watermark's checks show: unchecked while the record did not load.
    BOOL IsWatermarkUsed() { return IsWatermarkLoaded() && Watermark().nUse != 0; }
    BOOL IsProofShown() { return IsWatermarkLoaded() && Watermark().nShowProof != 0; }
    // The watermark's checks.
    void StoreWatermark(BOOL bUse, BOOL bShowProof);
    // What the video-loss controls show for the loaded file, and what they give back: a flag left
    // as shown keeps its byte.
    tagLOSSINPUT GetShownVideoLoss();
    void StoreVideoLoss(const tagLOSSINPUT& input);

    // Sends what loaded and changed; the audit record follows a store.
    CSetupPageModel::tagSENDRESULT Send();

private:
    void LoadHardware();
    // The first bytes of a one-value file, -1 when it did not come.
    int ReadValueFile(const char* pszName, DWORD dwBytes);

    CSetupSite* const m_pSite;
    const BOOL m_bNewForm;
    const BOOL m_bVipDisplay;
    const BOOL m_bBackupSchedule;
    CSetupPageModel m_model;
    CSetupFile& m_system;
    CSetupRecord& m_watermark;
    // Apart: it is sent only when the relays it names loaded too.
    CSetupPageModel m_lossModel;
    CSetupFile& m_videoLoss;
    CControlOutputSetup m_outputs;
    tagHARDWARE m_hardware;
};
