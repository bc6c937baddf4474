// The program's options: "-x value" pairs, in the order given.
#pragma once

#include "afx/String.h"

#include <string>
#include <utility>
#include <vector>

class CCommandLineParser
{
public:
    // Fills the map from the arguments after the program's name (argv[0]); returns the number of
    // options. An option is an argument of at least two characters that starts with '-' and
    // whose second character is no digit; a repeated option keeps its first values.
    int Parse(int argc, char** argv);
    BOOL HasOption(LPCTSTR name) const;
    // The value at that index of the option's list; the default when there is none.
    CString GetValue(LPCTSTR name, int index, LPCTSTR defaultValue) const;
    // The number of values, -1 when the option is absent.
    int GetValueCount(LPCTSTR name) const;

private:
    const std::vector<std::string>* Find(const char* name) const;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_options;
};
