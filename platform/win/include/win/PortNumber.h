// Port numbers read from settings (the registry, INI files, files of a line): the whole text is
// a decimal number of at most five digits in 1..65535, or 0 where a setting gives 0 a meaning.
// Anything else (a sign, a character after the digits, a number out of range) is no port: it
// would otherwise be cut to 16 bits or read as something it does not say. Any thread.
#pragma once

#include <string>

namespace win
{

constexpr int MIN_PORT = 1;
constexpr int MAX_PORT = 65535;

// The port the text names; false (nothing set) when it names none. bZeroAllowed: "0" is a port.
bool ParsePort(const std::string& text, int* pPort, bool bZeroAllowed = false);

// The port of a setting's text: nDefault for an empty text (the setting is not there), and for a
// text that names no port, which is also told on stderr with the setting's name.
int PortSetting(const char* pszSetting, const std::string& text, int nDefault,
                bool bZeroAllowed = false);

} // namespace win
