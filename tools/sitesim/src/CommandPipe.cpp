/*
 * Reads text lines from a named pipe and turns them into commands for the connected stations.
 * StartCommandPipe opens the pipe and leaves a detached thread that collects bytes into lines and
 * hands each to RunCommand. That parses the line, updates the relay state in the store where
 * needed, logs the event and sends it through the server.
 */
#include "CommandPipe.h"

#include "SiteServer.h"
#include "SiteStore.h"
#include "protocol/SiteCommands.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kRelays = 16;
// A notice repeated as a flood: enough to fill any queue of the station, yet bounded.
constexpr long kMaxNoticeRepeats = 100000;

void RunCommand(const std::string& line, SiteServer& server, SiteStore& store)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "sensor")
    {
        int32_t sensor = -1;
        // A missing or negative number skips the return and ends at the message at the bottom.
        if (in >> sensor && sensor >= 0)
        {
            store.LogCommand("event sensor " + std::to_string(sensor));
            server.SendToStations(SITE_CMD_SENSOR_ALARM, &sensor, sizeof sensor);
            return;
        }
    }
    else if (word == "relay")
    {
        int relay = 0, on = 0;
        if (in >> relay >> on && relay >= 1 && relay <= kRelays)
        {
            uint32_t mask;
            {
                // The lock covers the change and the copy of the mask, so the status sent is the
                // one this line produced, and it is released before logging and sending.
                std::lock_guard<std::mutex> guard(store.Lock());
                if (on)
                    store.m_relayMask |= 1u << (relay - 1);
                else
                    store.m_relayMask &= ~(1u << (relay - 1));
                // Relay 1 is bit 0: with relays 1 and 3 on, the mask is 5.
                mask = store.m_relayMask;
            }
            store.LogCommand("event relay " + std::to_string(relay) + " " + std::to_string(on));
            server.SendToStations(SITE_CMD_RELAY_STATUS, &mask, sizeof mask);
            return;
        }
    }
    else if (word == "notice")
    {
        int command = 0;
        long count = 1;
        // With nothing after the command the second read fails and count keeps its 1. A larger
        // count must stay within kMaxNoticeRepeats.
        if (in >> command && command > 0 && (!(in >> count) || count >= 1) &&
            count <= kMaxNoticeRepeats)
        {
            store.LogCommand("event notice " + std::to_string(command) + " x" +
                             std::to_string(count));
            for (long i = 0; i < count; ++i)
                server.SendToStations(command, nullptr, 0);
            return;
        }
    }
    // Reached by an unknown word and also by a known one whose numbers are missing or out of
    // range.
    std::fprintf(stderr, "sitesim: unknown event \"%s\"\n", line.c_str());
}
} // namespace

bool StartCommandPipe(const std::string& path, SiteServer& server, SiteStore& store)
{
    struct stat st
    {
    };
    // An existing path is opened as it is; mkfifo runs only when stat finds nothing.
    if (stat(path.c_str(), &st) != 0 && mkfifo(path.c_str(), 0600) != 0)
        return false;
    // Read and write: the pipe never reports an end when a writer closes it.
    const int fd = open(path.c_str(), O_RDWR);
    if (fd < 0)
        return false;
    // Reads for the rest of the run; the process ends it.
    std::thread(
        [fd, &server, &store]
        {
            // The thread keeps references to server and store and is never joined, so both must
            // live as long as it runs.
            std::string pending;
            char buffer[256];
            for (;;)
            {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                pending.append(buffer, size_t(n));
                // One read may bring several lines or only part of one: "sen" waits in pending
                // until "sor 2" and its line end arrive.
                for (size_t end; (end = pending.find('\n')) != std::string::npos;)
                {
                    RunCommand(pending.substr(0, end), server, store);
                    pending.erase(0, end + 1);
                }
            }
        })
        .detach();
    return true;
}

const char* CommandPipeUsage()
{
    return "  --command-pipe PATH  read events to raise from the named pipe PATH (made when\n"
           "                       missing), one a line: \"sensor N\" (alarm of sensor N from 0),\n"
           "                       \"relay N 0|1\" (relay N from 1 switched, status sent),\n"
           "                       \"notice C [N]\" (command C without a body, N times)\n";
}
