/*
 * Turns raw lines of the removal list into keyword and argument, and cuts registry and file paths
 * at their backslashes. A line goes through PrepareLine first and then SplitEntry; for a registry
 * entry, ParseRootKey then splits the root key from the rest of the path.
 */
#include "uninstall/RemovalList.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
void TrimRight(std::string& s, char c)
{
    while (!s.empty() && s.back() == c)
        s.pop_back();
}

const std::pair<const char*, HKEY> kRootKeys[] = {
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};
} // namespace

// The line end goes before the spaces, since spaces in front of "\r\n" can be trimmed only once
// that is off. A line that is all comment becomes empty, which SplitEntry rejects.
std::string PrepareLine(std::string line)
{
    size_t first = line.find_first_not_of(' ');
    line.erase(0, first == std::string::npos ? line.size() : first);
    TrimRight(line, '\n');
    TrimRight(line, '\r');
    TrimRight(line, ' ');
    std::replace(line.begin(), line.end(), '\t', ' ');
    size_t comment = line.find("//");
    if (comment != std::string::npos)
        line.erase(comment);
    return line;
}

// A keyword alone, such as "FILE", gives true with an empty argument.
bool SplitEntry(const std::string& prepared, std::string& keyword, std::string& argument)
{
    if (prepared.size() < 4)
        return false;
    keyword = prepared.substr(0, 4);
    if (keyword != "FILE" && keyword != "REGE")
        return false;
    argument = prepared.substr(4);
    size_t first = argument.find_first_not_of(' ');
    argument.erase(0, first == std::string::npos ? argument.size() : first);
    // Text before a comment keeps its spaces; a path never ends in one.
    TrimRight(argument, ' ');
    return true;
}

HKEY ParseRootKey(std::string& path)
{
    std::string first = FirstComponent(path);
    for (const auto& [name, key] : kRootKeys)
        if (first == name)
        {
            // The extra 1 takes the backslash, which must be there: FirstComponent is empty
            // without one. "HKEY_USERS\a" leaves "a", while "HKEY_USERS" alone gives null.
            path.erase(0, first.size() + 1);
            return key;
        }
    return nullptr;
}

std::string ParentPath(const std::string& text)
{
    size_t at = text.rfind('\\');
    return at == std::string::npos ? std::string() : text.substr(0, at);
}

std::string FirstComponent(const std::string& text)
{
    size_t at = text.find('\\');
    return at == std::string::npos ? std::string() : text.substr(0, at);
}

std::string ParentOfParent(const std::string& text)
{
    return ParentPath(ParentPath(text));
}
