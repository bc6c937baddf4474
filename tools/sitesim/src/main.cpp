// sitesim: a site (recorder) that speaks the site protocol on 127.0.0.1.
// Prints "control-port: P" and "video-port: Q" once it listens, then serves until killed.
#include "CommandPipe.h"
#include "LiveModule.h"
#include "SiteServer.h"
#include "SiteStore.h"
#include "simmedia/SimDataSets.h"
#include "win/AtomicFileWriter.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
// Fail prints this text to stderr and --help prints it to stdout, together with the texts of
// SiteStore and LiveOptions, whose options main hands on to them. An option added to main's own
// chain needs its line here by hand.
const char* const kUsage =
    "usage: sitesim [options]\n"
    "  --control-port P     control link port (default 8080, 0 = any free port)\n"
    "  --video-port Q       video link port (default 8081, 0 = any free port)\n"
    "  --host A             address to listen on (default 127.0.0.1)\n"
    "  --code C             site code (default 100-000)\n"
    "  --password W         password (default 8067)\n"
    "  --version TEXT       site version text (default \"4.130 Patch5 Alpha1\")\n"
    "  --model N            site model number (default 1000 + the cameras: 1004, 1008, 1016,\n"
    "                       1032; the station reads its channel count from it)\n"
    "  --overlay 0|1        send \"IsOverlay\" with this value\n"
    "  --guid HEX32         site unique id, 32 hex digits (default all zero)\n"
    "  --timezone HEX32     time zone block, 32 hex digits (default none)\n"
    "  --max-users N        logged-in stations before \"OVERC\" (default 16)\n"
    "  --in-setup           answer logins with \"SETUP\"\n"
    "  --no-modem           answer logins with \"NOMODEM\"\n"
    "  --busy               refuse every login with 208\n"
    "  --slow-reader BPS    read requests at BPS bytes per second\n"
    "  --latency MS         a distant site's round trip: every reply leaves MS\n"
    "                       milliseconds after its request arrived\n"
    "  --request-log PATH   append one line per request: command, file name or setup type\n"
    "  --fault KIND[:ARG][@CMD]  inject a fault once, on the first request CMD (any when\n"
    "                       omitted): close-mid-body, silence, late:MS, held:MS (the answer\n"
    "                       waits for the station's next request on its link, MS at most),\n"
    "                       oversized, negative,\n"
    "                       no-nul, short-reply, drop, unknown-first[:SENT] (command SENT,\n"
    "                       no body, before the reply; an unknown one without SENT), empty-text,\n"
    "                       refuse:REPLY (answer with command REPLY, no body),\n"
    "                       huge-picture (the frame record says 65535 x 65535)\n"
    "  --body-in-part1      send files, setup records, PTZ tables and pictures in part 1\n"
    "  --split-replies N    send the replies on recorded video (306, 308, 310, 312, 314, 656)\n"
    "                       with their first N bytes in part 1 and the rest in part 2\n"
    "  --port-file PATH     also write the two port lines to PATH\n"
    "  --write-dataset KIND DRIVE  write a data set as a station finds it on a drive (KIND\n"
    "                       BACKUP, Qdb, NOWSCREEN or REMOTESEARCH under DRIVE/Qdb), print its\n"
    "                       folder and end\n";

// Ends with status 2 for a bad command line; a failed start returns 1 from main instead. std::exit
// runs no destructors of main's locals, so this is called while options are parsed, before
// store.Open sets up a data folder. Being noreturn, it lets ToInt and the value lambda do without
// a fallback result.
[[noreturn]] void Fail(const std::string& text)
{
    std::fprintf(stderr, "sitesim: %s\n%s%s%s", text.c_str(), kUsage, SiteStore::Usage(),
                 LiveOptions::Usage());
    std::exit(2);
}

// Accepts a whole decimal number from 0 to 2147483647. strtol leaves end at the first character it
// cannot use, so "80x" fails on *end, an empty text fails on *value, and "-1" fails the lower
// bound.
int ToInt(const std::string& option, const char* value)
{
    char* end = nullptr;
    long v = std::strtol(value, &end, 10);
    if (*value == '\0' || *end != '\0' || v < 0 || v > 0x7fffffff)
        Fail("bad number for " + option);
    return static_cast<int>(v);
}

