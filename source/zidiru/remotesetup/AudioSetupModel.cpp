/*
 * Turns the site's audio record into two camera masks, one for recording and one for live sound,
 * and turns the operator's choices back into that record. Load fills the masks and, for the card
 * kinds that count boards, the capability block; the toggle and list queries work out from these
 * and from the hardware record what the page can show. TakeControls puts the same queries to the
 * same state to learn which bits the operator could have changed, so the controls must be read
 * before anything is loaded again. Send then writes the masks into the record.
 */
#include "remotesetup/AudioSetupModel.h"

#include "devicesetup/SetupSite.h"
#include "lang/LangManager.h"
#include "session/SiteModelCameras.h"
#include "setup/SetupRecords.h"

#include <algorithm>
#include <cstring>

namespace
{
// A camera is on when the low four bits of its byte are not all zero.
constexpr BYTE kCameraOnBits = 0x0F;

// Camera 1 is bit 0 and camera 32 is bit 31. Callers must keep the number within 1 to 32, since a
// shift by a negative count or by 32 and more is undefined.
DWORD Bit(int nCamera)
{
    return DWORD(1) << (nCamera - 1);
}
} // namespace

CAudioSetupModel::CAudioSetupModel(CSetupSite* pSite)
    : m_pSite(pSite), m_hardwareRecord(ST_cfgHardware), m_audioRecord(ST_cfgAudio)
{
}

int CAudioSetupModel::ChannelsOfBoards(const tagSITECAPABILITY& capability, uint32_t dwBoardType)
{
    // The count comes from the site, so it is clamped before it bounds an array index; a negative
    // count gives no boards. Three boards of the wanted type give 12 channels.
    const int boards = std::clamp(int(capability.nBoardCount), 0, SITE_CAPABILITY_MAX_BOARDS);
    int channels = 0;
    for (int board = 0; board < boards; ++board)
        if (capability.dwBoardType[board] == dwBoardType)
            channels += CHANNELS_PER_BOARD;
    return channels;
}

BOOL CAudioSetupModel::LoadSiteModel()
{
    tagSETUPSITEMODEL site;
    // A failure leaves the earlier count in place, which is 16 before the first success.
    if (!m_pSite->GetSiteModel(&site))
        return FALSE;
    m_nCameras = AudioPageCameraCount(site.nSiteModel);
    return TRUE;
}

BOOL CAudioSetupModel::Load()
{
    if (!m_pSite)
        return FALSE;
    m_bLive = m_pSite->IsSiteVersionAtLeast(LIVE_VERSION);
    // The result is not part of Load's answer: without a site model the page still works with the
    // count it has.
    LoadSiteModel();
    // Both loads run before their results are combined, so a missing hardware record does not keep
    // the audio record from being loaded.
    const BOOL hardware = m_hardwareRecord.Load(*m_pSite);
    const BOOL audio = m_audioRecord.Load(*m_pSite);
    m_audio = CCFGAudio(m_audioRecord.As<tagAUDIOSETUP>());
    m_dwRecord = m_audio.GetMaskAudioSave();
    m_dwLive = m_audio.GetMaskAudioLive();
    const BYTE kind = m_audio.GetCardKind();
    if (kind == CCFGAudio::CARD_FOUR_PER_BOARD || kind == CCFGAudio::CARD_FOUR_PER_BOARD_EX)
    {
        // Cleared first because the result of the load is not checked: if nothing is filled in, no
        // boards are counted instead of those of an earlier load.
        std::memset(&m_capability, 0, sizeof m_capability);
        m_pSite->LoadCapability(reinterpret_cast<BYTE*>(&m_capability));
    }
    return hardware && audio;
}

BOOL CAudioSetupModel::CameraExists(int nCamera) const
{
    // The order of the tests matters: the range check keeps the index within 0 to 31 before the
    // camera's byte is read.
    return m_hardwareRecord.IsLoaded() && nCamera >= 1 && nCamera <= MAX_CAMERAS &&
           (m_hardwareRecord.ReferenceAs<tagHWSETUP>().byCamera[nCamera - 1] & kCameraOnBits) != 0;
}

int CAudioSetupModel::GetChannelCount() const
{
    switch (m_audio.GetCardKind())
    {
        case CCFGAudio::CARD_FOUR_PER_BOARD:
            return ChannelsOfBoards(m_capability, SITE_BOARD_QVC3300);
        case CCFGAudio::CARD_FOUR_PER_BOARD_EX:
            return ChannelsOfBoards(m_capability, SITE_BOARD_QVC6612A);
        default:
            return 0;
    }
}

