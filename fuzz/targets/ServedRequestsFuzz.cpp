// The requests a peer sends to this station when it serves as a site: live start (100) and stop
// (101), a camera's picture (105), box headers (305) and the index requests it refuses (307,
// 309, 311). The input is the peer's side of the link, sent whole; the station's answers are
// dropped.
#include "FuzzLink.h"
#include "FuzzSite.h"
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "protocol/KeyValueText.h"
#include "protocol/SiteCommands.h"
#include "session/BoxSearchResponder.h"
#include "session/NowScreenController.h"
#include "session/ProtocolTimeout.h"
#include "session/VideoStreamWorker.h"
#include "win/Sync.h"

#include <memory>
#include <string>

namespace
{
void Serve(CVideoStreamWorker& sender, CBoxSearchResponder& responder,
           const tagPACKET_HEADER& header, const BYTE* body, int bodySize)
{
    switch (header.nCommand)
    {
        case SITE_CMD_LIVE_START:
            sender.OnStartRequest(header.nPart1Length, header.nPart2Length, body);
            break;
        case SITE_CMD_LIVE_STOP:
            sender.OnStopRequest();
            break;
        case SITE_CMD_PICTURE_REQUEST:
            sender.OnImageRequest(header.nPart1Length, header.nPart2Length, body);
            break;
        case SITE_CMD_INDEX_305:
            responder.OnBoxHeaderRequest(body, bodySize);
            break;
        case SITE_CMD_INDEX_307:
        case SITE_CMD_INDEX_309:
        case SITE_CMD_INDEX_311:
            responder.OnUnservedRequest(header.nCommand);
            break;
        default:
            break;
    }
}

std::string Int(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// What serves the peer: kept from one input to the next with its link (a sender is a thread).
struct Server
{
    explicit Server(CSiteLink* pLink, CNowScreenController* pPictures) : link(pLink)
    {
        exit = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        // No recorded data here: every box header is refused after its request is read.
        responder.Open((NorvaleFuzzRoot() + "/no-data").c_str());
        responder.SetLink(pLink);
        sender.StartSender(CVideoStreamWorker::MODE_SENDER, exit, pPictures, pLink);
    }
    ~Server()
    {
        sender.Stop();
        WaitForSingleObject(sender.GetEndEvent(), INFINITE);
        CloseHandle(exit);
    }
    CSiteLink* link;
    HANDLE exit;
    CVideoStreamWorker sender{nullptr};
    CBoxSearchResponder responder;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The wait for a camera's picture costs a millisecond, not the peer's patience.
    static const bool scaled = (SetProtocolTimeoutScale(1.0 / 10000), true);
    (void)scaled;
    static CNowScreenController* pictures = []
    {
        auto* made = new CNowScreenController;
        made->CreateQThread(nullptr, 0);
        return made;
    }();
    static CFuzzLink link(CFuzzLink::MODE_PEER, "");
    static std::unique_ptr<Server> server;
    link.Begin(
        data, size,
        [](const tagPACKET_HEADER& header, const BYTE* body, int bodySize)
        { Serve(server->sender, server->responder, header, body, bodySize); },
        [] {});
    if (!server || server->link != link.GetLink())
    {
        server.reset();
        server = std::make_unique<Server>(link.GetLink(), pictures);
    }
    link.Push();
    const bool kept = link.End();
    // Every input starts with the peer's stream stopped.
    server->sender.OnStopRequest();
    if (!kept)
        server.reset();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    CKeyValueText version;
    version.SetString("Version", "1.0");
    std::string text;
    version.Build(text);
    const auto packet = CFuzzSite::Packet;
    seeds.Add("live-and-picture", packet(SITE_CMD_LIVE_START, "", Int(0x0F)) +
                                      packet(SITE_CMD_PICTURE_REQUEST, "", Int(2)) +
                                      packet(SITE_CMD_LIVE_STOP, text, ""));
    seeds.Add("older-station", packet(SITE_CMD_LIVE_START, text + '\0', "\x03\0") +
                                   packet(SITE_CMD_PICTURE_REQUEST, "", Int(40)));
    seeds.Add("index", packet(SITE_CMD_INDEX_305, "", Int(7)) + packet(SITE_CMD_INDEX_305, "", "") +
                           packet(SITE_CMD_INDEX_307, "", Int(1) + Int(2) + Int(3)) +
                           packet(SITE_CMD_INDEX_309, "", "") + packet(SITE_CMD_INDEX_311, "", ""));
}
