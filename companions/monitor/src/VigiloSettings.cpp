#include "monitor/VigiloSettings.h"

#include "monitor/RSData.h"

#include "win/File.h"

#include <cctype>
#include <cstring>
#include <strings.h>
#include <string>

namespace
{
constexpr int kMaxPort = 0xFFFF;

// "Address12" -> true for the prefix "Address".
bool IsNumberedKey(const CString& key, const char* prefix)
{
    const std::string& k = key.str();
    size_t n = strlen(prefix);
    if (k.size() <= n || strncasecmp(k.c_str(), prefix, n) != 0)
        return false;
    for (size_t i = n; i < k.size(); ++i)
        if (!isdigit(static_cast<unsigned char>(k[i])))
            return false;
    return true;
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
    RSData::PollPort = file.ReadInteger(kVigiloSection, "PollPort", kDefaultPollPort);
    RSData::ResponsePort = file.ReadInteger(kVigiloSection, "ResponsePort", kDefaultResponsePort);
}

RemoteSystemList LoadServerList(const CSettingsFile& file)
{
    RemoteSystemList list;
    int count = file.ReadInteger(kVigiloSection, "NumItems", 0);
    for (int n = 1; n <= count; ++n)
    {
        std::string number = std::to_string(n);
        CString address =
            TrimBlanks(file.ReadString(kVigiloSection, ("Address" + number).c_str(), ""));
        if (address.IsEmpty())
            continue;
        CString name =
            TrimBlanks(file.ReadString(kVigiloSection, ("DisplayName" + number).c_str(), ""));
        list.push_back(std::make_unique<RemoteSystemRecType>(address, name));
    }
    return list;
}

bool SaveServerList(CSettingsFile& file, const RemoteSystemList& list)
{
    std::vector<CString> keys = file.ReadKeys(kVigiloSection);
    return file.Update(
        [&](LPCTSTR path)
        {
            for (const CString& key : keys)
                if ((IsNumberedKey(key, "Address") || IsNumberedKey(key, "DisplayName")) &&
                    !WritePrivateProfileString(kVigiloSection, key, nullptr, path))
                    return false;
            if (!WritePrivateProfileString(kVigiloSection, "NumItems",
                                           std::to_string(list.size()).c_str(), path))
                return false;
            for (size_t i = 0; i < list.size(); ++i)
            {
                std::string number = std::to_string(i + 1);
                if (!WritePrivateProfileString(kVigiloSection, ("Address" + number).c_str(),
                                               list[i]->Address, path) ||
                    !WritePrivateProfileString(kVigiloSection, ("DisplayName" + number).c_str(),
                                               list[i]->DisplayName, path))
                    return false;
            }
            return true;
        });
}
