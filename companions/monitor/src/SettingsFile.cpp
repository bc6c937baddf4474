/*
 * Reads and changes the monitor's INI file, keeping nothing but the path between calls. Single
 * values are read through the profile calls, while a whole section comes from one read of the file
 * parsed by win::ProfileText. WriteInteger and DeleteKey go through WriteString and so through
 * Update, which edits a scratch copy and saves the result over the file. ReplaceEntries makes its
 * change in memory instead and ends in the same atomic save.
 */
#include "monitor/SettingsFile.h"

#include "win/AtomicFileWriter.h"
#include "win/File.h"
#include "win/Path.h"
#include "win/ProfileText.h"
#include "win/RegularFile.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{
// Longest value read back; the monitor's values are addresses and names.
constexpr DWORD kMaxValue = 4096;
// Largest settings file read whole, as the profile calls bound theirs.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;
} // namespace

int CSettingsFile::ReadInteger(LPCTSTR section, LPCTSTR key, int nDefault) const
{
    return static_cast<int>(GetPrivateProfileInt(section, key, nDefault, m_path));
}

CString CSettingsFile::ReadString(LPCTSTR section, LPCTSTR key, LPCTSTR lpszDefault) const
{
    std::string buffer(kMaxValue, '\0');
    // n counts the characters copied without the closing null, so a value of 4096 or more
    // characters comes back cut to 4095.
    DWORD n = GetPrivateProfileString(section, key, lpszDefault, buffer.data(), kMaxValue, m_path);
    return CString(buffer.data(), static_cast<int>(n));
}

std::string CSettingsFile::NativePath() const
{
    std::string native = win::NativePath(m_path.str());
    if (native.empty())
        return native;
    // Absolute: a bare file name would send the profile calls to the Windows folder.
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(native, ec).string();
    // An empty path stands for failure, which ReadText and Update both test for.
    return ec ? std::string() : absolute;
}

bool CSettingsFile::ReadText(std::string& text) const
{
    text.clear();
    std::string path = NativePath();
    std::error_code ec;
    if (path.empty())
        return false;
    // A missing file counts as empty text, so ReplaceEntries can create the file on a first save.
    if (!std::filesystem::exists(path, ec))
        return !ec;
    return win::ReadRegularFile(path, kMaxFileSize, text);
}

CSettingsFile::Entries CSettingsFile::ReadSection(LPCTSTR section) const
{
    std::string text;
    if (!ReadText(text))
        return {};
    return win::ProfileText(text).Entries(section);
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
    // A null value makes the profile call remove the key; an empty string would keep the key with
    // nothing after it.
    return WriteString(section, key, nullptr);
}

bool CSettingsFile::Update(const std::function<bool(LPCTSTR path)>& edits)
{
    namespace fs = std::filesystem;
    std::string target = NativePath();
    if (target.empty())
        return false;
    std::error_code ec;
    std::string pattern = target + ".XXXXXX";
    // Creates the scratch file beside the target and writes its unique name into pattern. The
    // descriptor is not needed, because the edits open the file by path.
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    close(fd);
    bool ok = true;
    // With no settings file yet, the scratch file stays empty and the edits build the first one.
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
    // Reached after success and failure alike, so the scratch file does not stay beside the
    // settings.
    fs::remove(pattern, ec);
    return ok;
}

bool CSettingsFile::ReplaceEntries(LPCTSTR section,
                                   const std::function<bool(std::string_view key)>& drop,
                                   const Entries& entries)
{
    std::string text;
    if (!ReadText(text))
        return false;
    win::ProfileText profile(text);
    // When the parsed text refuses the change, the save is not reached and the file stays as it
    // was.
    return profile.ReplaceEntries(section, drop, entries) &&
           win::SaveFileAtomic(NativePath(), profile.Text());
}
