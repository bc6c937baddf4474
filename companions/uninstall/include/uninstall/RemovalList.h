// The uninstaller's file list "flist.lst": one entry per line, "FILE <path>" (a path ending in a
// backslash names an empty folder) or "REGE <registry path>" (a path ending in a backslash
// names a key, any other a value), "//" starts a comment. Pure text helpers, any thread.
#pragma once

#include "win/Registry.h"

#include <string>

// The line as the list means it: leading spaces off; line feeds, carriage returns and spaces off
// its end; tabs made spaces; a "//" comment cut off.
std::string PrepareLine(std::string line);

// The entry of a prepared line: keyword "FILE" or "REGE" (compared with case) and its argument
// without spaces around it. False for anything else (the line is skipped).
bool SplitEntry(const std::string& prepared, std::string& keyword, std::string& argument);

// The predefined root key named by the path's first component (exact names only); the name and
// its backslash are taken off the path. Null, path unchanged, when there is none.
HKEY ParseRootKey(std::string& path);

// The text before the last / first backslash; empty when there is none.
std::string ParentPath(const std::string& text);
std::string FirstComponent(const std::string& text);
std::string ParentOfParent(const std::string& text);
