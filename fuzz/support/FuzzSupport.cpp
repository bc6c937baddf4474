// Start-up shared by every target: a private station root, and the seed-writing mode
// (NORVALE_FUZZ_WRITE_SEEDS=DIR writes the target's seeds into DIR and exits).
#include "FuzzSeeds.h"
#include "FuzzSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <unistd.h>

namespace
{
std::string g_root;

void RemoveRoot()
{
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
}

int WriteSeeds(const char* dir)
{
    CFuzzSeeds seeds;
    NorvaleFuzzSeeds(seeds);
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : seeds.GetSeeds())
    {
        std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
        {
            std::fprintf(stderr, "cannot write seed %s into %s\n", name.c_str(), dir);
            return 1;
        }
    }
    std::fprintf(stderr, "%zu seeds written into %s\n", seeds.GetSeeds().size(), dir);
    return 0;
}
} // namespace

const std::string& NorvaleFuzzRoot()
{
    return g_root;
}

std::string NorvaleFuzzWriteFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::string path = g_root + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

std::string NorvaleFuzzReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace
{
// The target's own flags before the command line's: libFuzzer reads them after this call.
void AddDefaultFlags(int* argc, char*** argv)
{
    if (!NorvaleFuzzDefaultFlags || *argc < 1)
        return;
    static std::vector<char*> args;
    static std::string flags = NorvaleFuzzDefaultFlags();
    args.assign(*argv, *argv + 1);
    for (size_t pos = 0; (pos = flags.find_first_not_of(' ', pos)) != std::string::npos;)
    {
        const size_t end = flags.find(' ', pos);
        args.push_back(flags.data() + pos);
        if (end == std::string::npos)
            break;
        flags[end] = '\0';
        pos = end + 1;
    }
    args.insert(args.end(), *argv + 1, *argv + *argc);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    AddDefaultFlags(argc, argv);
    // In memory where the machine has it: targets write their input into files, and a disk
    // would cost more than the parsing. A run's script names a folder of its own, which it
    // removes however the target ends (a crash or a time-out never reaches the exit handler).
    const char* parent = std::getenv("NORVALE_FUZZ_TMPDIR");
    std::string templ =
        std::string(parent && *parent ? parent : "/dev/shm") + "/norvale-fuzz-XXXXXX";
    std::string fallback = "/tmp/norvale-fuzz-XXXXXX";
    const char* made = mkdtemp(templ.data());
    if (!made)
        made = mkdtemp(fallback.data());
    if (!made)
    {
        std::perror("mkdtemp");
        std::exit(1);
    }
    g_root = made;
    std::atexit(RemoveRoot);
    setenv("NORVALE_HOME", g_root.c_str(), 1);
    // Code under test may write to a peer that has gone: that is an error for it, not a signal.
    signal(SIGPIPE, SIG_IGN);
    if (const char* dir = std::getenv("NORVALE_FUZZ_WRITE_SEEDS"))
        std::exit(WriteSeeds(dir));
    return 0;
}
