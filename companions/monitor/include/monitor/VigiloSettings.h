// What the monitor keeps in its settings file, section "Vigilo": the four health-check
// settings and the list of servers ("NumItems", "Address"n, "DisplayName"n, n from 1).
#pragma once

#include "monitor/RemoteSystemRecType.h"
#include "monitor/SettingsFile.h"

inline constexpr const char* kVigiloSection = "Vigilo";
inline constexpr const char* kVigiloIniPath = ".\\Vigilo.ini";

// The four settings into RSData, each with its default when missing.
void LoadHealthSettings(const CSettingsFile& file);

// The configured servers, in order; entries with a blank address are skipped. Addresses and
// names are trimmed of spaces and control characters.
RemoteSystemList LoadServerList(const CSettingsFile& file);

// Replaces the list keys: NumItems and one Address/DisplayName pair per record, renumbered from
// 1; no key of a longer earlier list stays. The four settings keys stay as they are.
bool SaveServerList(CSettingsFile& file, const RemoteSystemList& list);

// Trims spaces and control characters (codes 0 to 32) at both ends.
CString TrimBlanks(const CString& text);

// A port number the monitor can use: 1 to 65535.
bool IsValidPort(long long value);
