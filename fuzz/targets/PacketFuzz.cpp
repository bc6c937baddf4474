// A packet as a peer sends it: a 12-byte header (command, part 1 length, part 2 length) and
// the body. Goes through the header check, the receive buffer and the part-1 text reader, and
// checks that what the buffer hands back is what it was given.
#include "FuzzSeeds.h"
#include "protocol/KeyValueText.h"
#include "session/PacketBuffer.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Packets larger than this are only checked, not copied: the fuzzer's inputs are small anyway.
constexpr int MAX_COPIED_BODY = 1 << 20;

std::string Packet(int command, const std::string& part1, const std::string& part2)
{
    tagPACKET_HEADER header{command, static_cast<int32_t>(part1.size()),
                            static_cast<int32_t>(part2.size())};
    std::string out(reinterpret_cast<const char*>(&header), PACKET_HEADER_SIZE);
    return out + part1 + part2;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < PACKET_HEADER_SIZE)
        return 0;
    tagPACKET_HEADER header;
    std::memcpy(&header, data, PACKET_HEADER_SIZE);
    const uint8_t* body = data + PACKET_HEADER_SIZE;
    const int total = static_cast<int>(std::min<size_t>(size, MAX_COPIED_BODY));

    CPacketBuffer buffer;
    const BOOL valid = IsValidPacketHeader(header);
    const BOOL stored = buffer.Store(&header, body, total);
    if (stored)
    {
        if (!valid)
            std::abort();
        tagPACKET_HEADER out{};
        BYTE* outBody = nullptr;
        int outSize = 0;
        if (!buffer.Take(&out, &outBody, &outSize) || std::memcmp(&out, &header, sizeof out) != 0 ||
            outSize != total - PACKET_HEADER_SIZE ||
            (outSize > 0 && std::memcmp(outBody, body, outSize) != 0))
            std::abort();
        std::string text;
        if (GetPart1Text(outBody, header.nPart1Length, text))
        {
            CKeyValueText kv;
            kv.Parse(text);
        }
        delete[] outBody;
    }

    // The same bytes as a packet to send, built piece by piece.
    if (valid && header.nPart1Length + header.nPart2Length <= total - PACKET_HEADER_SIZE)
    {
        CPacketBuffer send;
        if (send.Begin(header.nCommand, header.nPart1Length, header.nPart2Length) == 0)
        {
            send.AppendPart1(body, header.nPart1Length);
            send.AppendPart2(body + header.nPart1Length, header.nPart2Length);
            send.AppendExtra(body, total - PACKET_HEADER_SIZE);
            BYTE* raw = nullptr;
            int rawSize = 0;
            if (send.TakeRaw(&raw, &rawSize) &&
                (rawSize != PACKET_HEADER_SIZE + header.nPart1Length + header.nPart2Length ||
                 std::memcmp(raw, data, rawSize) != 0))
                std::abort();
            delete[] raw;
        }
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    CKeyValueText login;
    login.SetString("Version", "4.130 Patch5 Alpha1");
    login.SetString("SiteCode", "100-000");
    login.SetString("Passwd", "8067");
    std::string text;
    login.Build(text);
    seeds.Add("login", Packet(101, text + '\0', ""));
    seeds.Add("login-reply", Packet(201, std::string("OVERC \"0\" SiteModel \"16\"", 25) + '\0',
                                    std::string(32, '\x11')));
    seeds.Add("header-only", Packet(15, "", ""));
    seeds.Add("part2-only", Packet(611, "", std::string(64, '\x7f')));
}
