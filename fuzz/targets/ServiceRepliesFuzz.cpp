// The replies of a site's services and the notices it sends unasked, as the session thread acts
// on them: clock (792, 794/795), capabilities (831), text (839), backup size (853), results
// (652/654), event log (843), relays and sensors (603/609/608), port change (810), PTZ aux status
// (605), index abort (304) and whatever else arrives. The input is the stream of packets the link
// hands over: a header and the body it announces (a packet the input cannot fill never arrives).
#include "FuzzPackets.h"
#include "FuzzSeeds.h"
#include "protocol/SiteCommands.h"
#include "protocol/SiteLog.h"
#include "session/ServiceManager.h"

#include <string>

namespace
{
// Packets of one input; a flood beyond it is the same flood.
constexpr int MAX_PACKETS = 4096;

std::string Packet(int command, const std::string& part1, const std::string& part2)
{
    const int32_t header[3] = {command, static_cast<int32_t>(part1.size()),
                               static_cast<int32_t>(part2.size())};
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + part1 + part2;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        CServiceManager session;
        session.SetLogWindow(FuzzLogWindow());
        ForEachFuzzPacket(data, size, MAX_PACKETS,
                          [&session](const tagPACKET_HEADER& header, BYTE* body, int bodySize)
                          { session.DispatchReceived(header, body, bodySize); });
        session.DropPayload();
        SYSTEMTIME time;
        session.TakeSiteTime(&time);
        BYTE capability[84];
        session.GetCapability(capability);
    }
    PumpFuzzMessages();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    SYSTEMTIME time{2026, 12, 2, 15, 10, 30, 0, 0};
    tagLOGREPLYHEADER logHead{0, 2, 9};
    seeds.Add("replies",
              Packet(SITE_CMD_CLOCK_DATA, "", FuzzBytes(time)) +
                  Packet(SITE_CMD_CAPABILITY_DATA, "", std::string(84, '\x01')) +
                  Packet(SITE_CMD_TEXT_REPLY, "", std::string("READY") + '\0') +
                  Packet(SITE_CMD_BACKUP_SIZE, "", "\x10\0\0\0") +
                  Packet(SITE_CMD_RESULT_DATA, FuzzKeys({{"RESULT", "1"}}), "\x07\0\0\0") +
                  Packet(SITE_CMD_RESULT_VALUE, FuzzKeys({{"RESULT", "0"}}), ""));
    seeds.Add("log", Packet(SITE_CMD_LOG_DATA, "",
                            FuzzBytes(logHead) + std::string(2 * sizeof(tagSITELOG), 'l')));
    seeds.Add("notices",
              Packet(SITE_CMD_CLOCK_SET_OK, "", "") + Packet(SITE_CMD_CLOCK_SET_FAILED, "", "") +
                  Packet(SITE_CMD_PORT_CHANGED, "", "") +
                  Packet(SITE_CMD_RELAY_STATUS, "", "\x05\0\0\0") +
                  Packet(SITE_CMD_RELAY_STATUS_2, "", "\x01\0\0\0") +
                  Packet(SITE_CMD_SENSOR_ALARM, "", "\x02\0\0\0") +
                  Packet(SITE_CMD_PTZ_AUX_STATUS, "", "031010") +
                  Packet(SITE_CMD_LOG_WRITE_ACK, "", "") + Packet(SITE_CMD_INDEX_ABORT, "", ""));
    // A text reply without a body: its text was once read from no memory at all.
    seeds.Add("empty-text-reply", Packet(SITE_CMD_TEXT_REPLY, "", ""));
    seeds.Add("short-bodies", Packet(SITE_CMD_CLOCK_DATA, "x", "yz") +
                                  Packet(SITE_CMD_CAPABILITY_DATA, "", "short") +
                                  Packet(SITE_CMD_TEXT_REPLY, "", "no end") +
                                  Packet(SITE_CMD_RESULT_DATA, "RESULT", "") +
                                  Packet(SITE_CMD_BACKUP_SIZE, "", "\x01"));
}
