// Replies of an older site on the LAN command link (acknowledgement header and body, the
// now-screen header and its pictures), from a peer on the loopback: each is read and acted on
// as the station's link does.
#include "FuzzPeer.h"
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "session/CommLAN.h"
#include "session/OlderLanFormat.h"
#include "win/Message.h"
#include "win/Time.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace
{
// Replies read from one input; the link ends long before on anything the fuzzer makes.
constexpr int MAX_REPLIES = 16;
constexpr DWORD CONNECT_WAIT_MS = 2000;

// Dispatches the socket notices until the link is up. One notice at a time: a peer that sends
// little and closes has its close noticed right behind the connect, and the link is up only
// between the two. Waits for the next notice instead of sleeping.
void PumpUntilUp(CCommLAN& link)
{
    const DWORD start = GetTickCount();
    while (!link.IsLinkUp() && GetTickCount() - start < CONNECT_WAIT_MS)
    {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, CONNECT_WAIT_MS, QS_ALLINPUT);
    }
}

template <typename T> std::string Bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string Ack(uint16_t command, const std::string& body)
{
    LAN_ACK_HEADER header{command, static_cast<uint16_t>(body.size())};
    return Bytes(header) + body;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pictures an input names are filed under the working folder: the target's own root.
    static const bool moved = chdir(NorvaleFuzzRoot().c_str()) == 0;
    (void)moved;
    static CFuzzPeer peer;
    peer.Serve(data, size);
    {
        CCommLAN link;
        link.SetWaitSeconds(1, 1);
        link.Connect(peer.GetPort(), "127.0.0.1");
        PumpUntilUp(link);
        for (int i = 0; i < MAX_REPLIES && link.ReceiveCommandAck(0); ++i)
            link.ProcessAck();
        link.Disconnect();
    }
    peer.Finish();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("login-version-dates", Ack(4, std::string("PASSIN") + '\0') +
                                         Ack(100, std::string("4130") + '\0') +
                                         Ack(101, std::string("2026121420261201") + '\0'));
    seeds.Add("ptz-aux-and-outputs",
              Ack(7, std::string("031010") + '\0') + Ack(8, std::string("10100110") + '\0'));
    LAN_NOWSCREEN_HEADER now{};
    now.count = 2;
    now.sizes[0] = 4;
    now.sizes[1] = 3;
    std::strcpy(now.names[0], "cam01.jpg");
    std::strcpy(now.names[1], "cam02.jpg");
    seeds.Add("now-screen", Ack(3, "") + Bytes(now) + "abcd" + "xyz");
}
