// What a site hands the audio page: its audio record (type 31) and hardware record (type 2) and
// its capability block, each taken from the input; the page's rules for the toggles of every
// card kind read and the record sent back as the page does.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "devicesetup/SetupSite.h"
#include "protocol/SiteCapability.h"
#include "remotesetup/AudioSetupModel.h"
#include "setup/CfgAudio.h"
#include "setup/SetupManager.h"
#include "setup/SetupRecords.h"

#include <cstring>
#include <string>

namespace
{
// A site whose records are slices of the input: type 31 first, type 2 after it.
class CInputSite : public CSetupSite
{
public:
    CInputSite(const uint8_t* data, size_t size) : m_data(reinterpret_cast<const char*>(data), size)
    {
    }
    BOOL IsOpen() const override { return TRUE; }
    BOOL LoadSetup(int nType, void* pRecord) override
    {
        const size_t size = size_t(SetupManager::GetTypeSize(nType));
        const size_t offset = nType == ST_cfgAudio ? 0 : sizeof(tagAUDIOSETUP);
        if (m_data.size() < offset + size)
            return FALSE;
        std::memcpy(pRecord, m_data.data() + offset, size);
        return TRUE;
    }
    BOOL SaveSetup(int, const void*) override { return TRUE; }
    BOOL DownloadFile(LPCSTR, int) override { return FALSE; }
    BOOL UploadFile(LPCSTR, int) override { return FALSE; }
    std::string GetRemoteFolder() const override { return NorvaleFuzzRoot() + "/"; }
    std::string GetSiteVersion() const override { return "4.130 Patch4"; }
    BOOL IsSiteVersionAtLeast(LPCSTR) const override { return TRUE; }
    BOOL WriteAudit(LPCSTR) override { return TRUE; }

private:
    std::string m_data;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CCFGAudio audio;
    if (audio.Parse(data, size))
        (void)audio.IsAudioSave();
    // The boards of a capability block, as many as it claims.
    if (size >= sizeof(tagSITECAPABILITY))
    {
        tagSITECAPABILITY capability{};
        std::memcpy(&capability, data, sizeof capability);
        (void)CAudioSetupModel::ChannelsOfBoards(capability, SITE_BOARD_QVC3300);
    }
    CInputSite site(data, size);
    CAudioSetupModel model(&site);
    model.Load();
    for (int camera = 0; camera <= CAudioSetupModel::MAX_CAMERAS + 1; ++camera)
    {
        (void)model.CameraExists(camera);
        (void)model.IsToggleCarried(camera);
    }
    (void)model.GetToggleCount();
    (void)model.GetCardText();
    (void)model.GetCameraList();
    (void)model.GetListSelection();
    // Every toggle and the list turned over, as an operator would.
    CAudioSetupModel::tagCONTROLS controls;
    for (int toggle = 1; toggle <= CAudioSetupModel::CARRIED_TOGGLES; ++toggle)
    {
        controls.abRecord[toggle - 1] = !model.IsRecordChecked(toggle);
        controls.abLive[toggle - 1] = !model.IsLiveChecked(toggle);
    }
    controls.nListCamera = int(size % (CAudioSetupModel::MAX_CAMERAS + 2)) - 1;
    controls.bListLive = (size & 1) != 0;
    model.TakeControls(controls);
    model.Send();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    for (BYTE kind : {BYTE(CCFGAudio::CARD_SINGLE_CHANNEL), BYTE(CCFGAudio::CARD_EIGHT_CHANNELS),
                      BYTE(CCFGAudio::CARD_FOUR_PER_BOARD)})
    {
        tagAUDIOSETUP audio{};
        audio.byCardKind = kind;
        audio.byAudioSave = 1;
        audio.dwSaveMask = 0x3;
        audio.dwLiveMask = 0x1;
        tagHWSETUP hardware{};
        for (int camera = 0; camera < 8; ++camera)
            hardware.byCamera[camera] = 1;
        std::string input(reinterpret_cast<const char*>(&audio), sizeof audio);
        input.append(reinterpret_cast<const char*>(&hardware), sizeof hardware);
        seeds.Add("card-" + std::to_string(int(kind)), input);
    }
}
