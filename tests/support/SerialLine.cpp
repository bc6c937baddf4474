/*
 * Gives tests a serial line without hardware: socat joins two ptys, and a modem thread or a child
 * program works on one of the devices. The modem thread reads the device and sorts the bytes by
 * its connected flag, either into the data log and the handler or into command lines that it
 * answers. Child processes are polled and reaped with a kill as the last resort, so a stuck one
 * cannot hold up a test. The modem's log, replies and handler are shared with the test's threads
 * under one lock.
 */
#include "SerialLine.h"

#include "DieWithParent.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace
{

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

PtyPair::~PtyPair()
{
    if (m_pid > 0)
    {
        // socat can miss a TERM that comes while it is still starting up: wait a little, then
        // make sure.
        ::kill(m_pid, SIGTERM);
        // 200 pauses of 10 ms give socat about 2 s to end before SIGKILL.
        int waited = 0;
        while (::waitpid(m_pid, nullptr, WNOHANG) == 0)
        {
            if (waited++ == 200)
            {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                break;
            }
            Pause(10);
        }
    }
}

bool PtyPair::Start()
{
    m_dir = std::make_unique<TempFolder>("norvale-pty");
    m_near = *m_dir / "near";
    m_far = *m_dir / "far";
    std::string a = "pty,raw,echo=0,link=" + m_near;
    std::string b = "pty,raw,echo=0,link=" + m_far;
    // Taken before the fork, because getpid in the child would give the child's own id.
    const pid_t test = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0)
    {
        DieWithParent(test);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0)
        return false;
    // The links appear only once socat has made its ptys, so both are polled for, 500 times 10 ms
    // or about 5 s. If socat cannot be run, the child exits with 127 and this wait simply runs
    // out.
    for (int i = 0; i < 500; ++i)
    {
        struct stat st
        {
        };
        if (::stat(m_near.c_str(), &st) == 0 && ::stat(m_far.c_str(), &st) == 0)
            return true;
        Pause(10);
    }
    return false;
}

DeviceChild::~DeviceChild()
{
    // A zero time-out looks once and then kills, so a child still running ends with this object.
    if (m_pid > 0)
        Wait(0);
}

bool DeviceChild::Start(const std::string& device, const std::string& cwd,
                        const std::vector<std::string>& argv)
{
    const pid_t test = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0)
    {
        DieWithParent(test);
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        // O_NOCTTY keeps the line from becoming the child's controlling terminal.
        int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            ::_exit(126);
        // Raw mode stops the terminal layer from echoing or translating bytes, which would spoil a
        // binary transfer.
        termios tio{};
        if (::tcgetattr(fd, &tio) == 0)
        {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        std::vector<char*> args;
        for (const auto& s : argv)
            args.push_back(const_cast<char*>(s.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return m_pid > 0;
}

// Polls for the child's end in steps of 10 ms: a time-out of 25 is checked at 0, 10, 20 and 30,
// then the child is killed. A child ended by a signal of its own gives 128 plus the signal, so 137
// for SIGKILL. With no child, or one already reaped, the result is -1 at once.
int DeviceChild::Wait(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    for (int waited = 0;; waited += 10)
    {
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid)
        {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (waited >= timeoutMs)
            break;
        Pause(10);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return -1;
}

ScriptedModem::~ScriptedModem()
{
    Stop();
}

bool ScriptedModem::Start(const std::string& device)
{
    // Non-blocking, so that a full line makes write return and Write can notice a stop or count
    // its idle time.
    m_fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return false;
    termios tio{};
    if (::tcgetattr(m_fd, &tio) == 0)
    {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_fd, TCSANOW, &tio);
    }
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// The thread is joined before the descriptor is closed, so Run never polls a closed one. A second
// call finds nothing to join or close, which lets the destructor follow an explicit Stop. It must
// not be called from the data handler, which runs on the thread being joined.
void ScriptedModem::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void ScriptedModem::SetDialReply(const std::string& number, const std::string& reply)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_dialReplies[number] = reply;
}

void ScriptedModem::SetDataHandler(DataHandler handler)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_handler = std::move(handler);
}

void ScriptedModem::Write(const std::string& bytes)
{
    // A line nobody reads (or one that is gone) must not hold the modem forever: give up after
    // about 5 s without progress, at once on a hard error, and when the modem stops.
    size_t done = 0;
    // Counts tries in a row without progress, each followed by a 1 ms pause; any byte written
    // starts it again.
    int idle = 0;
    while (done < bytes.size() && !m_stop)
    {
        ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
        {
            done += static_cast<size_t>(n);
            idle = 0;
        }
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return;
        else if (++idle > 5000)
            return;
        else
            Pause(1);
    }
}

std::vector<std::string> ScriptedModem::Commands()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_commands;
}

std::string ScriptedModem::Data()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_data;
}

