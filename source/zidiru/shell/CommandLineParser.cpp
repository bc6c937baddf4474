/*
 * Splits the program's arguments into options with value lists, which the getters then search by
 * exact name. Parse empties the list first, so a second call replaces the first result.
 */
#include "shell/CommandLineParser.h"

#include <cctype>
#include <cstring>

namespace
{
bool IsOption(const char* arg)
{
    // A digit after the dash makes the argument a value, so -5 can follow an option.
    return arg && arg[0] == '-' && arg[1] != '\0' &&
           !std::isdigit(static_cast<unsigned char>(arg[1]));
}
} // namespace

const std::vector<std::string>* CCommandLineParser::Find(const char* name) const
{
    for (auto& [option, values] : m_options)
        if (name && option == name)
            return &values;
    return nullptr;
}

// The arguments -x a b -y -x c d give -x the values a, b, d and -y one empty value: the value
// right after a repeated option is dropped, while later loose ones join its first entry.
int CCommandLineParser::Parse(int argc, char** argv)
{
    m_options.clear();
    // The entry that loose values join: the last option seen (a repeated one joins its first).
    std::vector<std::string>* last = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i] ? argv[i] : "";
        if (!IsOption(arg))
        {
            if (last)
                last->push_back(arg);
            continue;
        }
        std::string value;
        if (i + 1 < argc && argv[i + 1] && !IsOption(argv[i + 1]))
            value = argv[++i];
        if (const auto* earlier = Find(arg))
        {
            last = const_cast<std::vector<std::string>*>(earlier); // the new value is dropped
            continue;
        }
        m_options.emplace_back(arg, std::vector<std::string>{value});
        // emplace_back may move the entries, so the pointer is taken again after it.
        last = &m_options.back().second;
    }
    return int(m_options.size());
}

BOOL CCommandLineParser::HasOption(LPCTSTR name) const
{
    return Find(name) != nullptr;
}

CString CCommandLineParser::GetValue(LPCTSTR name, int index, LPCTSTR defaultValue) const
{
    const auto* values = Find(name);
    if (!values || index < 0 || size_t(index) >= values->size())
        return CString(defaultValue ? defaultValue : "");
    return CString((*values)[size_t(index)].c_str());
}

int CCommandLineParser::GetValueCount(LPCTSTR name) const
{
    const auto* values = Find(name);
    return values ? int(values->size()) : -1;
}
