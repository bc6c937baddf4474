// The program's command line, as a web page, a shortcut or another program may start it: the
// options parser, the direct-connect options (-s -t -c -d -b) that become a connect request,
// and the web start ("WEB" and four items). Arguments are separated by NUL bytes.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "shell/CommandLineParser.h"
#include "shell/MainApp.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// More arguments than any start uses; the rest of the input stays in the last one.
constexpr size_t MAX_ARGUMENTS = 32;

std::vector<std::string> Split(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"norvale"};
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    while (p < end && args.size() < MAX_ARGUMENTS)
    {
        const char* nul = args.size() + 1 < MAX_ARGUMENTS
                              ? static_cast<const char*>(std::memchr(p, 0, size_t(end - p)))
                              : nullptr;
        const char* stop = nul ? nul : end;
        args.emplace_back(p, stop);
        p = stop + (nul ? 1 : 0);
    }
    return args;
}

std::string Args(std::initializer_list<const char*> args)
{
    std::string out;
    for (const char* arg : args)
        out += std::string(arg) + '\0';
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The connect request is written into the working folder: the target's own root.
    static const bool moved = chdir(NorvaleFuzzRoot().c_str()) == 0;
    (void)moved;
    std::vector<std::string> args = Split(data, size);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    CCommandLineParser parser;
    parser.Parse(argc, argv.data());
    for (const char* option : {"-s", "-t", "-c", "-d", "-b", "-x"})
    {
        const int count = parser.GetValueCount(option);
        if (parser.HasOption(option) != (count >= 0))
            std::abort();
        for (int i = -1; i <= count; ++i)
            parser.GetValue(option, i, "none");
    }

    theApp.SetCommandLine(argc, argv.data());
    CString line = theApp.m_lpCmdLine;
    if (theApp.WriteDirectConnectFiles(line) && line != "/R")
        std::abort();
    if (std::string(theApp.m_lpCmdLine).find("WEB") != std::string::npos)
        theApp.ParseWebArguments();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("direct-connect", Args({"-s", "127.0.0.1", "-t", "8080", "-c", "3", "-d", "12152026",
                                      "-b", "10:30:00"}));
    seeds.Add("direct-connect-bad", Args({"-s", "127.0.0.1", "-t", "99999", "-c", "33", "-d",
                                          "1215202", "-b", "1030:00"}));
    seeds.Add("web-start", Args({"WEB", "127.0.0.1", "8080", "admin", "secret"}));
    seeds.Add("web-start-short", Args({"WEB", "127.0.0.1"}));
    seeds.Add("switches", Args({"/L", "/D", "-x", "-5", "-y"}));
}
