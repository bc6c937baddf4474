#include "monitor/VigiloSettings.h"

#include "monitor/RSData.h"

#include "win/PortNumber.h"
#include "win/TextCase.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{
constexpr int kMaxPort = 0xFFFF;

// "Address12" -> true for the prefix "Address" (case ignored, as the profile compares keys).
bool IsNumberedKey(std::string_view key, std::string_view prefix)
{
    if (key.size() <= prefix.size() || !win::SameIgnoringCase(key.substr(0, prefix.size()), prefix))
        return false;
    for (size_t i = prefix.size(); i < key.size(); ++i)
        if (!isdigit(static_cast<unsigned char>(key[i])))
            return false;
    return true;
}

// The keys that make up the list: the count and every numbered address and name.
bool IsListKey(std::string_view key)
{
    return win::SameIgnoringCase(key, "NumItems") || IsNumberedKey(key, "Address") ||
           IsNumberedKey(key, "DisplayName");
}
// A port of the settings; the default when it is missing or names no port (win::ParsePort).
int ReadPort(const CSettingsFile& file, const char* pszKey, int nDefault)
{
    const CString text = TrimBlanks(file.ReadString(kVigiloSection, pszKey, ""));
    return win::PortSetting(pszKey, text.str(), nDefault);
}
} // namespace

CString TrimBlanks(const CString& text)
{
    const std::string& s = text.str();
    size_t begin = 0, end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ')
        --end;
    return CString(s.data() + begin, static_cast<int>(end - begin));
}

bool IsValidPort(long long value)
{
    return value >= 1 && value <= kMaxPort;
}

void LoadHealthSettings(const CSettingsFile& file)
{
    RSData::DelayedResponseThreshold = file.ReadInteger(kVigiloSection, "DelayedResponseThreshold",
                                                        kDefaultDelayedResponseThreshold);
    RSData::NonResponsiveThreshold =
        file.ReadInteger(kVigiloSection, "NonResponsiveThreshold", kDefaultNonResponsiveThreshold);
    RSData::PollPort = ReadPort(file, "PollPort", kDefaultPollPort);
    RSData::ResponsePort = ReadPort(file, "ResponsePort", kDefaultResponsePort);
}

RemoteSystemList LoadServerList(const CSettingsFile& file)
{
    // The section is read once and looked up by key: a file read per key made a long list
    // cost the square of its length.
    const CSettingsFile::Entries entries = file.ReadSection(kVigiloSection);
    std::unordered_map<std::string, const std::string*> values;
    values.reserve(entries.size());
    for (const auto& [key, value] : entries)
        values.emplace(win::Lower(key), &value); // the first of equal keys counts
    const auto read = [&](const std::string& key)
    {
        auto found = values.find(key);
        return found == values.end() ? CString() : TrimBlanks(found->second->c_str());
    };
    // Every record needs an address key of its own: a count beyond the entries finds no more.
    const long long count = std::min<long long>(file.ReadInteger(kVigiloSection, "NumItems", 0),
                                                static_cast<long long>(entries.size()));
    RemoteSystemList list;
    for (long long n = 1; n <= count; ++n)
    {
        std::string number = std::to_string(n);
        CString address = read("address" + number);
        if (address.IsEmpty())
            continue;
        list.push_back(
            std::make_unique<RemoteSystemRecType>(address, read("displayname" + number)));
    }
    return list;
}

bool SaveServerList(CSettingsFile& file, const RemoteSystemList& list)
{
    CSettingsFile::Entries entries;
    entries.reserve(2 * list.size() + 1);
    entries.emplace_back("NumItems", std::to_string(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
    {
        std::string number = std::to_string(i + 1);
        entries.emplace_back("Address" + number, list[i]->Address.str());
        entries.emplace_back("DisplayName" + number, list[i]->DisplayName.str());
    }
    // Every list key goes, however many there were, and the new ones follow in one save.
    return file.ReplaceEntries(kVigiloSection, IsListKey, entries);
}
