// INI profiles a user or a site can hand us (language packs, companion settings): the file is
// read through the profile calls, with buffers of every size around what the lists need, then
// changed and read back.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "win/File.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Sizes tried beside the exact size of each list.
constexpr DWORD SMALL_SIZES[] = {0, 1, 2, 3, 8};
// A list longer than this is read only at the small sizes and its own.
constexpr size_t MAX_LIST = 4096;

// The list of names in a buffer of exactly nSize bytes, so any write past it is caught.
std::vector<std::string> ReadList(LPCSTR section, DWORD nSize, const std::string& path)
{
    std::vector<char> buf(nSize);
    DWORD n = GetPrivateProfileString(section, nullptr, "", nSize ? buf.data() : nullptr, nSize,
                                      path.c_str());
    if (nSize == 0)
        return {};
    if (n > nSize - 1 || buf[n] != '\0')
        std::abort();
    std::vector<std::string> names;
    for (DWORD pos = 0; pos < n;)
    {
        std::string name(buf.data() + pos);
        names.push_back(name);
        pos += static_cast<DWORD>(name.size()) + 1;
    }
    return names;
}

// Every size from the list's full length down to a few bytes short of it.
std::vector<std::string> ReadListAtAllSizes(LPCSTR section, const std::string& path)
{
    std::vector<std::string> full = ReadList(section, MAX_LIST * 2, path);
    size_t need = 1;
    for (const auto& n : full)
        need += n.size() + 1;
    for (DWORD size : SMALL_SIZES)
        ReadList(section, size, path);
    if (need <= MAX_LIST)
        for (size_t size = need + 1; size + 16 > need && size >= 1; --size)
            ReadList(section, static_cast<DWORD>(size), path);
    return full;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = NorvaleFuzzWriteFile("profile.ini", data, size);
    std::vector<std::string> sections = ReadListAtAllSizes(nullptr, path);
    for (const auto& section : sections)
    {
        for (const auto& key : ReadListAtAllSizes(section.c_str(), path))
        {
            char value[64];
            GetPrivateProfileString(section.c_str(), key.c_str(), "none", value, sizeof value,
                                    path.c_str());
            GetPrivateProfileInt(section.c_str(), key.c_str(), -1, path.c_str());
        }
    }
    if (!sections.empty())
    {
        const char* section = sections.front().c_str();
        WritePrivateProfileString(section, "FuzzKey", "value", path.c_str());
        char value[16] = {};
        GetPrivateProfileString(section, "FuzzKey", "", value, sizeof value, path.c_str());
        WritePrivateProfileString(section, "FuzzKey", nullptr, path.c_str());
        WritePrivateProfileString(section, nullptr, nullptr, path.c_str());
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // Written by the profile calls themselves.
    std::string dir = NorvaleFuzzRoot();
    std::string path = dir + "/seed.ini";
    WritePrivateProfileString("Language", "Code", "ENG", path.c_str());
    WritePrivateProfileString("Language", "Name", "\"English\"", path.c_str());
    WritePrivateProfileString("Options", "Port", "0x1F90", path.c_str());
    WritePrivateProfileString("Options", "Retry", "-3", path.c_str());
    seeds.Add("profile", NorvaleFuzzReadFile(path));
    seeds.Add("comments", std::string("\xEF\xBB\xBF; note\n[A]\nk = 'v'\n[B]\n=x\n[]\n"));
}
