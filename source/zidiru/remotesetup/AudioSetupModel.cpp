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
} // namespace

CAudioSetupModel::CAudioSetupModel(CSetupSite* pSite)
    : m_pSite(pSite), m_hardwareRecord(ST_cfgHardware), m_audioRecord(ST_cfgAudio)
{
}

int CAudioSetupModel::ChannelsOfBoards(const tagSITECAPABILITY& capability, uint32_t dwBoardType)
{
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
    LoadSiteModel();
    const BOOL hardware = m_hardwareRecord.Load(*m_pSite);
    const BOOL audio = m_audioRecord.Load(*m_pSite);
    m_audio = CCFGAudio(m_audioRecord.As<tagAUDIOSETUP>());
    const BYTE kind = m_audio.GetCardKind();
    if (kind == CCFGAudio::CARD_FOUR_PER_BOARD || kind == CCFGAudio::CARD_FOUR_PER_BOARD_EX)
    {
        std::memset(&m_capability, 0, sizeof m_capability);
        m_pSite->LoadCapability(reinterpret_cast<BYTE*>(&m_capability));
    }
    return hardware && audio;
}

BOOL CAudioSetupModel::CameraExists(int nCamera) const
{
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
    if (nToggle < 1 || nToggle > CARRIED_TOGGLES || nToggle > GetToggleCount())
        return FALSE;
    return nToggle <= FIRST_CARD_TOGGLES ||
           m_audio.GetCardKind() == CCFGAudio::CARD_EIGHT_CHANNELS ||
           GetChannelCount() > FIRST_CARD_TOGGLES;
}

BOOL CAudioSetupModel::Send(BOOL* pbStored)
{
    if (pbStored)
        *pbStored = FALSE;
    if (!m_pSite || !m_audioRecord.IsLoaded())
        return TRUE;
    m_audioRecord.As<tagAUDIOSETUP>() = m_audio.GetRecord();
    const CSetupItem::Outcome outcome = m_audioRecord.Send(*m_pSite);
    if (outcome == CSetupItem::OUTCOME_STORED)
    {
        if (pbStored)
            *pbStored = TRUE;
        m_pSite->WriteAudit(AUDIT_MESSAGE);
    }
    return outcome != CSetupItem::OUTCOME_FAILED && outcome != CSetupItem::OUTCOME_UNCONFIRMED;
}
