/*
 * Asks one SNTP server over UDP for the time and gives it as UTC and as the machine's local time,
 * without setting the clock. GetServerTime copies the configured name under g_serverLock, so the
 * lock is not held during network work; ConnectTo then opens the socket, Ask sends a request and
 * waits, and ParseSntpReply turns a packet into seconds since 1970. The caller is blocked for the
 * name lookup and then for up to about TIME_SERVER_WAIT_MS.
 */
#include "tools/ServerTime.h"

#include "win/Time.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// An SNTP packet: mode, stratum and the transmit time stamp are all the station reads.
constexpr size_t kPacketSize = 48;
constexpr int kTransmitSecondsOffset = 40;
constexpr BYTE kClientRequest = 0x1B; // no leap warning, version 3, client
constexpr BYTE kModeServer = 4;
constexpr BYTE kModeBroadcast = 5;
// The era of the 1900-based seconds: values without the top bit come after 2036.
constexpr long long kSeconds1900To1970 = 2208988800LL;
constexpr long long kEraSeconds = 1LL << 32;

std::mutex g_serverLock;
std::string g_strServer;

// A UDP socket connected to the server; -1 when the name does not resolve.
int ConnectTo(const std::string& strServer)
{
    std::string host = strServer, port = std::to_string(TIME_SERVER_PORT);
    const size_t colon = strServer.rfind(':');
    // Just one colon separates host and port, as in "host:1123". With several, as in "::1", the
    // text is taken whole as an IPv6 address on the default port.
    if (colon != std::string::npos && strServer.find(':') == colon)
    {
        host = strServer.substr(0, colon);
        port = strServer.substr(colon + 1);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next)
    {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        // Connecting a UDP socket sends nothing; it fixes the peer, so recv takes datagrams from
        // that address only. Success does not show that a server is there.
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0)
        {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// One request and its answer's time; FALSE when none came in time.
BOOL Ask(int fd, long long* pSeconds)
{
    BYTE request[kPacketSize] = {kClientRequest};
    if (send(fd, request, sizeof request, 0) != ssize_t(sizeof request))
        return FALSE;
    const timespec start = []
    {
        timespec t{};
        // The monotonic clock keeps the time limit right when the system clock is changed
        // meanwhile.
        clock_gettime(CLOCK_MONOTONIC, &t);
        return t;
    }();
    for (;;)
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long spent =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (spent >= TIME_SERVER_WAIT_MS)
            return FALSE;
        pollfd wait{fd, POLLIN, 0};
        // Only what is left of the limit is waited for, so a stream of unusable packets cannot
        // prolong the call.
        if (poll(&wait, 1, int(TIME_SERVER_WAIT_MS - spent)) <= 0)
            return FALSE;
        BYTE reply[512];
        const ssize_t got = recv(fd, reply, sizeof reply, 0);
        if (got > 0 && ParseSntpReply(reply, size_t(got), pSeconds))
            return TRUE; // anything else is no answer: wait on for one
        if (got < 0)
            return FALSE;
    }
}
} // namespace

void SetTimeServer(const std::string& strServer)
{
    std::lock_guard<std::mutex> lock(g_serverLock);
    g_strServer = strServer;
}

std::string GetTimeServer()
{
    std::lock_guard<std::mutex> lock(g_serverLock);
    return g_strServer;
}

BOOL ParseSntpReply(const BYTE* pData, size_t nSize, long long* pSeconds)
{
    if (!pData || nSize < kPacketSize)
        return FALSE;
    // The first byte packs leap warning, version and mode: 0x1C is version 3, mode 4, a server's
    // answer.
    const BYTE mode = pData[0] & 0x07;
    const BYTE version = (pData[0] >> 3) & 0x07;
    const BYTE stratum = pData[1];
    // Stratum 0 is a refusal ("kiss of death"), 16 a server without a clock.
    if ((mode != kModeServer && mode != kModeBroadcast) || version < 1 || version > 4 ||
        stratum == 0 || stratum > 15)
        return FALSE;
    const BYTE* p = pData + kTransmitSecondsOffset;
    const long long seconds1900 = (static_cast<long long>(p[0]) << 24) |
                                  (static_cast<long long>(p[1]) << 16) |
                                  (static_cast<long long>(p[2]) << 8) | p[3];
    // Zero means the sender did not fill in its time.
    if (seconds1900 == 0)
        return FALSE;
    // With the top bit set, 2208988800 gives 0, the start of 1970. Without it, 1 gains 2^32 and
    // gives 2085978497, in February 2036.
    const long long era = (seconds1900 & 0x80000000LL) ? 0 : kEraSeconds;
    *pSeconds = seconds1900 + era - kSeconds1900To1970;
    return TRUE;
}

BOOL GetServerTime(SYSTEMTIME* pUtc, SYSTEMTIME* pLocal, LPCSTR /*pszLanguageFile*/)
{
    const std::string server = GetTimeServer();
    if (server.empty())
        return FALSE;
    const int fd = ConnectTo(server);
    if (fd < 0)
        return FALSE;
    long long seconds = 0;
    const BOOL answered = Ask(fd, &seconds);
    close(fd);
    if (!answered)
        return FALSE;
    const time_t t = time_t(seconds);
    tm utc{}, local{};
    // Both conversions must succeed before either output is written, so a failure leaves the
    // caller's structures alone.
    if (!gmtime_r(&t, &utc) || !localtime_r(&t, &local))
        return FALSE;
    if (pUtc)
        *pUtc = win::SystemTimeOfTm(utc);
    if (pLocal)
        *pLocal = win::SystemTimeOfTm(local);
    return TRUE;
}
