// The login reply a site sends (201 with its keys, site id and time zone; refusals 206-208):
// three logins over a real link, each request answered by the next piece of the input.
#include "FuzzLink.h"
#include "FuzzPackets.h"
#include "FuzzSite.h"
#include "FuzzSeeds.h"
#include "protocol/SiteCommands.h"
#include "session/ProtocolTimeout.h"
#include "session/SiteContext.h"
#include "session/SiteLogin.h"

#include <string>

extern CSiteContext* g_pSiteContext;

namespace
{
// Logins per input: a refusal, a retry, and one more after a late or broken reply.
constexpr int LOGINS = 3;

bool IsLoginReply(int command)
{
    return command == SITE_CMD_LOGIN_OK || command == SITE_CMD_LOGIN_REFUSED_1 ||
           command == SITE_CMD_LOGIN_REFUSED_2 || command == SITE_CMD_LOGIN_REFUSED_3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every request ends with its answer or a refusal; a wait that runs out is a fault of the
    // link, and costs 100 ms instead of 30 s.
    static const bool scaled = (SetProtocolTimeoutScale(1.0 / 300), true);
    (void)scaled;
    static CSiteContext context;
    g_pSiteContext = &context;
    static CFuzzLink link(CFuzzLink::MODE_SITE,
                          CFuzzSite::Packet(SITE_CMD_LOGIN_REFUSED_1, "", ""));
    CSiteLogin login;
    link.Begin(
        data, size,
        [&login](const tagPACKET_HEADER& header, const BYTE* body, int)
        {
            if (IsLoginReply(header.nCommand))
                login.OnReply(body, header.nPart2Length, header.nPart1Length, header.nCommand);
        },
        [&login] { login.Cancel(); });
    login.SetLink(link.GetLink());
    for (int i = 0; i < LOGINS; ++i)
    {
        GUID siteId{};
        std::string version;
        BYTE zone[16];
        const bool more = link.Request([&] { login.Login(&siteId, &version, "100-000", "8067"); });
        login.GetTimeZone(zone);
        if (!more)
            break;
    }
    link.End();
    g_pSiteContext = nullptr;
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const std::string id(16, '\x11'), zone(16, '\x22');
    const auto reply = [](const std::string& part1, const std::string& part2)
    { return CFuzzSite::Piece(CFuzzSite::Packet(SITE_CMD_LOGIN_OK, part1, part2)); };
    seeds.Add("accepted", reply(FuzzKeys({{"SiteVersion", "4.130 Patch5 Alpha1"},
                                          {"SiteModel", "16"},
                                          {"IsOverlay", "1"},
                                          {"TIMEZONE", "1"}}),
                                id + zone));
    seeds.Add("refused-then-accepted",
              CFuzzSite::Piece(CFuzzSite::Packet(SITE_CMD_LOGIN_REFUSED_1, "", "")) +
                  CFuzzSite::Piece(CFuzzSite::Packet(SITE_CMD_LOGIN_REFUSED_3, "", "")) +
                  reply(FuzzKeys({{"SiteVersion", "4.020"}}), id));
    seeds.Add("over-users", reply(FuzzKeys({{"OVERC", "1"}, {"SETUP", "1"}}), id));
    seeds.Add("time-zone-missing", reply(FuzzKeys({{"TIMEZONE", "1"}, {"NOMODEM", "0"}}), id));
    seeds.Add("no-nul", reply("SiteModel \"7\"", id));
    seeds.Add("short-id", reply(FuzzKeys({{"SiteModel", "4"}}), std::string(8, '\x33')));
}
