// What a site hands the system and site information pages: "sSystem.dat" in the whole form of
// newer sites and in the form the station builds for older ones, the video-loss alarm file and
// the one-value files, and the site description, clock setting and display option records; each
// loaded, edited and sent as the pages do. And the station's time source's answer.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "devicesetup/SetupSite.h"
#include "protocol/SiteVersion.h"
#include "remotesetup/SiteInfoModel.h"
#include "remotesetup/SystemSetupModel.h"
#include "setup/SetupManager.h"
#include "tools/ServerTime.h"

#include <cstring>
#include <string>

namespace
{
// First byte of an input: what the rest is.
enum Kind
{
    SYSTEM_FILE_NEW,
    SYSTEM_FILE_OLD,
    VIDEO_LOSS_FILE,
    SITE_INFO_RECORDS,
    TIME_SERVER_REPLY,
    KINDS
};

// A site that answers every file and record with the input, as it stands.
class CInputSite : public CSetupSite
{
public:
    CInputSite(const uint8_t* data, size_t size, const char* pszVersion)
        : m_data(reinterpret_cast<const char*>(data), size), m_version(pszVersion)
    {
    }
    BOOL IsOpen() const override { return TRUE; }
    BOOL LoadSetup(int nType, void* pRecord) override
    {
        const size_t size = size_t(SetupManager::GetTypeSize(nType));
        if (m_data.size() < size)
            return FALSE;
        std::memcpy(pRecord, m_data.data(), size);
        return TRUE;
    }
    BOOL SaveSetup(int, const void*) override { return TRUE; }
    BOOL DownloadFile(LPCSTR pszName, int) override
    {
        NorvaleFuzzWriteFile(pszName, reinterpret_cast<const uint8_t*>(m_data.data()),
                             m_data.size());
        return TRUE;
    }
    BOOL UploadFile(LPCSTR, int) override { return TRUE; }
    std::string GetRemoteFolder() const override { return NorvaleFuzzRoot() + "/"; }
    std::string GetSiteVersion() const override { return m_version; }
    BOOL IsSiteVersionAtLeast(LPCSTR pszRequired) const override
    {
        return IsVersionAtLeast(m_version, pszRequired);
    }
    BOOL WriteAudit(LPCSTR) override { return TRUE; }

private:
    std::string m_data;
    const char* m_version;
};

void ReadSystem(CInputSite& site)
{
    CSystemSetupModel model(&site);
    model.Load();
    if (model.IsSystemLoaded())
        model.System().nRestartEvery += 1;
    if (model.IsVideoLossLoaded())
        model.VideoLoss().byBeep ^= 1;
    (void)model.GetRelaysInUse();
    model.Send();
}

void ReadSiteInfo(CInputSite& site)
{
    CSiteInfoModel model(&site);
    model.Load();
    if (model.IsDescriptionLoaded())
        (void)strnlen(model.Description().szServiceNote, sizeof model.Description().szServiceNote);
    if (model.IsClockScheduleLoaded())
        model.ClockSchedule().dwEvery += 1;
    model.Send();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Kind kind = Kind(data[0] % KINDS);
    if (kind == TIME_SERVER_REPLY)
    {
        long long seconds = 0;
        ParseSntpReply(data + 1, size - 1, &seconds);
        return 0;
    }
    CInputSite site(data + 1, size - 1, kind == SYSTEM_FILE_OLD ? "4.020" : "4.130 Patch5 Alpha1");
    if (kind == SITE_INFO_RECORDS)
        ReadSiteInfo(site);
    else
        ReadSystem(site);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagSYSTEMFILE file{};
    std::memcpy(file.header.szHeader, kSystemSetupHeaderText, sizeof kSystemSetupHeaderText);
    file.header.nSize = kSystemSetupHeaderSize;
    file.body.nChangeDiskValue = 10;
    file.body.nRestartPeriod = 1;
    file.body.nRestartEvery = 3;
    std::string system(1 + sizeof file, '\0');
    std::memcpy(&system[1], &file, sizeof file);
    system[0] = char(SYSTEM_FILE_NEW);
    seeds.Add("system-file-new", system);
    system[0] = char(SYSTEM_FILE_OLD);
    seeds.Add("system-file-old", system);

    tagVLOSSSETUP loss{1, 1, {}, 2, 0, 10, 5};
    std::string lossInput(1 + sizeof loss, '\0');
    lossInput[0] = char(VIDEO_LOSS_FILE);
    std::memcpy(&lossInput[1], &loss, sizeof loss);
    seeds.Add("video-loss-file", lossInput);

    tagSITEDESC desc{};
    std::strcpy(desc.szSiteCode, "100-000");
    std::strcpy(desc.szSiteName, "Depot");
    std::string info(1 + sizeof desc, '\0');
    info[0] = char(SITE_INFO_RECORDS);
    std::memcpy(&info[1], &desc, sizeof desc);
    seeds.Add("site-info-records", info);

    std::string reply(1 + 48, '\0');
    reply[0] = char(TIME_SERVER_REPLY);
    reply[1] = 0x24;        // version 4, server
    reply[2] = 2;           // stratum
    reply[41] = char(0xEC); // 2026
    seeds.Add("time-server-reply", reply);
}
