// The station's port settings: TCP and UDP ports as decimal texts under HKEY_LOCAL_MACHINE
// "SOFTWARE\DAZ4\PORT\", and the user-management port in "C:\QDB\ClientPort.dat" (decimal
// digits, nothing else). UI thread only.
#pragma once

#include "win/Registry.h"
#include "win/WinTypes.h"

#include <algorithm>
#include <array>
#include <string>

namespace portsettings
{
constexpr const char* KEY = "SOFTWARE\\DAZ4\\PORT\\";
constexpr const char* CLIENT_PORT_FILE = "C:\\QDB\\ClientPort.dat";
constexpr int DEFAULT_USER_MGMT_PORT = 8082;
constexpr int MIN_PORT = 1;
constexpr int MAX_PORT = 65535;

struct PortValue
{
    const char* name;
    const char* defaultValue;
};
// The registry values in the order of the dialog's rows (the disabled upgrade row left out).
constexpr std::array<PortValue, 8> VALUES = {{
    {"Main_Control_Port", "8080"},
    {"Main_Video_Port", "8081"},
    {"Tessaly_Health_Monitor", "8094"},
    {"Emergency_Monitor", "8085"},
    {"ZidiruBackupServer", "8090"},
    {"P2P_Cmd", "3001"},
    {"P2P_Audio", "3005"},
    {"Emergency_Connect", "6911"},
}};
} // namespace portsettings

// A value as text (read with a 255-byte buffer); empty when the key or value is missing.
std::string ReadPortRegValue(HKEY hRoot, const char* pszKey, const char* pszName);
// Sets a REG_SZ value, creating the key when needed; gives up silently when neither works.
void WritePortRegValue(HKEY hRoot, const char* pszKey, const char* pszName, const char* pszValue);

// The user-management port of the port file; 8082 when the file is missing or holds no port
// (anything but a number in 1..65535 with blanks around it is none, and is told on stderr).
int ReadClientPortFile();
// Parses the file's text as ReadClientPortFile does (also for the fuzz target).
int ParseClientPort(const std::string& text);
// Writes the port file in one step; FALSE for a port outside 1..65535 (nothing written) or when
// it cannot be written.
BOOL WriteClientPortFile(int nPort);

// A port as typed: decimal digits only, 1..65535. pPort (optional) gets the number.
bool IsValidPortText(const std::string& text, int* pPort = nullptr);
