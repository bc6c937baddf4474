// umserver [--port N] [--old] [--log FILE]: serves the default user table on 127.0.0.1 until SIGINT
// or SIGTERM. Prints "port: N" once it listens (port 0, the default, picks a free one).
#include "umserver/UmServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const char kUsage[] = "usage: umserver [--port N] [--old] [--log FILE]\n"
                      "  --port N   port on 127.0.0.1 (default 0: a free one, printed)\n"
                      "  --old      an older server: \"Unknown command!\" to \"CheckVersion\" and\n"
                      "             \"WriteLog\"\n"
                      "  --log FILE every line received appended to FILE (passwords as *****)\n";
} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    bool old = false;
    const char* log = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        // An option missing its value fails this test and ends in the usage text below.
        if (strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = atoi(argv[++i]);
        else if (strcmp(argv[i], "--old") == 0)
            old = true;
        else if (strcmp(argv[i], "--log") == 0 && i + 1 < argc)
            log = argv[++i];
        else
        {
            // Asked-for help goes to stdout with exit code 0, a wrong argument to stderr with 2.
            const bool help = strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0;
            fputs(kUsage, help ? stdout : stderr);
            return help ? 0 : 2;
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the server starts its threads, because they inherit the mask. Otherwise a
    // signal could end the process by its default action instead of reaching sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    UmServer server;
    // Set before Start, so the first connection already meets these settings.
    server.SetOldVersion(old);
    if (log)
        server.SetLogFile(log);
    if (!server.Start(port))
    {
        fprintf(stderr, "umserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    printf("port: %d\n", server.Port());
    // Output to a pipe is buffered, so without the flush a program waiting for the port would not
    // see it.
    fflush(stdout);
    int received;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
