/*
 * Maps drive-letter paths with backslashes onto folders of the Unix file system and back. Each
 * drive letter resolves to a folder named by an environment variable or, failing that, to one
 * under the program's data root; both directions of the mapping go through that lookup, so they
 * agree on where a drive lives. Nothing is cached: the environment is read again on each call.
 * Paths that are neither absolute nor drive-based stay relative to the working directory, which
 * EnterStationRoot moves to the data root.
 */
#include "win/Path.h"
#include "win/WinError.h"
#include "win/TextCase.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace win
{
namespace
{

std::string EnvOrEmpty(const char* name)
{
    const char* v = getenv(name);
    return v ? std::string(v) : std::string();
}

// Keeps a lone "/" intact, so the file system root never turns into an empty string.
std::string StripTrailingSlashes(std::string p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string HomeFolder()
{
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty())
        return home;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// Finds the entry of a folder whose name matches `name` ignoring case. When several do
// ("Data" and "data"), the smallest name wins so the choice never depends on directory order.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found)
{
    // An empty folder arises when NativePath resolves a relative path, and means the working
    // directory.
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return false;
    bool any = false;
    while (dirent* e = readdir(d))
    {
        // found doubles as the smallest match so far; any guards the first comparison, as found
        // holds nothing useful before then.
        if (win::SameIgnoringCase(e->d_name, name.c_str()) &&
            (!any || found.compare(e->d_name) > 0))
        {
            found = e->d_name;
            any = true;
        }
    }
    closedir(d);
    return any;
}

std::string Join(const std::string& base, const std::string& name)
{
    if (base.empty())
        return name;
    if (base.back() == '/')
        return base + name;
    return base + "/" + name;
}

// Value of $NORVALE_DRIVE_X split into its kind prefix and folder.
bool DriveSetting(char letter, DriveKind& kind, std::string& folder)
{
    if (!isalpha(static_cast<unsigned char>(letter)))
        return false;
    char name[] = "NORVALE_DRIVE_X";
    // sizeof counts the terminating NUL, so size minus 2 is the index of the final X.
    name[sizeof(name) - 2] = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
    std::string v = EnvOrEmpty(name);
    if (v.empty())
        return false;
    static const struct
    {
        const char* prefix;
        DriveKind kind;
    } kinds[] = {{"removable:", DriveKind::Removable},
                 {"cdrom:", DriveKind::CdRom},
                 {"fixed:", DriveKind::Fixed}};
    // A value without a known prefix is a plain folder on a fixed drive. "cdrom:/media/disc/"
    // gives CdRom and "/media/disc".
    kind = DriveKind::Fixed;
    for (const auto& k : kinds)
    {
        size_t n = strlen(k.prefix);
        if (v.compare(0, n, k.prefix) == 0)
        {
            kind = k.kind;
            v.erase(0, n);
            break;
        }
    }
    if (v.empty())
        return false;
    folder = StripTrailingSlashes(v);
    return true;
}

} // namespace

// Creates each missing parent in turn: "/a/b" skips the empty piece before the first slash, then
// makes "/a" and "/a/b".
bool MakeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    std::string cur;
    size_t pos = 0;
    while (pos <= path.size())
    {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        cur = path.substr(0, next);
        if (!cur.empty() && mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        pos = next + 1;
    }
    // EEXIST is also reported when a plain file has the name, so only this check proves that the
    // result is a folder.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string StationRoot()
{
    std::string root = EnvOrEmpty("NORVALE_HOME");
    if (root.empty())
    {
        std::string data = EnvOrEmpty("XDG_DATA_HOME");
        if (data.empty())
            data = HomeFolder() + "/.local/share";
        root = StripTrailingSlashes(data) + "/norvale";
    }
    return StripTrailingSlashes(root);
}

std::string ExecutablePath()
{
    // readlink adds no terminating NUL, so the string is built from the returned length. Failure
    // gives an empty string.
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// The folders must be made before chdir, which needs the root to exist. The working directory
// changes for the whole process.
bool EnterStationRoot()
{
    std::string root = StationRoot();
    if (!MakeFolders(root) || !MakeFolders(DriveRoot('C')))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (chdir(root.c_str()) != 0)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

std::string DriveRoot(char letter)
{
    // Some locales count bytes above 0x7f as letters, hence the separate ASCII test.
    if (!isalpha(static_cast<unsigned char>(letter)) || static_cast<unsigned char>(letter) > 0x7f)
        return std::string();
    DriveKind kind;
    std::string folder;
    if (DriveSetting(letter, kind, folder))
        return folder;
    std::string drive(1, static_cast<char>(tolower(static_cast<unsigned char>(letter))));
    return StationRoot() + "/drives/" + drive;
}

DriveKind DriveKindOf(char letter)
{
    DriveKind kind = DriveKind::Fixed;
    std::string folder;
    // The result can be ignored: with no setting for the letter, kind keeps its Fixed default.
    DriveSetting(letter, kind, folder);
    return kind;
}

// Turns "C:\data\new\a.txt" into the C folder plus "data/new/a.txt". If only "Data" exists there,
// the result uses "Data" and keeps "new/a.txt" as written, so files yet to be created get the
// requested spelling.
std::string NativePath(const char* designPath)
{
    if (!designPath || !*designPath)
        return std::string();

    std::string base;
    const char* rest = designPath;
    if (designPath[0] == '/')
        base = "/";
    else if (designPath[0] == '\\')
        base = StationRoot(); // "\remote\..." is the program folder
    else if (isalpha(static_cast<unsigned char>(designPath[0])) && designPath[1] == ':')
    {
        base = DriveRoot(designPath[0]);
        rest = designPath + 2;
    }

    std::vector<std::string> parts;
    std::string part;
    for (const char* p = rest;; ++p)
    {
        if (*p == '/' || *p == '\\' || *p == '\0')
        {
            // Drops empty pieces from doubled separators and "." but keeps "..", which the file
            // system resolves later.
            if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
            if (*p == '\0')
                break;
        }
        else
            part += *p;
    }

    std::string lexical = base;
    for (const auto& c : parts)
        lexical = Join(lexical, c);
    if (lexical.empty())
        return ".";
    // An exact match wins over other spellings and saves the folder scans below.
    if (parts.empty() || Exists(lexical))
        return lexical;

    // Some component is missing as written: find each one ignoring case until one is new.
    std::string cur = base;
    // Goes false at the first component with no match, since nothing below a missing folder can
    // exist.
    bool searching = true;
    for (const auto& c : parts)
    {
        std::string next = Join(cur, c);
        if (searching && c != ".." && !Exists(next))
        {
            std::string found;
            if (FindIgnoringCase(cur, c, found))
                next = Join(cur, found);
            else
                searching = false;
        }
        cur = next;
    }
    return cur;
}

// Accepts a single path component. Separators and the colon are refused so that the name can't add
// folders or read as a drive prefix; bytes from 0x80 up pass, which lets UTF-8 through.
bool IsSafeName(const char* name)
{
    if (!name || !*name)
        return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    size_t n = 0;
    for (const char* p = name; *p; ++p, ++n)
    {
        unsigned char ch = static_cast<unsigned char>(*p);
        if (ch < 0x20 || ch == 0x7f || ch == '/' || ch == '\\' || ch == ':')
            return false;
        // n is the count of bytes already accepted, so a name of exactly kMaxNameLength bytes
        // still passes.
        if (n >= kMaxNameLength)
            return false;
    }
    return true;
}

// Tries letters from a to z and takes the first whose folder contains the path, so an earlier
// letter wins when drives overlap. A path outside them all comes back unchanged.
std::string DesignPath(const std::string& nativePath)
{
    for (char letter = 'a'; letter <= 'z'; ++letter)
    {
        const std::string root = DriveRoot(letter);
        if (root.empty() || nativePath.compare(0, root.size(), root) != 0)
            continue;
        if (nativePath.size() > root.size() && nativePath[root.size()] != '/')
            continue; // "drives/cd" is no part of "drives/c"
        std::string design = std::string(1, letter) + ":\\";
        for (size_t i = root.size(); i < nativePath.size(); ++i)
        {
            const char ch = nativePath[i];
            // The design starts with "c:\", so the slash after the root is skipped, as are
            // repeated ones: "/Data//x" becomes "c:\Data\x".
            if (ch == '/' && (design.back() == '\\'))
                continue;
            design += ch == '/' ? '\\' : ch;
        }
        return design;
    }
    return nativePath;
}

// On a bad name, out is left untouched and the last error is set.
bool JoinSafeName(const std::string& folder, const char* name, std::string& out)
{
    if (!IsSafeName(name))
    {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    out = folder;
    if (!out.empty() && out.back() != '\\' && out.back() != '/')
        out += '\\';
    out += name;
    return true;
}

} // namespace win
