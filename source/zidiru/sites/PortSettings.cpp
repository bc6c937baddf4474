/*
 * Reads and writes port numbers kept as text, in registry values and in the user-management port
 * file. The registry functions pass the text through unchecked, so callers test it with
 * IsValidPortText or a parser. The file functions deal in numbers: reading trims and parses the
 * text with a default to fall back on, and writing refuses a number outside the port range.
 */
#include "sites/PortSettings.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"
#include "win/PortNumber.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// The size of the buffer a value is read with.
constexpr DWORD kValueBufferSize = 255;
} // namespace

std::string ReadPortRegValue(HKEY hRoot, const char* pszKey, const char* pszName)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(hRoot, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return {};
    // One byte more than the query may fill, so the text ends in a NUL even if the stored value
    // has none.
    char text[kValueBufferSize + 1] = {};
    DWORD dwType = 0, cb = kValueBufferSize;
    const LONG status =
        RegQueryValueEx(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(text), &cb);
    RegCloseKey(hKey);
    if (status != ERROR_SUCCESS)
        return {};
    // cb counts a stored NUL too: "8080" comes back with cb 5, and strnlen cuts it to 4
    // characters.
    return std::string(text, strnlen(text, std::min<DWORD>(cb, kValueBufferSize)));
}

void WritePortRegValue(HKEY hRoot, const char* pszKey, const char* pszName, const char* pszValue)
{
    HKEY hKey = nullptr;
    // Creating is tried only after opening failed; hKey comes from whichever call worked.
    if (RegOpenKeyEx(hRoot, pszKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS &&
        RegCreateKeyEx(hRoot, pszKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &hKey, nullptr) != ERROR_SUCCESS)
        return;
    // The size of a REG_SZ value includes its NUL, hence the + 1.
    RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue),
                  DWORD(std::strlen(pszValue) + 1));
    RegCloseKey(hKey);
}

bool IsValidPortText(const std::string& text, int* pPort)
{
    return win::ParsePort(text, pPort);
}

int ParseClientPort(const std::string& text)
{
    // The number alone, blanks and line ends around it allowed.
    size_t begin = 0, end = text.size();
    // The two loops cannot cross: " 8082\r\n" leaves "8082", and a text of blanks alone leaves an
    // empty one.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return win::PortSetting(portsettings::CLIENT_PORT_FILE, text.substr(begin, end - begin),
                            portsettings::DEFAULT_USER_MGMT_PORT);
}

int ReadClientPortFile()
{
    std::ifstream in(win::NativePath(portsettings::CLIENT_PORT_FILE), std::ios::binary);
    if (!in)
        return portsettings::DEFAULT_USER_MGMT_PORT;
    // Only the start of the file can hold the number.
    std::string text(64, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // Cut to the bytes really read, or the NULs that pad a short file would be parsed as part of
    // the number.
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
