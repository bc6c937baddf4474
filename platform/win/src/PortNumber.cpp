#include "win/PortNumber.h"

#include <cstdio>

namespace
{
// More digits than any port has: a longer text cannot be a port, however it begins.
constexpr size_t kMaxPortDigits = 5;
// A refused text is shown at most this long in its line.
constexpr int kShownTextChars = 40;
} // namespace

bool win::ParsePort(const std::string& text, int* pPort, bool bZeroAllowed)
{
    if (text.empty() || text.size() > kMaxPortDigits)
        return false;
    int port = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        port = port * 10 + (c - '0');
    }
    if (port > MAX_PORT || (port < MIN_PORT && !(bZeroAllowed && port == 0)))
        return false;
    if (pPort)
        *pPort = port;
    return true;
}

int win::PortSetting(const char* pszSetting, const std::string& text, int nDefault,
                     bool bZeroAllowed)
{
    if (text.empty())
        return nDefault;
    int port = 0;
    if (ParsePort(text, &port, bZeroAllowed))
        return port;
    std::fprintf(stderr, "%s: \"%.*s\" is no port number (1 to 65535): %d is used\n", pszSetting,
                 kShownTextChars, text.c_str(), nDefault);
    return nDefault;
}
