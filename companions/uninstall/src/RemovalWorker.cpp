#include "uninstall/RemovalWorker.h"

#include "uninstall/RemovalList.h"
#include "uninstall/RemovalTexts.h"

#include "win/Path.h"
#include "win/Sync.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A line longer than this is not an entry the install step writes: it is skipped.
constexpr size_t kMaxLine = 4096;

std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        size_t at = path.find('\\', start);
        parts.push_back(path.substr(start, at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// True when inner is folder itself or lies below it (both absolute and normal).
bool IsWithin(const fs::path& inner, const fs::path& folder)
{
    auto [f, i] = std::mismatch(folder.begin(), folder.end(), inner.begin(), inner.end());
    return f == folder.end() || (std::next(f) == folder.end() && f->empty());
}

// Reads one line, at most kMaxLine bytes of it; false at the end. A longer line reads as
// too long and is skipped by its caller.
bool ReadLine(std::istream& in, std::string& line, bool& tooLong)
{
    if (!std::getline(in, line))
        return false;
    tooLong = line.size() > kMaxLine;
    return true;
}
} // namespace

CRemovalWorker::CRemovalWorker(RemovalStatus& status, std::string installDir,
                               std::string productName)
    : m_status(status), m_strInstallDir(std::move(installDir)),
      m_strProductName(std::move(productName))
{
}

void CRemovalWorker::Sleep(DWORD ms) const
{
    if (ms)
        ::Sleep(ms);
}

void CRemovalWorker::Post(RemovalKind kind, LPARAM lParam)
{
    PostMessage(m_status.hDlg.load(), WM_REMOVAL_STATUS, kind, lParam);
}

void CRemovalWorker::PostStatus(RemovalKind kind, UINT nTextId)
{
    m_status.SetText(RemovalText(nTextId, m_strProductName));
    Post(kind, 0);
    Sleep(m_dwPostDelayMs);
}

void CRemovalWorker::Run()
{
    m_status.nProcessed = 0;
    std::ifstream list(fs::path(m_strInstallDir) / "flist.lst", std::ios::binary);
    if (!list)
    {
        PostStatus(kRemovalError, IDS_LIST_NOT_FOUND);
        return;
    }
    std::string line;
    bool tooLong = false;
    LPARAM lines = 0;
    while (ReadLine(list, line, tooLong))
        ++lines;
    // The whole count goes with the message: the dialog's bar takes a 32-bit range.
    Post(kRemovalRange, lines);
    Sleep(m_dwRangeDelayMs);
    list.clear();
    list.seekg(0);
    while (ReadLine(list, line, tooLong))
    {
        if (m_status.bStopRequested)
        {
            PostStatus(kRemovalStopped, IDS_REMOVE_FAILED);
            return;
        }
        if (!tooLong)
            ProcessLine(line);
        Sleep(m_dwLineDelayMs);
    }
    PostStatus(kRemovalDone, 0);
}

void CRemovalWorker::ProcessLine(const std::string& line)
{
    std::string keyword, argument;
    if (!SplitEntry(PrepareLine(line), keyword, argument))
        return;
    if (keyword == "FILE")
        RemoveFileEntry(argument);
    else
        RemoveRegistryEntry(argument);
}

bool CRemovalWorker::InstalledPath(const std::string& designPath, fs::path& out) const
{
    if (designPath.empty())
        return false;
    bool hasDrive = designPath.size() > 1 && designPath[1] == ':';
    bool rooted = designPath[0] == '\\' || designPath[0] == '/';
    // A plain relative path names something in the installation's folder, whatever the
    // current folder is.
    std::string native =
        win::NativePath(hasDrive || rooted ? designPath : m_strInstallDir + "/" + designPath);
    if (native.empty())
        return false;
    fs::path path = fs::path(native).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path(); // "folder/" names the folder
    std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return false;
    // The folder that holds the entry, with every link resolved: a link inside the
    // installation that leads out of it must not carry a removal along.
    std::error_code ec;
    fs::path parent = fs::weakly_canonical(path.parent_path(), ec);
    fs::path root = fs::weakly_canonical(m_strInstallDir, ec);
    if (ec || !parent.is_absolute() || !IsWithin(parent, root))
        return false;
    out = parent / name;
    return true;
}

void CRemovalWorker::RemoveFileEntry(const std::string& path)
{
    ++m_status.nProcessed;
    fs::path target;
    if (!InstalledPath(path, target))
        m_status.SetText("Skipped, not part of the installation: " + path);
    else if (path.back() == '\\' || path.back() == '/')
        rmdir(target.c_str()); // only an empty folder goes
    else
    {
        std::error_code ec;
        if (!fs::is_directory(fs::symlink_status(target, ec)))
            unlink(target.c_str());
        m_status.SetText(path);
    }
    Post(kRemovalStep, 0);
}

bool CRemovalWorker::IsProductKey(HKEY root, const std::string& path)
{
    if (root != HKEY_LOCAL_MACHINE || path.empty())
        return false;
    std::vector<std::string> parts = Components(path);
    for (const char* key : kProductKeys)
    {
        std::vector<std::string> product = Components(key);
        if (parts.size() < product.size())
            continue;
        if (std::equal(product.begin(), product.end(), parts.begin(),
                       [](const std::string& a, const std::string& b)
                       { return strcasecmp(a.c_str(), b.c_str()) == 0; }) &&
            std::none_of(parts.begin(), parts.end(),
                         [](const std::string& p) { return p.empty() || p == "." || p == ".."; }))
            return true;
    }
    return false;
}

void CRemovalWorker::RemoveRegistryEntry(std::string path)
{
    ++m_status.nProcessed;
    Post(kRemovalStep, 0);
    Sleep(m_dwPostDelayMs);
    HKEY root = ParseRootKey(path);
    if (!root)
        return;
    bool isKey = !path.empty() && path.back() == '\\';
    if (isKey)
        path.pop_back();
    if (!IsProductKey(root, path))
        return;
    HKEY opened = nullptr;
    if (isKey)
    {
        // The key is deleted through its path below the key two levels above it.
        std::string parent = ParentOfParent(path);
        std::string name = parent.empty() ? path : path.substr(parent.size() + 1);
        if (RegOpenKeyEx(root, parent.c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS)
            return;
        RegDeleteKey(opened, name.c_str());
    }
    else
    {
        std::string parent = ParentPath(path);
        std::string name = parent.empty() ? path : path.substr(parent.size() + 1);
        if (RegOpenKeyEx(root, parent.c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS)
            return;
        RegDeleteValue(opened, name.c_str());
    }
    RegCloseKey(opened);
}
