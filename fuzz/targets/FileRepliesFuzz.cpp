// The site's replies to file and setup-record requests (401/408 or 402, 404, 834, 836/837,
// 611, 613): downloads, uploads, setup images and the PTZ tables over a real link, each request
// answered by the next piece of the input.
#include "FuzzLink.h"
#include "FuzzSite.h"
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "protocol/SiteCommands.h"
#include "session/ProtocolTimeout.h"
#include "session/SiteFileTransfer.h"
#include "setup/SetupManager.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
std::string Reply(int command, const std::string& part2)
{
    return CFuzzSite::Piece(CFuzzSite::Packet(command, "", part2));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every request ends with its answer or a refusal; a wait that runs out is a fault of the
    // link, and costs 100 ms instead of 30 s.
    static const bool scaled = (SetProtocolTimeoutScale(1.0 / 300), true);
    (void)scaled;
    // The downloads land in the target's root, which is in memory.
    static const std::string folder = NorvaleFuzzRoot();
    static CFuzzLink link(CFuzzLink::MODE_SITE, CFuzzSite::Packet(SITE_CMD_FILE_FAILED, "", ""));
    CSiteFileTransfer transfer;
    link.Begin(
        data, size,
        [&transfer](const tagPACKET_HEADER& header, const BYTE* body, int bodySize)
        {
            if (CSiteFileTransfer::IsReply(header.nCommand))
                transfer.OnReply(header.nCommand, body, bodySize);
        },
        [&transfer] { transfer.CancelWait(); });
    transfer.SetLink(link.GetLink());
    std::vector<BYTE> image;
    int speed1 = 0, speed2 = 0, mode = 0;
    const std::function<void()> calls[] = {
        [&] { transfer.DownloadFile("SSYSTEM.DAT", folder.c_str(), FILE_CLASS_4096); },
        [&] { transfer.DownloadFile("Camera.ini", folder.c_str(), FILE_CLASS_8192); },
        [&] {
            transfer.RequestSetupImage(ST_cfgSiteDesc, SetupManager::GetTypeSize(ST_cfgSiteDesc),
                                       image);
        },
        [&] { transfer.StoreSetupImage(ST_cfgSiteDesc, image.data(), int(image.size())); },
        [&] { transfer.UploadBuffer("abc", 3, "Note.txt", FILE_CLASS_12288); },
        [&] { transfer.DownloadPtzSpecs("Ptzspec.dat", folder.c_str(), TRUE); },
        [&] { transfer.RequestPtzSpeedInfo(1, &speed1, &speed2, &mode); },
    };
    // Each answered by the next piece; they stop once the pieces are used up.
    for (const auto& call : calls)
        if (!link.Request(call))
            break;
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
