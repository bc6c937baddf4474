// The monitor's settings file: an INI file read key by key and changed as a whole, each change
// written to a temporary file first and renamed over the old one, so a crash never leaves a
// half-written list. Used on the monitor's window thread.
#pragma once

#include "afx/String.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CSettingsFile
{
public:
    // A path of the program's code (".\Vigilo.ini").
    explicit CSettingsFile(const CString& path) : m_path(path) {}

    const CString& Path() const { return m_path; }

    int ReadInteger(LPCTSTR section, LPCTSTR key, int nDefault) const;
    CString ReadString(LPCTSTR section, LPCTSTR key, LPCTSTR lpszDefault) const;
    // Every entry of a section in file order, as the profile calls read each, from one read of
    // the file (a file that cannot be read has none).
    using Entries = std::vector<std::pair<std::string, std::string>>;
    Entries ReadSection(LPCTSTR section) const;

    // Writes one key; false when the file cannot be saved.
    bool WriteString(LPCTSTR section, LPCTSTR key, LPCTSTR value);
    bool WriteInteger(LPCTSTR section, LPCTSTR key, int value);
    bool DeleteKey(LPCTSTR section, LPCTSTR key);

    // Runs edits (calls of WritePrivateProfileString on the path it is given) on a copy of the
    // file, then puts the copy in the file's place. All or nothing: false when any edit or the
    // save failed, and the file is unchanged.
    bool Update(const std::function<bool(LPCTSTR path)>& edits);
    // Removes the section's keys that `drop` names and adds `entries` at the section's end, in
    // one pass and one save, however long the section. All or nothing, as Update.
    bool ReplaceEntries(LPCTSTR section, const std::function<bool(std::string_view key)>& drop,
                        const Entries& entries);

private:
    // The file's path for the system calls; empty when it cannot be made.
    std::string NativePath() const;
    // The file's text: true with "" for a missing file, false when it cannot be read.
    bool ReadText(std::string& text) const;

    CString m_path;
};
