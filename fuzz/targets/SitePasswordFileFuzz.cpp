// A site's password file "DPassword.ini" as the station reads it: the level, the "data" keys and
// the salted hashes they hold.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "tools/QProfile.h"

#include <cstdlib>
#include <string>

namespace
{
// Checking a password derives a hash with the stored work: the fuzzer only checks cheap ones, the
// parser before it runs whatever the file says.
constexpr long kMostFuzzedIterations = 1000;

bool CheapToCheck(const std::string& line)
{
    const size_t first = line.find('$');
    return first != std::string::npos &&
           std::strtol(line.c_str() + first + 1, nullptr, 10) <= kMostFuzzedIterations;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = NorvaleFuzzWriteFile("DPassword.ini", data, size);
    CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
    profile.SetProfileName(path.c_str());
    profile.GetProfileStringA("init", "User", "User3");
    for (int level = CQProfile::FIRST_LEVEL; level <= CQProfile::LAST_LEVEL; ++level)
    {
        const std::string key = "data" + std::to_string(level);
        if (profile.HasPasswd(level) &&
            CheapToCheck(std::string(profile.GetProfileStringA("init", key.c_str(), ""))))
            profile.CheckPasswd(level, "1234");
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const std::string path = NorvaleFuzzRoot() + "/seed-DPassword.ini";
    CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
    profile.SetProfileName(path.c_str());
    profile.WriteProfileStringA("init", "User", "User1");
    profile.WriteProfileStringA("init", "data2", CQProfile::SITE_NO_PASSWORD);
    profile.SavePasswd(1, "1234");
    profile.SavePasswd(3, "9876");
    seeds.Add("levels", NorvaleFuzzReadFile(path));
    seeds.Add("cheap-hash", "[init]\r\nUser=User3\r\ndata1=pbkdf2-sha256$2$00112233$"
                            "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\r\n");
}
