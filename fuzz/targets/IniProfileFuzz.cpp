// INI profiles a user or a site can hand us (language packs, companion settings): the text is
// read as the profile calls read it, with buffers of every size around what the lists need, then
// changed and read back. The calls' file handling (locks, saves) adds nothing that depends on the
// bytes, so the text is parsed straight from the input: no file and no path per input.
#include "FuzzSeeds.h"
#include "win/ProfileText.h"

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
// Key lists read at every size; the others once. Each read scans the section headers again: every
// section at every size made an input of many sections cost as much as a thousand short ones.
constexpr size_t SECTIONS_AT_ALL_SIZES = 4;

// The list of names in a buffer of exactly nSize bytes, so any write past it is caught.
std::vector<std::string> ReadList(const win::ProfileText& profile, LPCSTR section, DWORD nSize)
{
    std::vector<char> buf(nSize);
    DWORD n = profile.GetString(section, nullptr, "", nSize ? buf.data() : nullptr, nSize);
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
std::vector<std::string> ReadListAtAllSizes(const win::ProfileText& profile, LPCSTR section)
{
    std::vector<std::string> full = ReadList(profile, section, MAX_LIST * 2);
    size_t need = 1;
    for (const auto& n : full)
        need += n.size() + 1;
    for (DWORD size : SMALL_SIZES)
        ReadList(profile, section, size);
    if (need <= MAX_LIST)
        for (size_t size = need + 1; size + 16 > need && size >= 1; --size)
            ReadList(profile, section, static_cast<DWORD>(size));
    return full;
}

// A name the profile writes as it is given: the list hands back names without their outer
// blanks, unless a NUL inside one split it.
bool WritesAsGiven(const std::string& name)
{
    return name.empty() || (!strchr(" \t", name.front()) && !strchr(" \t", name.back()));
}

// Sets a key in the first section, reads it back and removes it again, then the section.
void WriteBack(win::ProfileText& profile, const std::string& section)
{
    const char* app = section.c_str();
    if (profile.Write(app, "FuzzKey", "value") && WritesAsGiven(section))
    {
        char value[16] = {};
        profile.GetString(app, "FuzzKey", "", value, sizeof value);
        if (strcmp(value, "value") != 0)
            std::abort();
    }
    profile.Write(app, "FuzzKey", nullptr);
    // Dropping every entry of the section in one pass leaves it none and every section in place.
    const std::vector<std::string> sections = ReadList(profile, nullptr, MAX_LIST * 2);
    if (!profile.ReplaceEntries(app, [](std::string_view) { return true; }, {}) ||
        !profile.Entries(app).empty() || ReadList(profile, nullptr, MAX_LIST * 2) != sections)
        std::abort();
    profile.Write(app, nullptr, nullptr);
}
} // namespace

// No input needs more to reach every line of the parser; longer ones only cost time.
extern "C" const char* NorvaleFuzzDefaultFlags()
{
    return "-max_len=1024";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    win::ProfileText profile(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> sections = ReadListAtAllSizes(profile, nullptr);
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const std::string& section = sections[i];
        for (const auto& key : i < SECTIONS_AT_ALL_SIZES
                                   ? ReadListAtAllSizes(profile, section.c_str())
                                   : ReadList(profile, section.c_str(), MAX_LIST * 2))
        {
            char value[64];
            profile.GetString(section.c_str(), key.c_str(), "none", value, sizeof value);
            profile.GetInt(section.c_str(), key.c_str(), -1);
        }
    }
    // The saved text reads as the same sections.
    if (ReadList(win::ProfileText(profile.Text()), nullptr, MAX_LIST * 2) != sections)
        std::abort();
    if (!sections.empty())
        WriteBack(profile, sections.front());
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // Written by the profile calls' own writer.
    win::ProfileText profile;
    profile.Write("Language", "Code", "ENG");
    profile.Write("Language", "Name", "\"English\"");
    profile.Write("Options", "Port", "0x1F90");
    profile.Write("Options", "Retry", "-3");
    seeds.Add("profile", profile.Text());
    seeds.Add("comments", std::string("\xEF\xBB\xBF; note\n[A]\nk = 'v'\n[B]\n=x\n[]\n"));
}
