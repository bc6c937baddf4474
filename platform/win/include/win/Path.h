// Paths of the station. The program's code writes Windows-style paths (backslashes, drive
// letters, ".\data\x.dat", "\remote\<code>\"); every file call turns them into Linux paths here.
//
// Station root: $NORVALE_HOME, else $XDG_DATA_HOME/norvale, else ~/.local/share/norvale. It is the
// program folder: "\remote\..." and relative paths (after EnterStationRoot) resolve under it.
// Drive letters: "X:\..." maps to <root>/drives/x/, unless $NORVALE_DRIVE_X names another folder,
// optionally prefixed with its kind: "removable:/media/usb", "cdrom:/media/cd", "fixed:/srv/qdb".
// Absolute Linux paths ("/...") pass through; backslashes anywhere become separators.
// Existing components are found whatever the case of their names; new ones keep the name given.
#pragma once

#include "win/WinTypes.h"

#include <string>

namespace win
{

// The station root folder, without a trailing separator.
std::string StationRoot();

// The real path of the running program's file, as other programs start it (the design's
// program folder is the station root instead); empty when the system does not tell it. Any
// thread.
std::string ExecutablePath();

// Creates the station root (and drive C) and makes it the current directory. False on failure.
bool EnterStationRoot();

// Creates a Linux folder and the folders above it. True when it exists afterwards.
bool MakeFolders(const std::string& nativePath);

// Folder a drive letter maps to (letter A-Z, either case), without a trailing separator;
// empty for something that is not a letter.
std::string DriveRoot(char letter);

enum class DriveKind
{
    Fixed,
    Removable,
    CdRom,
};

// Kind of a drive as configured in $NORVALE_DRIVE_X; Fixed when not configured.
DriveKind DriveKindOf(char letter);

// Turns a path of the program's code into a Linux path. Null or empty gives an empty string.
std::string NativePath(const char* designPath);
inline std::string NativePath(const std::string& designPath)
{
    return NativePath(designPath.c_str());
}

// The reverse for a Linux path the user picked: "d:\x\y" when it lies in drive D's folder
// (the first letter whose folder holds it, A to Z), else the Linux path unchanged.
std::string DesignPath(const std::string& nativePath);

// Longest single name accepted from outside (a Linux file name limit).
constexpr size_t kMaxNameLength = 255;

// True for a single file or folder name that is safe to use under a folder of ours: not empty,
// not "." or "..", no separator, no drive colon, no control character, not over kMaxNameLength.
// Use it on every name that comes from a peer or a file (site codes, names in headers).
bool IsSafeName(const char* name);

// Joins a folder (a path of the program's code) and a name from outside with a backslash.
// Returns false, sets ERROR_INVALID_NAME and leaves out empty when the name is not safe.
bool JoinSafeName(const std::string& folder, const char* name, std::string& out);

} // namespace win
