#include "sites/AutoLoginFile.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// The key of the scrambler: any 64 hexadecimal digits, the same for both ways.
const char kScrambleKey[] = "5A1C93E07B4D28F6C03E9A517D82B46F19E5C07A3B6D842F0C95E17A2D4B8F36";
static_assert(sizeof kScrambleKey == 65);
constexpr size_t kKeyLength = 64;

// Line breaks as the file has always had them (a text file of the station).
const char kLineEnd[] = "\r\n";
// The mark of a password line written in hexadecimal.
constexpr char kHexMark = '*';
// Ctrl-Z ends a text file for some readers.
constexpr char kTextEnd = 0x1A;
// Only its user may read the file.
constexpr mode_t kPrivateMode = 0600;

bool BreaksLine(const std::string& scrambled)
{
    if (!scrambled.empty() && scrambled[0] == kHexMark)
        return true;
    for (char c : scrambled)
        if (c == '\0' || c == '\r' || c == '\n' || c == kTextEnd)
            return true;
    return false;
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool FromHex(const std::string& hex, std::string& bytes)
{
    if (hex.size() % 2)
        return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes += char(hi << 4 | lo);
    }
    return true;
}

// Takes one line from pos (without its line break); false at the end of the bytes.
bool TakeLine(const std::string& bytes, size_t& pos, std::string& line)
{
    if (pos >= bytes.size())
        return false;
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos)
        end = bytes.size();
    line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}
} // namespace

std::string ScrambleString(const std::string& text)
{
    std::string out = text;
    // Positions are counted in 16 bits, as the station always has.
    const size_t length = text.size() & 0xFFFF;
    for (size_t i = 0; i < length; ++i)
        out[i] = char(text[i] ^ kScrambleKey[i % kKeyLength]);
    return out;
}

bool WriteAutoLoginFile(const std::string& designPath, const std::string& user,
                        const std::string& password)
{
    const std::string path = win::NativePath(designPath);
    const std::string scrambled = ScrambleString(password.substr(0, autologin::MAX_PASSWORD));
    const std::string line = BreaksLine(scrambled) ? kHexMark + ToHex(scrambled) : scrambled;
    const std::string content = user.substr(0, autologin::MAX_USER) + kLineEnd + line + kLineEnd;
    // The save keeps the old file's permissions: make sure they are private before it.
    bool created = true;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, kPrivateMode);
    if (fd < 0)
    {
        created = false;
        fd = ::open(path.c_str(), O_WRONLY);
    }
    if (fd >= 0)
    {
        ::fchmod(fd, kPrivateMode);
        ::close(fd);
    }
    if (win::SaveFileAtomic(path, content))
        return true;
    if (created)
        std::remove(path.c_str());
    return false;
}

bool ParseAutoLogin(const std::string& bytes, std::string& user, std::string& password)
{
    size_t pos = 0;
    std::string line;
    if (!TakeLine(bytes, pos, user))
        return false;
    user = user.substr(0, strnlen(user.c_str(), autologin::MAX_USER));
    if (!TakeLine(bytes, pos, line))
        return false;
    std::string scrambled;
    if (!line.empty() && line[0] == kHexMark)
    {
        if (!FromHex(line.substr(1, 2 * autologin::MAX_PASSWORD), scrambled))
            return false;
    }
    else
    {
        line = line.substr(0, autologin::MAX_PASSWORD);
        scrambled = line.substr(0, strnlen(line.c_str(), line.size()));
    }
    password = ScrambleString(scrambled);
    return true;
}

bool ReadAutoLoginFile(const std::string& designPath, std::string& user, std::string& password)
{
    std::ifstream in(win::NativePath(designPath), std::ios::binary);
    if (!in)
        return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseAutoLogin(bytes, user, password);
}

void DeleteAutoLoginFile(const std::string& designPath)
{
    std::remove(win::NativePath(designPath).c_str());
}