int CAudioSetupModel::GetToggleCount() const
{
    if (m_audio.GetCardKind() == CCFGAudio::CARD_EIGHT_CHANNELS)
        return EIGHT_CHANNELS;
    // Nine boards would have 36 channels, but there is no camera for a toggle above 32.
    return std::min(GetChannelCount(), MAX_CAMERAS);
}

CString CAudioSetupModel::GetCardText() const
{
    const CString channels = CLangManager::LoadString("_IDS_USE_AUDIO_CHANNEL");
    CString text;
    switch (m_audio.GetCardKind())
    {
        case CCFGAudio::CARD_SINGLE_CHANNEL:
            return channels + "1";
        case CCFGAudio::CARD_EIGHT_CHANNELS:
            return channels + "8";
        case CCFGAudio::CARD_FOUR_PER_BOARD:
        case CCFGAudio::CARD_FOUR_PER_BOARD_EX:
            // These kinds say that the card is a board type, not that such a board is present, so
            // a count of 0 gets its own text.
            if (GetChannelCount() == 0)
                return m_audio.GetCardKind() == CCFGAudio::CARD_FOUR_PER_BOARD
                           ? "QVC-3300(s) is(are) not found"
                           : "QVC-6612A(s) is(are) not found";
            text.Format("%s %d", static_cast<LPCSTR>(channels), GetChannelCount());
            return text;
        default:
            return "Not found audio capture card";
    }
}

BOOL CAudioSetupModel::IsToggleCarried(int nToggle) const
{
    // With two four-channel boards toggles 1 to 8 are carried. With four boards 16 toggles are
    // shown, but 9 to 16 are not carried. The single-channel card has a toggle count of 0, so it
    // carries none.
    if (nToggle < 1 || nToggle > CARRIED_TOGGLES || nToggle > GetToggleCount())
        return FALSE;
    // GetChannelCount is 0 for the eight-channel kind, which is why that kind is tested by itself.
    return nToggle <= FIRST_CARD_TOGGLES ||
           m_audio.GetCardKind() == CCFGAudio::CARD_EIGHT_CHANNELS ||
           GetChannelCount() > FIRST_CARD_TOGGLES;
}

BOOL CAudioSetupModel::IsSingleChannel() const
{
    return m_audio.GetCardKind() == CCFGAudio::CARD_SINGLE_CHANNEL;
}

CAudioSetupModel::tagTOGGLE CAudioSetupModel::GetRecordToggle(int nToggle) const
{
    tagTOGGLE toggle;
    const int shown = IsSingleChannel() ? 0 : GetToggleCount();
    toggle.bShow = nToggle >= 1 && nToggle <= shown;
    // A toggle whose camera has no bit carried to the record would do nothing: it is shown with
    // its channel but cannot be used.
    toggle.bEnable = toggle.bShow && CameraExists(nToggle) && IsToggleCarried(nToggle);
    return toggle;
}

CAudioSetupModel::tagTOGGLE CAudioSetupModel::GetLiveToggle(int nToggle) const
{
    // Starts from the record toggle, so a live toggle is never shown or enabled where the record
    // toggle of the same camera is not.
    tagTOGGLE toggle = GetRecordToggle(nToggle);
    toggle.bShow = toggle.bShow && m_bLive;
    toggle.bEnable = toggle.bEnable && m_bLive;
    return toggle;
}

BOOL CAudioSetupModel::IsRecordChecked(int nToggle) const
{
    // IsToggleCarried comes first because it rejects numbers outside 1 to 8 before Bit shifts by
    // them.
    return IsToggleCarried(nToggle) && (m_dwRecord & Bit(nToggle)) && CameraExists(nToggle);
}

BOOL CAudioSetupModel::IsLiveChecked(int nToggle) const
{
    // A live toggle from 5 to 8 can therefore show checked although its camera is off and the
    // toggle itself is disabled.
    const BOOL followsMaskAlone = nToggle > FIRST_CARD_TOGGLES;
    return IsToggleCarried(nToggle) && (m_dwLive & Bit(nToggle)) &&
           (CameraExists(nToggle) || followsMaskAlone);
}

