// "AutoLogin.dat": user line and scrambled (or hexadecimal) password line.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "sites/AutoLoginFile.h"

#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string user, password;
    ParseAutoLogin(std::string(reinterpret_cast<const char*>(data), size), user, password);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const std::string path = NorvaleFuzzRoot() + "/AutoLogin.dat";
    const auto add = [&](const char* name, const std::string& password)
    {
        WriteAutoLoginFile(path, "admin", password);
        std::ifstream in(path, std::ios::binary);
        seeds.Add(name, std::string(std::istreambuf_iterator<char>(in), {}));
    };
    add("plain", "1234");
    // '5' is the first key character: it scrambles into a NUL, so the line is hexadecimal.
    add("hexadecimal", "5x");
}
