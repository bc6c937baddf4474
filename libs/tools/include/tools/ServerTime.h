// The station's own time source, from which the operator may fill in a site's clock before
// setting it: one SNTP server. Off unless a server is set.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>
#include <string>

// How long a time source has to answer.
constexpr DWORD TIME_SERVER_WAIT_MS = 3000;
// The port of a server named without one.
constexpr int TIME_SERVER_PORT = 123;

// "host" or "host:port"; empty (the default) asks nothing. Any thread.
void SetTimeServer(const std::string& strServer);
std::string GetTimeServer();

// Asks the time source once and waits for its answer (at most TIME_SERVER_WAIT_MS): pUtc gets its
// time as universal time, pLocal the same as the station's local time. FALSE without a source or
// an answer. The language file does not choose the source here (it is the setting above). Any
// thread; it blocks.
BOOL GetServerTime(SYSTEMTIME* pUtc, SYSTEMTIME* pLocal, LPCSTR pszLanguageFile);

// The time an SNTP server's reply carries, in seconds since 1970; FALSE for a packet that is no
// server's answer or carries no time.
BOOL ParseSntpReply(const BYTE* pData, size_t nSize, long long* pSeconds);
