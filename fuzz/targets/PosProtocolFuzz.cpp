// The point-of-sale terminals' text stream: its first byte chooses where the stream is cut into
// two receive blocks; every message is taken out, and the parser keeps within its limits.
#include "FuzzSeeds.h"
#include "live/PosDvrProtocolParser.h"

#include <cstring>
#include <string>

namespace
{
// Pads the name with spaces to NAME_CHARS, or cuts a longer one, then adds the arguments and the
// closing 0.
std::string Message(const std::string& name, const std::string& arguments)
{
    std::string text = name;
    text.resize(PosDvrProtocolParser::NAME_CHARS, ' ');
    return text + arguments + std::string(1, '\0');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Taken before the first byte is dropped, so the split can equal the length left: with 10
    // bytes and a first byte of 19 it is 9, and the second block is empty.
    const size_t split = data[0] % size;
    ++data, --size;
    PosDvrProtocolParser parser;
    PosDvrPacket packet;
    for (const auto& [from, count] :
         {std::pair<size_t, size_t>{0, std::min(split, size)},
          std::pair<size_t, size_t>{std::min(split, size), size - std::min(split, size)}})
    {
        if (!parser.Append(data + from, count))
            return 0;
        // Emptied after each block, so a message cut by the split waits for the second one.
        while (parser.HasMessage())
        {
            const int result = parser.Parse(packet);
            if (result < 0 || result > PosDvrProtocolParser::RESULT_NONE ||
                !std::memchr(packet.szDisplay, 0, sizeof packet.szDisplay) ||
                packet.strInfo.size() > PosDvrProtocolParser::TOKEN_CHARS)
                __builtin_trap();
        }
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // The leading 5 cuts the stream inside the name, after "possh".
    seeds.Add("show", "\x05" + Message("posshow", "3,2010,10,21,9,30,0"));
    seeds.Add("set-display", "\x20" + Message("posset", "1,10,20,30,40,50,AND|Smart,60") +
                                 Message("posdisplay", "2,TOTAL 12.50,CASH"));
    // Puts a message shorter than the name field between two full ones.
    seeds.Add("info-clear-short", "\x0b" + Message("POSGetInfo", "4,SALES") + std::string("pos") +
                                      '\0' + Message("posclear", "7"));
}
