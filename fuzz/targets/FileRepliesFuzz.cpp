// The site's replies to file and setup-record requests (401/408 or 402, 404, 834, 836/837,
// 611, 613): downloads, uploads, setup images and the PTZ tables over a real link, each request
// answered by the next piece of the input. Files land in a folder in memory.
#include "FuzzLink.h"
#include "FuzzSite.h"
#include "FuzzSeeds.h"
#include "protocol/SiteCommands.h"
#include "session/ProtocolTimeout.h"
#include "session/SiteFileTransfer.h"
#include "setup/SetupManager.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
bool IsFileReply(int command)
{
    switch (command)
    {
        case SITE_CMD_FILE_DATA:
        case SITE_CMD_FILE_DATA_NO_CAPTURE:
        case SITE_CMD_FILE_FAILED:
        case SITE_CMD_FILE_PUT_OK:
        case SITE_CMD_PTZ_SPEC_DATA:
        case SITE_CMD_PTZ_SPEED_DATA:
        case SITE_CMD_SETUP_DATA:
        case SITE_CMD_SETUP_PUT_OK:
        case SITE_CMD_SETUP_PUT_FAILED:
            return true;
        default:
            return false;
    }
}

// A folder in memory for the downloads, made once: a download per input must not wait on a disk.
const std::string& MemoryFolder()
{
    static const std::string folder = []
    {
        char templ[] = "/dev/shm/norvale-fuzz-files-XXXXXX";
        const char* made = mkdtemp(templ);
        std::string path = made ? made : "/tmp";
        std::atexit([] { std::filesystem::remove_all(MemoryFolder()); });
        return path;
    }();
    return folder;
}

std::string Reply(int command, const std::string& part2)
{
    return CFuzzSite::Piece(CFuzzSite::Packet(command, "", part2));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A reply that never comes costs a millisecond instead of 30 s.
    static const bool scaled = (SetProtocolTimeoutScale(1.0 / 30000), true);
    (void)scaled;
    const char* folder = MemoryFolder().c_str();
    static CFuzzLink link(CFuzzLink::MODE_SITE, CFuzzSite::Packet(SITE_CMD_FILE_FAILED, "", ""));
    CSiteFileTransfer transfer;
    link.Begin(
        data, size,
        [&transfer](const tagPACKET_HEADER& header, const BYTE* body, int bodySize)
        {
            if (IsFileReply(header.nCommand))
                transfer.OnReply(header.nCommand, body, bodySize);
        },
        [&transfer] { transfer.CancelWait(); });
    transfer.SetLink(link.GetLink());
    transfer.DownloadFile("SSYSTEM.DAT", folder, FILE_CLASS_4096);
    transfer.DownloadFile("Camera.ini", folder, FILE_CLASS_8192);
    std::vector<BYTE> image;
    transfer.RequestSetupImage(ST_cfgSiteDesc, SetupManager::GetTypeSize(ST_cfgSiteDesc), image);
    transfer.StoreSetupImage(ST_cfgSiteDesc, image.data(), static_cast<int>(image.size()));
    transfer.UploadBuffer("abc", 3, "Note.txt", FILE_CLASS_12288);
    transfer.DownloadPtzSpecs("Ptzspec.dat", folder, TRUE);
    int speed1 = 0, speed2 = 0, mode = 0;
    transfer.RequestPtzSpeedInfo(1, &speed1, &speed2, &mode);
    link.End();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const int setupSize = SetupManager::GetTypeSize(ST_cfgSiteDesc);
    seeds.Add("all-answered",
              Reply(SITE_CMD_FILE_DATA, std::string(420, 's')) +
                  Reply(SITE_CMD_FILE_DATA_NO_CAPTURE, "[Camera]\r\nCount=16\r\n") +
                  Reply(SITE_CMD_SETUP_DATA, std::string(setupSize, '\0')) +
                  Reply(SITE_CMD_SETUP_PUT_OK, "") + Reply(SITE_CMD_FILE_PUT_OK, "") +
                  Reply(SITE_CMD_PTZ_SPEC_DATA, std::string(PTZ_SPEC_TABLE_SIZE, '\x01')) +
                  Reply(SITE_CMD_PTZ_SPEED_DATA, std::string(16, '\x02')));
    seeds.Add("refusals", Reply(SITE_CMD_FILE_FAILED, "") + Reply(SITE_CMD_SETUP_PUT_FAILED, "") +
                              Reply(SITE_CMD_SETUP_DATA, "short") +
                              Reply(SITE_CMD_SETUP_PUT_FAILED, "") +
                              Reply(SITE_CMD_FILE_FAILED, ""));
    // An older site's system setup file sent empty: it was once copied from no memory at all.
    seeds.Add("empty-system-file", Reply(SITE_CMD_FILE_DATA, ""));
    seeds.Add("stray-then-data",
              CFuzzSite::Piece(CFuzzSite::Packet(SITE_CMD_FILE_PUT_OK, "", "") +
                               CFuzzSite::Packet(SITE_CMD_FILE_DATA, "x", "yz")));
}