bool ScriptedModem::WaitData(const std::string& text, int timeoutMs)
{
    // Looks before it pauses, so a time-out of 0 still checks once and one of 20 checks five
    // times.
    for (int waited = 0; waited <= timeoutMs; waited += 5)
    {
        if (Data().find(text) != std::string::npos)
            return true;
        Pause(5);
    }
    return false;
}

void ScriptedModem::Command(const std::string& line)
{
    std::string reply;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_commands.push_back(line);
        if (line.rfind("ATD", 0) == 0)
        {
            // "ATDT555" and "ATD555" both give "555", and the rest of the line must match the key
            // of SetDialReply exactly.
            std::string number = line.substr(line.rfind("ATDT", 0) == 0 ? 4 : 3);
            auto it = m_dialReplies.find(number);
            reply = it == m_dialReplies.end() ? "CONNECT 9600" : it->second;
            // A dial set to stay unanswered leaves the connected flag as it was.
            if (reply.empty())
                return;
            // Set before the reply goes out, so whatever the station sends on seeing CONNECT is
            // already taken as data. A reply such as "BUSY" clears it.
            m_connected = reply.rfind("CONNECT", 0) == 0;
        }
        else if (line == "ATA")
        {
            reply = "CONNECT 9600";
            m_connected = true;
        }
        else if (line.rfind("ATH", 0) == 0)
        {
            reply = "OK";
            m_connected = false;
        }
        else if (line.rfind("AT", 0) == 0 || line.empty())
            reply = "OK";
        else
            reply = "ERROR";
    }
    // Written after the lock is released, since a stalled line can hold Write for seconds while a
    // test asks for Commands or Data.
    Write("\r\n" + reply + "\r\n");
}

void ScriptedModem::Run()
{
    char buf[4096];
    while (!m_stop)
    {
        if (m_hold)
        {
            Pause(2);
            continue;
        }
        // The 10 ms limit lets the loop see a stop or a hold soon even when the line is quiet.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        ssize_t n = ::read(m_fd, buf, sizeof(buf));
        if (n <= 0)
            continue;
        std::string text(buf, static_cast<size_t>(n));
        if (m_connected)
        {
            // "+++" takes the modem back to command mode.
            size_t esc = text.find("+++");
            // For "abc+++ATH\r" the data is "abc"; the modem then leaves the connected state and
            // "ATH\r" goes on to the command loop below.
            std::string data = esc == std::string::npos ? text : text.substr(0, esc);
            DataHandler handler;
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_data += data;
                // Copied so that it runs without the lock and may call Data, Write or
                // SetDataHandler.
                handler = m_handler;
            }
            if (handler && !data.empty())
                handler(data);
            if (esc == std::string::npos)
                continue;
            m_connected = false;
            text = text.substr(esc + 3);
        }
        // A command may come in over several reads: m_line keeps the beginning until its CR
        // arrives. LF is dropped, so "AT\r\n" is one command and not two.
        for (char c : text)
        {
            if (c == '\r')
            {
                std::string line = m_line;
                m_line.clear();
                // An escape sent while already in command mode is no part of the command: "+++ATH"
                // is taken as "ATH".
                if (line.find("+++") != std::string::npos)
                    line = line.substr(line.rfind("+++") + 3);
                Command(line);
            }
            else if (c != '\n')
                m_line.push_back(c);
        }
    }
}
