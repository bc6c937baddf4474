#include "sites/PortSettings.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// The size of the buffer a value is read with.
constexpr DWORD kValueBufferSize = 255;
// More digits than any port has, so a long text cannot overflow the conversion.
constexpr size_t kMaxPortDigits = 5;
} // namespace

std::string ReadPortRegValue(HKEY hRoot, const char* pszKey, const char* pszName)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(hRoot, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return {};
    char text[kValueBufferSize + 1] = {};
    DWORD dwType = 0, cb = kValueBufferSize;
    const LONG status =
        RegQueryValueEx(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(text), &cb);
    RegCloseKey(hKey);
    if (status != ERROR_SUCCESS)
        return {};
    return std::string(text, strnlen(text, std::min<DWORD>(cb, kValueBufferSize)));
}

void WritePortRegValue(HKEY hRoot, const char* pszKey, const char* pszName, const char* pszValue)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(hRoot, pszKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS &&
        RegCreateKeyEx(hRoot, pszKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &hKey, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue),
                  DWORD(std::strlen(pszValue) + 1));
    RegCloseKey(hKey);
}

bool IsValidPortText(const std::string& text, int* pPort)
{
    if (text.empty() || text.size() > kMaxPortDigits)
        return false;
    int port = 0;
    for (char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        port = port * 10 + (c - '0');
    }
    if (port < portsettings::MIN_PORT || port > portsettings::MAX_PORT)
        return false;
    if (pPort)
        *pPort = port;
    return true;
}

int ParseClientPort(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    size_t end = pos;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    const size_t digits = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    int port = 0;
    if (text.compare(pos, digits - pos, "-") != 0 &&
        IsValidPortText(text.substr(digits, end - digits), &port))
        return port;
    return portsettings::DEFAULT_USER_MGMT_PORT;
}

int ReadClientPortFile()
{
    std::ifstream in(win::NativePath(portsettings::CLIENT_PORT_FILE), std::ios::binary);
    if (!in)
        return portsettings::DEFAULT_USER_MGMT_PORT;
    // Only the start of the file can hold the number.
    std::string text(64, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    return ParseClientPort(text);
}

BOOL WriteClientPortFile(int nPort)
{
    if (nPort < portsettings::MIN_PORT || nPort > portsettings::MAX_PORT)
        return FALSE;
    return win::SaveFileAtomic(win::NativePath(portsettings::CLIENT_PORT_FILE),
                               std::to_string(nPort));
}