std::vector<CAudioSetupModel::tagLISTITEM> CAudioSetupModel::GetCameraList() const
{
    // This item is always there, so the list is never empty and selection 0 is always a valid
    // index.
    std::vector<tagLISTITEM> items = {{"Not Record", NO_CAMERA}};
    for (int camera = 1; camera <= m_nCameras && camera <= MAX_CAMERAS; ++camera)
        if (CameraExists(camera))
        {
            CString text;
            text.Format("%2d", camera);
            items.push_back({text, camera});
        }
    return items;
}

int CAudioSetupModel::GetListSelection() const
{
    const std::vector<tagLISTITEM> items = GetCameraList();
    // Starts at 1 because item 0 holds NO_CAMERA, which Bit cannot shift by. With cameras 1 and 4
    // on and a record mask of 0x0C, camera 3 is not listed and the result is item 2, camera 4.
    for (size_t item = 1; item < items.size(); ++item)
        if (m_dwRecord & Bit(items[item].nCamera))
            return int(item);
    return 0;
}

BOOL CAudioSetupModel::IsListLiveChecked() const
{
    return m_audio.IsAudioSave() && m_dwLive != 0;
}

void CAudioSetupModel::TakeControls(const tagCONTROLS& controls)
{
    DWORD record = m_dwRecord, live = m_dwLive;
    if (IsSingleChannel())
    {
        // The list as it was shown: a record it cannot show (a camera off or beyond the count,
        // live bits of other cameras) goes back as it came unless the operator chose otherwise.
        const std::vector<tagLISTITEM> items = GetCameraList();
        if (controls.nListCamera == items[size_t(GetListSelection())].nCamera &&
            controls.bListLive == IsListLiveChecked())
            return;
        const BOOL camera = controls.nListCamera >= 1 && controls.nListCamera <= MAX_CAMERAS;
        // The list can name one camera only, so all other bits go: camera 3 with its live box
        // checked sets both masks to 0x04, and "Not Record" clears both.
        record = camera ? Bit(controls.nListCamera) : 0;
        live = camera && controls.bListLive ? record : 0;
    }
    else
        for (int toggle = 1; toggle <= CARRIED_TOGGLES; ++toggle)
        {
            if (!IsToggleCarried(toggle))
                continue;
            const DWORD bit = Bit(toggle);
            // Only an enabled toggle is read, because a disabled one may not show its bit. With
            // record mask 0x05 and camera 3 off, toggle 3 shows unchecked; unchecking toggle 1
            // leaves 0x04, and the bit of camera 3 survives.
            if (GetRecordToggle(toggle).bEnable)
                record = controls.abRecord[toggle - 1] ? record | bit : record & ~bit;
            if (GetLiveToggle(toggle).bEnable)
                live = controls.abLive[toggle - 1] ? live | bit : live & ~bit;
        }
    // The switch follows the record mask once the operator changed a mask; until then it stays
    // as the site has it, whatever the masks say.
    if (record == m_dwRecord && live == m_dwLive)
        return;
    m_dwRecord = record;
    m_dwLive = live;
    // Live bits do not count here: a record mask of 0 turns the switch off even when some cameras
    // are set live.
    m_audio.SetAudioSave(m_dwRecord != 0);
}

BOOL CAudioSetupModel::Send(BOOL* pbStored)
{
    if (pbStored)
        *pbStored = FALSE;
    // Having nothing to send counts as success. The check also keeps a record that never came, and
    // is zero, from overwriting the site's settings.
    if (!m_pSite || !m_audioRecord.IsLoaded())
        return TRUE;
    // The masks are held apart from m_audio while the page is in use, so they must go into it
    // before its record is copied out for sending.
    m_audio.SetMaskAudioSave(m_dwRecord);
    m_audio.SetMaskAudioLive(m_dwLive);
    m_audioRecord.As<tagAUDIOSETUP>() = m_audio.GetRecord();
    const CSetupItem::Outcome outcome = m_audioRecord.Send(*m_pSite);
    if (outcome == CSetupItem::OUTCOME_STORED)
    {
        if (pbStored)
            *pbStored = TRUE;
        m_pSite->WriteAudit(AUDIT_MESSAGE);
    }
    // An unchanged record is a success too, though pbStored stays FALSE; a store the site did not
    // confirm is reported as a failure.
    return outcome != CSetupItem::OUTCOME_FAILED && outcome != CSetupItem::OUTCOME_UNCONFIRMED;
}
