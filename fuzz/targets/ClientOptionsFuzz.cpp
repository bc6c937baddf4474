// The client options "qd3000cA.cfg" and the user-management port file "ClientPort.dat": the
// first byte chooses which file the rest is.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "sites/ClientConfig.h"
#include "sites/PortSettings.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1)
    {
        ParseClientPort(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        return 0;
    }
    const std::string path = NorvaleFuzzWriteFile("qd3000cA.cfg", data + 1, size - 1);
    CClientConfig config;
    config.Load(path);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    CClientConfig config;
    config.SetDefaults();
    const tagCLIENTCONFIG record = config.GetRecord();
    seeds.Add("options", std::string(1, '\0') +
                             std::string(reinterpret_cast<const char*>(&record), sizeof record));
    seeds.Add("client-port", std::string("\1") + "8082");
}
