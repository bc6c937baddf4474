// fakerecorder --address 127.0.0.N --port P [--reply TEXT | --silent]: answers health-check
// polls on that loopback address until SIGINT or SIGTERM. Prints "ready" once it listens.
#include "fakerecorder/FakeRecorder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Exits with 2 for a bad command line, 1 when it cannot listen and 0 after a signal.
int main(int argc, char** argv)
{
    std::string address = "127.0.0.2";
    int port = 8094;
    std::string reply = "DVROK";
    bool silent = false;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--address") == 0 && i + 1 < argc)
            address = argv[++i];
        else if (strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = atoi(argv[++i]);
        else if (strcmp(argv[i], "--reply") == 0 && i + 1 < argc)
            reply = argv[++i];
        else if (strcmp(argv[i], "--silent") == 0)
            silent = true;
        else
        {
            fprintf(stderr, "usage: fakerecorder --address 127.0.0.N --port P "
                            "[--reply TEXT | --silent]\n");
            return 2;
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before Start: the recorder's thread inherits the mask, so neither thread is killed
    // by the signal and sigwait below receives it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    FakeRecorder recorder;
    // The port is checked as an int, since 70000 cut to 16 bits would pass as 4464. Text that is
    // no number becomes 0 and is refused too.
    if (port <= 0 || port > 0xFFFF || !recorder.Start(address, static_cast<uint16_t>(port)))
    {
        fprintf(stderr, "fakerecorder: cannot listen on %s:%d (loopback only)\n", address.c_str(),
                port);
        return 1;
    }
    if (silent)
        recorder.SetSilent();
    else
        recorder.SetReply(reply);
    printf("ready\n");
    // Into a pipe the line would otherwise stay buffered while sigwait blocks.
    fflush(stdout);
    int signal = 0;
    sigwait(&signals, &signal);
    return 0;
}