// Set by the signal handler and read by the wait loop at the end of main. sig_atomic_t makes the
// store indivisible, and volatile makes the loop read it again after each wake-up.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int)
{
    g_stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    SiteConfig config;
    // Declared before the server, so it is destroyed after it: the modules registered on the
    // server are given a reference to this store.
    SiteStore store;
    LiveOptions live;
    std::string commandPipe;
    bool modelGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string opt = argv[i];
        // Acts as soon as it is reached and ends the program, so options after its two values are
        // not looked at and no server starts.
        if (opt == "--write-dataset")
        {
            // Writes a data set as a station finds it on a drive, then ends.
            if (i + 2 >= argc)
                Fail("--write-dataset takes a kind (BACKUP, Qdb, NOWSCREEN, REMOTESEARCH) and a "
                     "drive folder");
            std::string error;
            if (!WriteSimDataSet(argv[i + 1], argv[i + 2], SimDataSetOptions(), &error))
                Fail(error);
            std::printf("%s\n", SimDataSetFolder(argv[i + 1], argv[i + 2]).c_str());
            return 0;
        }
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It is called inside the branch that needs it; options without a value, such as --busy,
        // must not call it. A value may itself begin with two dashes.
        auto value = [&]() -> const char*
        {
            if (i + 1 >= argc)
                Fail("missing value for " + opt);
            return argv[++i];
        };
        if (opt == "--control-port")
            config.controlPort = ToInt(opt, value());
        else if (opt == "--video-port")
            config.videoPort = ToInt(opt, value());
        else if (opt == "--host")
            config.host = value();
        else if (opt == "--code")
            config.code = value();
        else if (opt == "--password")
            config.password = value();
        else if (opt == "--version")
            config.version = value();
        else if (opt == "--model")
        {
            config.model = ToInt(opt, value());
            modelGiven = true;
        }
        else if (opt == "--overlay")
            config.overlay = ToInt(opt, value());
        else if (opt == "--guid")
        {
            if (!ParseHex(value(), config.guid, sizeof config.guid))
                Fail("--guid takes 32 hex digits");
        }
        else if (opt == "--timezone")
        {
            // The text is kept as hex; it is decoded into a scratch buffer just to refuse a bad
            // block while the command line is read. 32 digits make the 16 bytes of check.
            config.timeZoneHex = value();
            uint8_t check[16];
            if (!ParseHex(config.timeZoneHex, check, sizeof check))
                Fail("--timezone takes 32 hex digits");
        }
        else if (opt == "--max-users")
            config.maxUsers = ToInt(opt, value());
        else if (opt == "--in-setup")
            config.inSetup = true;
        else if (opt == "--no-modem")
            config.noModem = true;
        else if (opt == "--busy")
            config.busy = true;
        else if (opt == "--body-in-part1")
            config.bodyInPart1 = true;
        else if (opt == "--split-replies")
            config.splitRepliesAt = ToInt(opt, value());
        else if (opt == "--latency")
            config.latencyMs = ToInt(opt, value());
        else if (opt == "--slow-reader")
            config.slowReaderBytesPerSec = ToInt(opt, value());
        else if (opt == "--request-log")
            config.requestLogPath = value();
        else if (opt == "--fault")
        {
            Fault fault;
            std::string error;
            if (!ParseFault(value(), fault, error))
                Fail(error);
            // The option may be repeated: each one adds a fault, in command-line order.
            config.faults.push_back(fault);
        }
        else if (opt == "--port-file")
            config.portFile = value();
        else if (opt == "--command-pipe")
            commandPipe = value();
        else if (LiveOptions::IsOption(opt))
        {
            std::string error;
            if (!live.SetOption(opt, value(), error))
                Fail(error);
        }
        else if (SiteStore::IsOption(opt))
        {
            std::string error;
            if (!store.SetOption(opt, value(), error))
                Fail(error);
        }
        else if (opt == "--help" || opt == "-h")
        {
            std::fputs(kUsage, stdout);
            std::fputs(CommandPipeUsage(), stdout);
            std::fputs(SiteStore::Usage(), stdout);
            std::fputs(LiveOptions::Usage(), stdout);
            return 0;
        }
        else
            Fail("unknown option " + opt);
    }

    // Done after the loop because the camera count may be given after other options. With the
    // store's default of 16 cameras the model is 1016, as the usage text says; an explicit --model
    // wins.
    if (!modelGiven)
        config.model = ModelForCameras(store.m_cameras);

    // A station that drops its link would otherwise end the whole process at the next write;
    // ignored, the write fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // The stop signals stay blocked (also in the server's threads, which inherit the mask) except
    // inside sigsuspend, so one arriving before the wait is not lost.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Also saves the previous mask in waitMask. The two stop signals are then taken out of it,
    // since a parent process may have started this one with them blocked and sigsuspend would
    // never wake for them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    struct sigaction sa
    {
    };
    // The empty braces above zero the flags and the handler's mask.
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    std::string storeError;
    // Runs with the stop signals already blocked, so a stop during the setup stays pending until
    // the wait loop, and the program leaves main by its normal return.
    if (!store.Open(config, storeError))
    {
        std::fprintf(stderr, "sitesim: %s\n", storeError.c_str());
        return 1;
    }
    SiteServer server(config);
    RegisterLoginModule(server);
    RegisterFileModule(server, store);
    RegisterServiceModule(server, store);
    RegisterControlModule(server, store);
    RegisterIndexModule(server, store);
    RegisterLiveModule(server, store, live);
    if (!server.Start())
    {
        std::fprintf(stderr, "sitesim: cannot listen on %s: %s\n", config.host.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // Comes after Start because the pipe works on the running server and the store. An empty path
    // means no pipe was asked for.
    if (!commandPipe.empty() && !StartCommandPipe(commandPipe, server, store))
    {
        std::fprintf(stderr, "sitesim: cannot read the pipe %s: %s\n", commandPipe.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // Filled after Start, when a port given as 0 has become a real one. Two five-digit ports take
    // 38 characters, well inside the buffer.
    char ports[64];
    std::snprintf(ports, sizeof ports, "control-port: %d\nvideo-port: %d\n", server.ControlPort(),
                  server.VideoPort());
    if (!config.portFile.empty())
    {
        // A reader never sees half of it.
        win::SaveFileAtomic(config.portFile, ports, std::strlen(ports));
    }
    std::fputs(ports, stdout);
    // Into a pipe stdout is buffered in blocks, and the program now waits without printing more,
    // so a reader would not see the ports without this flush.
    std::fflush(stdout);

    // sigsuspend swaps in waitMask and sleeps in one step, and returns once a handler has run. The
    // flag is tested again because other signals can wake it too.
    while (!g_stop)
        sigsuspend(&waitMask);
    server.Stop();
    return 0;
}
