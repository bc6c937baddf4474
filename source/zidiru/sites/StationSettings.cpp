/*
 * Reads the password that sites start with from the registry, keeping the built-in one whenever
 * the stored text cannot be used.
 */
#include "sites/StationSettings.h"

#include "win/Registry.h"

#include <cstdlib>

namespace
{
const char kSettingsKey[] = "SOFTWARE\\DAZ4\\SETTINGS";
const char kDefaultSitePasswordValue[] = "DefaultSitePassword";
// The password sites are delivered with, until the station sets another.
constexpr WORD kDefaultSitePassword = 8067;
constexpr long kMaxSitePassword = 0xFFFF;
} // namespace

WORD GetDefaultSitePassword()
{
    HKEY hKey = nullptr;
    WORD password = kDefaultSitePassword;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return password;
    char text[16] = {};
    // One byte is held back, so the zeroed buffer stays terminated even if the stored text has no
    // terminator.
    DWORD dwType = 0, cb = sizeof text - 1;
    if (RegQueryValueEx(hKey, kDefaultSitePasswordValue, nullptr, &dwType,
                        reinterpret_cast<BYTE*>(text), &cb) == ERROR_SUCCESS &&
        dwType == REG_SZ)
    {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // When no digits are read, end stays at text. "12ab" gives 12, while "70000" leaves 8067.
        if (end != text && value >= 0 && value <= kMaxSitePassword)
            password = WORD(value);
    }
    RegCloseKey(hKey);
    return password;
}
