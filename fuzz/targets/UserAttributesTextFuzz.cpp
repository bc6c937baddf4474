// A user's attributes as the user-management server replies them, made into the text the user
// management page shows: the error text unless the reply holds exactly 52 characters, and never
// more lines than the permissions it names.
#include "FuzzSeeds.h"
#include "remotesetup/UserManagementModel.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const std::vector<CString> functions(CUserManagementModel::FUNCTIONS, CString("F"));
    const std::string text(
        CUserManagementModel::AttributesText(reply, "user", functions, "U ", "F", "C"));
    if (text == "Error Loading User!")
        return 0;
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    // The caption lines, then at most one line per function and camera.
    if (lines > 6 + CUserManagementModel::ATTRIBUTE_LENGTH)
        std::abort();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("admin", std::string(52, '1') + "\n");
    seeds.Add("cameras", std::string(20, '0') + "1" + std::string(30, '0') + "1  \n");
    seeds.Add("short", std::string(51, '1'));
}
