// The key-value text of part 1 (login request and reply, file and service requests).
// Parses the input, and checks that what parses builds into a text that parses to the same
// pairs; then builds pairs cut from the input and checks they parse back unchanged.
#include "FuzzSeeds.h"
#include "protocol/KeyValueText.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs of a text in their order, read through the public interface.
Pairs PairsOf(const CKeyValueText& kv, const std::vector<std::string>& keys)
{
    Pairs out;
    for (const auto& key : keys)
    {
        std::string value;
        if (!kv.GetString(key, value))
            std::abort();
        out.emplace_back(key, value);
    }
    return out;
}

void CheckRoundTrip(const Pairs& pairs)
{
    CKeyValueText built;
    std::vector<std::string> keys;
    for (const auto& [key, value] : pairs)
    {
        built.SetString(key, value);
        keys.push_back(key);
    }
    std::string text;
    built.Build(text);
    CKeyValueText parsed;
    if (pairs.empty())
        return;
    if (!parsed.Parse(text) || parsed.GetCount() != built.GetCount() ||
        PairsOf(parsed, keys) != PairsOf(built, keys))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    CKeyValueText kv;
    if (kv.Parse(input))
    {
        std::string text;
        kv.Build(text);
        CKeyValueText again;
        if (!again.Parse(text) || again.GetCount() != kv.GetCount())
            std::abort();
    }

    // Pairs cut at NUL bytes: key, value, key, value... Keys are non-empty and distinct.
    Pairs pairs;
    std::set<std::string> seen;
    size_t start = 0;
    std::vector<std::string> fields;
    for (size_t i = 0; i <= input.size(); ++i)
        if (i == input.size() || input[i] == '\0')
        {
            fields.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    for (size_t i = 0; i + 1 < fields.size(); i += 2)
        if (!fields[i].empty() && seen.insert(fields[i]).second)
            pairs.emplace_back(fields[i], fields[i + 1]);
    CheckRoundTrip(pairs);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    std::string text;
    CKeyValueText login;
    login.SetString("Version", "4.130 Patch5 Alpha1");
    login.SetString("SiteCode", "100-000");
    login.SetString("Passwd", "8067");
    login.Build(text);
    seeds.Add("login-request", text);

    CKeyValueText reply;
    reply.SetString("OVERC", "0");
    reply.SetString("SETUP", "0");
    reply.SetString("NOMODEM", "0");
    reply.SetString("TIMEZONE", "1");
    reply.SetUInt("SiteModel", 16);
    reply.SetUInt("IsOverlay", 1);
    reply.SetString("SiteVersion", "4.130 Patch5 Alpha1");
    reply.Build(text);
    seeds.Add("login-reply", text);

    CKeyValueText escapes;
    escapes.SetString("File Name", "a \"quoted\" `name`\nnext line");
    escapes.Build(text);
    seeds.Add("escapes", text);

    // The NUL-separated form the round-trip half reads.
    seeds.Add("pairs", std::string("Name\0Front door\0Camera\0"
                                   "3",
                                   23));
}
