// The emergency message a site sends on a connection of its own (site code, password, display
// time, camera).
#include "FuzzSeeds.h"
#include "shell/MainApp.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tagEMERGENCYMSG msg;
    if (CMainApp::ParseEmergencyMessage(data, size, msg))
    {
        // What is handed on is in range and ends inside its field.
        if (!std::memchr(msg.szSiteCode, 0, sizeof msg.szSiteCode) || msg.nCamera >= 32 ||
            msg.nDisplayTime < 0)
            __builtin_trap();
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagEMERGENCYMSG msg{};
    std::strcpy(msg.szSiteCode, "100-000");
    std::strcpy(msg.szAddress, "127.0.0.1");
    msg.nPassword = 8067;
    msg.nDisplayTime = 30;
    msg.nCamera = 3;
    seeds.Add("camera-3", &msg, sizeof msg);
    std::strcpy(msg.szSiteCode, "A");
    msg.nDisplayTime = 0;
    msg.nCamera = 0;
    seeds.Add("camera-0", &msg, sizeof msg);
}
