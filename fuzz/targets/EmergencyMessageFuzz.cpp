// The emergency message a site sends on a connection of its own (address, site code, camera).
#include "FuzzSeeds.h"
#include "shell/MainApp.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char address[16];
    char siteCode[8];
    int camera = -1;
    if (CMainApp::ParseEmergencyMessage(data, size, address, siteCode, camera))
    {
        // What is handed on ends inside its fields.
        if (!std::memchr(address, 0, sizeof address) || !std::memchr(siteCode, 0, sizeof siteCode))
            __builtin_trap();
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagEMERGENCYMSG msg{};
    std::strcpy(msg.szAddress, "127.0.0.1");
    std::strcpy(msg.szSiteCode, "100-000");
    msg.nCamera = 3;
    seeds.Add("camera-3", &msg, sizeof msg);
    std::strcpy(msg.szAddress, "10.20.30.40");
    std::strcpy(msg.szSiteCode, "A");
    msg.nCamera = 0;
    seeds.Add("camera-0", &msg, sizeof msg);
}
