// A site's report of a PTZ camera's auxiliary outputs (reply 605): the camera, then one character
// per output. Only a camera of 1 to 32 is taken, and its text is the two digits the console
// compares with its panel's camera.
#include "FuzzSeeds.h"
#include "session/SiteCommander.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BYTE mask = 0;
    std::string camera;
    if (CSiteCommander::ParsePtzAuxStatus(data, int(size), mask, camera))
    {
        int32_t number = 0;
        std::memcpy(&number, data, sizeof number);
        if (number < 1 || number > 32 || camera.size() != 2 || std::stoi(camera) != number)
            __builtin_trap();
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const auto report = [](int32_t camera, const char* outputs)
    {
        std::string body(reinterpret_cast<const char*>(&camera), sizeof camera);
        return body + outputs;
    };
    seeds.Add("camera-1-outputs-1-8", report(1, "10000001"));
    seeds.Add("camera-32-none", report(32, "00000000"));
    seeds.Add("camera-33", report(33, "11111111"));
    seeds.Add("short", report(7, "1"));
}
