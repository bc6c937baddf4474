#include "monitor/SettingsFile.h"

#include "win/AtomicFileWriter.h"
#include "win/File.h"
#include "win/Path.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{
// Longest value or key list read back; the monitor's values are addresses and names.
constexpr DWORD kMaxValue = 4096;
constexpr DWORD kMaxKeyList = 64 * 1024;
} // namespace

int CSettingsFile::ReadInteger(LPCTSTR section, LPCTSTR key, int nDefault) const
{
    return static_cast<int>(GetPrivateProfileInt(section, key, nDefault, m_path));
}

CString CSettingsFile::ReadString(LPCTSTR section, LPCTSTR key, LPCTSTR lpszDefault) const
{
    std::string buffer(kMaxValue, '\0');
    DWORD n = GetPrivateProfileString(section, key, lpszDefault, buffer.data(), kMaxValue, m_path);
    return CString(buffer.data(), static_cast<int>(n));
}

std::vector<CString> CSettingsFile::ReadKeys(LPCTSTR section) const
{
    std::string buffer(kMaxKeyList, '\0');
    DWORD n = GetPrivateProfileString(section, nullptr, "", buffer.data(), kMaxKeyList, m_path);
    std::vector<CString> keys;
    for (size_t at = 0; at < n && buffer[at];)
    {
        CString key(buffer.data() + at);
        at += static_cast<size_t>(key.GetLength()) + 1;
        keys.push_back(key);
    }
    return keys;
}

bool CSettingsFile::WriteString(LPCTSTR section, LPCTSTR key, LPCTSTR value)
{
    return Update([&](LPCTSTR path)
                  { return WritePrivateProfileString(section, key, value, path) != FALSE; });
}

bool CSettingsFile::WriteInteger(LPCTSTR section, LPCTSTR key, int value)
{
    return WriteString(section, key, std::to_string(value).c_str());
}

bool CSettingsFile::DeleteKey(LPCTSTR section, LPCTSTR key)
{
    return WriteString(section, key, nullptr);
}

bool CSettingsFile::Update(const std::function<bool(LPCTSTR path)>& edits)
{
    namespace fs = std::filesystem;
    std::string native = win::NativePath(m_path.str());
    if (native.empty())
        return false;
    // Absolute: a bare file name would send the profile calls to the Windows folder.
    std::error_code ec;
    std::string target = fs::absolute(native, ec).string();
    if (ec)
        return false;
    std::string pattern = target + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    close(fd);
    bool ok = true;
    if (fs::exists(target, ec))
        ok = fs::copy_file(target, pattern, fs::copy_options::overwrite_existing, ec);
    // The edits work on a scratch copy; the result replaces the file in one atomic save.
    std::string text;
    if (ok && edits(pattern.c_str()))
    {
        std::ifstream in(pattern, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ok = !in.bad() && win::SaveFileAtomic(target, text);
    }
    else
        ok = false;
    fs::remove(pattern, ec);
    return ok;
}
