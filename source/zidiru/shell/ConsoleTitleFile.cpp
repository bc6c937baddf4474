/*
 * Stores a title as a zero-ended string in a small file and reads it back.
 */
#include "shell/ConsoleTitleFile.h"

#include "win/File.h"
#include "win/Path.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char kTitleFile[] = ".\\data\\PID.dat";
// Readers take no more than this.
constexpr size_t kMaxTitleBytes = 1024;
} // namespace

BOOL WriteConsoleTitleFile(LPCTSTR lpszTitle)
{
    const std::string path = win::NativePath(kTitleFile);
    win::MakeFolders(path.substr(0, path.find_last_of('/')));
    // The title goes to a temporary file that is renamed to the real name once it is complete, so
    // a reader does not meet a half-written title.
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return FALSE;
    const char* title = lpszTitle ? lpszTitle : "";
    const bool ok = std::fwrite(title, 1, std::strlen(title) + 1, f) == std::strlen(title) + 1;
    if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return FALSE;
    }
    return TRUE;
}

BOOL ReadConsoleTitleFile(CString& strTitle)
{
    FILE* f = std::fopen(win::NativePath(kTitleFile).c_str(), "rb");
    if (!f)
        return FALSE;
    char buffer[kMaxTitleBytes + 1] = {};
    const size_t n = std::fread(buffer, 1, kMaxTitleBytes, f);
    std::fclose(f);
    // A full read takes 1024 bytes; the buffer's one extra byte leaves room for this end mark.
    buffer[n] = 0;
    strTitle = buffer;
    return TRUE;
}
