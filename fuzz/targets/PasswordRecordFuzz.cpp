// A site's password file "DPassword.ini" turned into the 1040-byte "DPassword.dat" of older
// sites: every field a text ended by a 0 byte and zero-filled, whatever the file holds.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "remotesetup/PasswordSetupModel.h"
#include "tools/QProfile.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = NorvaleFuzzWriteFile("DPassword.ini", data, size);
    CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
    profile.SetProfileName(path.c_str());
    PasswordRecord record;
    record.fill(0xCC);
    BuildPasswordRecord(profile, "mulberry", record);
    for (int n = 0; n < PASSWORD_RECORD_FIELDS; ++n)
    {
        const BYTE* field = record.data() + n * PASSWORD_RECORD_FIELD;
        const size_t length = strnlen(reinterpret_cast<const char*>(field), PASSWORD_RECORD_FIELD);
        if (length >= PASSWORD_RECORD_FIELD)
            std::abort(); // no end
        for (size_t i = length; i < PASSWORD_RECORD_FIELD; ++i)
            if (field[i])
                std::abort(); // not zero-filled
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const std::string path = NorvaleFuzzRoot() + "/seed-DPassword.ini";
    CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
    profile.SetProfileName(path.c_str());
    profile.WriteProfileStringA("init", "User", "User2");
    profile.SavePasswd(1, "1234");
    profile.SavePasswd(3, "9876");
    seeds.Add("levels", NorvaleFuzzReadFile(path));
    seeds.Add("long-entry", "[init]\r\nUser=User3\r\ndata1=" + std::string(300, 'x') + "\r\n");
}
