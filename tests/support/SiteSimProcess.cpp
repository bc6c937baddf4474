#include "SiteSimProcess.h"

#include "DieWithParent.h"
#include "WaitUntil.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

std::string SiteSimProcess::Executable()
{
    return SITESIM_EXE;
}

SiteSimProcess::~SiteSimProcess()
{
    Kill(SIGTERM);
}

bool SiteSimProcess::Start(const std::vector<std::string>& args)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    std::vector<std::string> all = {SITESIM_EXE, "--control-port", "0", "--video-port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    // The site's records and files go to a folder of this process, removed with the site even
    // when it is killed.
    if (std::find(args.begin(), args.end(), "--data") == args.end())
    {
        m_dataFolder = std::make_unique<TempFolder>("norvale-site");
        all.insert(all.end(), {"--data", m_dataFolder->String()});
    }
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t test = getpid();
    m_pid = fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0)
    {
        DieWithParent(test);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    while (text.find("video-port:") == std::string::npos ||
           text.find('\n', text.find("video-port:")) == std::string::npos)
    {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0)
            break;
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, n);
    }
    close(out[0]);
    return std::sscanf(text.c_str(), "control-port: %d\nvideo-port: %d", &m_controlPort,
                       &m_videoPort) == 2;
}

bool SiteSimProcess::Freeze(bool bFrozen)
{
    return m_pid > 0 && kill(m_pid, bFrozen ? SIGSTOP : SIGCONT) == 0;
}

bool SiteSimProcess::Kill(int signal)
{
    bool ended = true;
    if (m_pid > 0)
    {
        kill(m_pid, signal);
        // A frozen simulator takes the signal once it goes on.
        kill(m_pid, SIGCONT);
        // Within the tests' common limit: a simulator of the sanitizer build ends slowly on a
        // machine that builds beside the tests.
        int status = 0;
        pid_t got = 0;
        WaitUntil([&] { return (got = waitpid(m_pid, &status, WNOHANG)) != 0; });
        if (got == 0)
        {
            std::fprintf(stderr, "sitesim %d did not end on signal %d\n", int(m_pid), signal);
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            ended = false;
        }
        m_pid = -1;
    }
    m_dataFolder.reset();
    return ended;
}
