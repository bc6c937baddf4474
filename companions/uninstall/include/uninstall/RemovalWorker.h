// Works through "flist.lst" in the installation's folder on the uninstall worker thread: deletes
// each listed file and empty folder, and each listed registry key and value, and reports to the
// progress dialog through the shared RemovalStatus. Only what lies inside the installation is
// touched: files and folders under its folder, registry entries under the keys the install step
// writes; every other entry is skipped.
#pragma once

#include "uninstall/RemovalStatus.h"

#include <filesystem>
#include <string>

class CRemovalWorker
{
public:
    // installDir: the installation's folder (a Linux path), which holds "flist.lst".
    CRemovalWorker(RemovalStatus& status, std::string installDir, std::string productName);

    // Worker thread. Processes the list from start to end, or until a stop is requested, and
    // ends with one of kRemovalDone, kRemovalStopped or kRemovalError.
    void Run();

    // Pauses that let the dialog show each step; tests set them to 0.
    DWORD m_dwLineDelayMs = 10;
    DWORD m_dwPostDelayMs = 10;
    DWORD m_dwRangeDelayMs = 100;

    // The registry keys (below HKEY_LOCAL_MACHINE) that belong to the installation.
    static constexpr const char* kProductKeys[] = {
        "SOFTWARE\\DAZ4",
        "SOFTWARE\\ZIV5",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VEZEDUVERADUV",
    };

private:
    void PostStatus(RemovalKind kind, UINT nTextId);
    void Post(RemovalKind kind, LPARAM lParam);
    void ProcessLine(const std::string& line);
    void RemoveFileEntry(const std::string& path);
    void RemoveRegistryEntry(std::string path);
    // The entry's file or folder as a Linux path; false when it lies outside the installation.
    bool InstalledPath(const std::string& designPath, std::filesystem::path& out) const;
    static bool IsProductKey(HKEY root, const std::string& path);
    void Sleep(DWORD ms) const;

    RemovalStatus& m_status;
    std::string m_strInstallDir;
    std::string m_strProductName;
};
