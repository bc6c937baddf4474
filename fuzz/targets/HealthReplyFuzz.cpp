// Health-check replies a recorder (or anyone on the network) sends to the monitor: each input
// is one datagram, handed to a list of watched servers from two senders, one known and one not.
// The known server must end in the state its reply text names.
#include "FuzzSeeds.h"
#include "monitor/RemoteSystemRecType.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RemoteSystemList list = []
    {
        RemoteSystemList l;
        l.push_back(std::make_unique<RemoteSystemRecType>("127.0.0.1", "loop"));
        l.back()->OpenSocket();
        return l;
    }();
    const char* text = reinterpret_cast<const char*>(data);
    int length = static_cast<int>(std::min<size_t>(size, 64 * 1024));
    DispatchReply(list, inet_addr("127.0.0.9"), text, length); // nobody's: dropped
    DispatchReply(list, inet_addr("127.0.0.1"), text, length);
    if (length == 0)
        return 0;
    // The reply text runs to the first 0 byte or the most a reply holds.
    size_t used = strnlen(text, std::min<size_t>(size, 1024));
    std::string reply(text, used);
    BYTE expected = reply == "DVROK"          ? RemoteSystemRecType::Active
                    : reply == "DVRCAMFAILED" ? RemoteSystemRecType::CamerasFailed
                    : reply == "DVRSHUTDOWN"  ? RemoteSystemRecType::ShuttingDown
                                              : RemoteSystemRecType::Unknown;
    if (list.front()->State != expected)
        std::abort();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("ok", std::string("DVROK"));
    seeds.Add("cam-failed", std::string("DVRCAMFAILED"));
    seeds.Add("shutdown", std::string("DVRSHUTDOWN\0junk", 16));
    seeds.Add("other", std::string("DVROK\r\n"));
}
