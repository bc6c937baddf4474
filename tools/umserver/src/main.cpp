// umserver [--port N] [--old]: serves the default user table on 127.0.0.1 until SIGINT or
// SIGTERM. Prints "port: N" once it listens (port 0, the default, picks a free one).
#include "umserver/UmServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    int port = 0;
    bool old = false;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = atoi(argv[++i]);
        else if (strcmp(argv[i], "--old") == 0)
            old = true;
        else
        {
            fprintf(stderr, "usage: umserver [--port N] [--old]\n");
            return 2;
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    UmServer server;
    server.SetOldVersion(old);
    if (!server.Start(port))
    {
        fprintf(stderr, "umserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    printf("port: %d\n", server.Port());
    fflush(stdout);
    int received;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
