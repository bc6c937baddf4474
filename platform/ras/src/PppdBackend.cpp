// Dialling with pppd: chat dials the entry's modem, pppd brings the link up and detaches once
// it is up. Credentials go through an options file only the user can read, never the command
// line, and a number or credential that could change the script is refused.
#include "ras/Ras.h"

#include "win/Registry.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// Each value under this key describes one modem: the value's name is the device name that
// EnumDevices lists, and its data is the path that ModemDevice reads.
constexpr const char* MODEMS_KEY = "SOFTWARE\\Norvale\\RAS\\Modems";

// An empty number fails, and so does any character outside the list, such as a quote, a backslash
// or a line break.
bool SafeNumber(const char* number)
{
    if (!*number)
        return false;
    for (const char* p = number; *p; ++p)
        if (!std::strchr("0123456789*#+,-() PWTpwt", *p))
            return false;
    return true;
}

// A line break would end the option's line and start another one, and a quote or backslash would
// change how pppd reads the quoted value. The cast keeps bytes from 0x80 up from counting as
// negative, so accented letters pass. An empty text passes too.
bool SafeCredential(const char* text)
{
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == '"' || *p == '\\' || *p == '\'')
            return false;
    return true;
}

// Returns an empty string when the key or value is missing, is not REG_SZ or does not fit; Dial
// takes that as a device that does not exist.
std::string ModemDevice(const std::string& name)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, MODEMS_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return std::string();
    char path[512];
    DWORD type = 0;
    // One byte is held back so that the terminator written at path[size] stays inside the buffer
    // even when the data fills it.
    DWORD size = sizeof(path) - 1;
    LONG status =
        RegQueryValueEx(hKey, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(hKey);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::string();
    path[size] = 0;
    return path;
}

// Maps pppd's exit status to a dial error.
DWORD ErrorOfExit(int status)
{
    if (!WIFEXITED(status))
        return ERROR_USER_DISCONNECTION;
    // pppd exits with 5 when a signal ends it, 8 when the connect script fails, 16 when the modem
    // hangs up and 19 when the peer refuses the login. The child's own 127, for a pppd that could
    // not be started, falls to the default.
    switch (WEXITSTATUS(status))
    {
        case 0:
            return 0;
        case 5:
            return ERROR_USER_DISCONNECTION;
        case 8:
            return ERROR_NO_ANSWER;
        case 16:
            return ERROR_REMOTE_DISCONNECTION;
        case 19:
            return ERROR_AUTHENTICATION_FAILURE;
        default:
            return ERROR_PORT_NOT_AVAILABLE;
    }
}

class PppdBackend : public RasBackend
{
public:
    bool EnumDevices(std::vector<Device>& devices) override
    {
        devices.clear();
        HKEY hKey = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, MODEMS_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return true; // no modem configured
        for (DWORD i = 0;; ++i)
        {
            char name[256];
            DWORD len = sizeof(name);
            if (RegEnumValue(hKey, i, name, &len, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            devices.push_back({"modem", name});
        }
        RegCloseKey(hKey);
        return true;
    }

    // Returns once pppd is started, not once the link is up: the outcome arrives through the
    // listener from the watcher thread. The listener must therefore live until HangUp has joined
    // that thread. A nonzero result means that no call was recorded under the id.
    DWORD Dial(int id, const RASENTRYA& entry, const RASDIALPARAMSA& params,
               Listener* listener) override
    {
        std::string device = ModemDevice(entry.szDeviceName);
        if (device.empty())
            return ERROR_DEVICE_DOES_NOT_EXIST;
        if (!SafeNumber(params.szPhoneNumber) || !SafeCredential(params.szUserName) ||
            !SafeCredential(params.szPassword))
            return ERROR_INVALID_PARAMETER_RAS;

        char dir[] = "/tmp/norvale-ppp-XXXXXX";
        if (!::mkdtemp(dir))
            return ERROR_PORT_NOT_AVAILABLE;
        std::string options = std::string(dir) + "/options";
        int fd = ::open(options.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
        {
            ::rmdir(dir);
            return ERROR_PORT_NOT_AVAILABLE;
        }
        // With updetach the started process exits with 0 as soon as the link is up, while a
        // detached one carries on. That exit is what ends the watcher's wait.
        std::string text = device + "\n115200\nmodem\ncrtscts\nnoauth\nupdetach\n";
        // After ATDT and the number, chat waits for CONNECT; one of the ABORT replies ends the
        // script early instead of waiting out the 60 seconds.
        text += "connect \"/usr/sbin/chat -t 60 ABORT BUSY ABORT 'NO CARRIER' ABORT "
                "'NO DIALTONE' '' ATDT" +
                std::string(params.szPhoneNumber) + " CONNECT ''\"\n";
        text += "user \"" + std::string(params.szUserName) + "\"\n";
        text += "password \"" + std::string(params.szPassword) + "\"\n";
        // The link name decides the name of pppd's process id file, which HangUp builds again from
        // the same id: id 3 gives /var/run/ppp-norvale3.pid.
        text += "linkname norvale" + std::to_string(id) + "\n";
        if (entry.dwfOptions & RASEO_RemoteDefaultGateway)
            text += "defaultroute\n";
        if (!(entry.dwfOptions & RASEO_IpHeaderCompression))
            text += "novj\n";
        bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written)
        {
            ::unlink(options.c_str());
            ::rmdir(dir);
            return ERROR_PORT_NOT_AVAILABLE;
        }

        listener->OnState(RASCS_OpenPort, 0, 0);
        pid_t pid = ::fork();
        if (pid == 0)
        {
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("pppd", "pppd", "file", options.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid < 0)
        {
            ::unlink(options.c_str());
            ::rmdir(dir);
            return ERROR_PORT_NOT_AVAILABLE;
        }
        // Reported before the watcher exists, so the listener sees this state ahead of Connected
        // or Disconnected, and before m_lock is taken, so the listener is not called under it.
        listener->OnState(RASCS_ConnectDevice, 0, 0);
        // Held until the thread is stored: a pppd that exits at once leaves its watcher waiting at
        // this lock until the call is complete.
        std::lock_guard<std::mutex> g(m_lock);
        Call& call = m_calls[id];
        call.pid = pid;
        call.watcher = std::thread(
            [this, id, pid, listener, options, dirName = std::string(dir)]
            {
                int status = 0;
                ::waitpid(pid, &status, 0);
                ::unlink(options.c_str());
                ::rmdir(dirName.c_str());
                {
                    // The process has been reaped and the system may give its number to another
                    // one; -1 makes a later HangUp skip the signal.
                    std::lock_guard<std::mutex> g2(m_lock);
                    auto it = m_calls.find(id);
                    if (it != m_calls.end())
                        it->second.pid = -1;
                }
                DWORD error = ErrorOfExit(status);
                if (error)
                    listener->OnState(RASCS_Disconnected, error, 0);
                else
                    listener->OnState(RASCS_Connected, 0, 0);
            });
        return 0;
    }

    // Covers both stages of a call. While dialling, SIGTERM makes pppd exit, and the watcher
    // reports Disconnected before this returns. Once the link is up the first process is gone, and
    // the detached one is found through its process id file.
    DWORD HangUp(int id) override
    {
        std::thread watcher;
        {
            std::lock_guard<std::mutex> g(m_lock);
            auto it = m_calls.find(id);
            if (it == m_calls.end())
                return ERROR_INVALID_HANDLE_RAS;
            if (it->second.pid > 0)
                ::kill(it->second.pid, SIGTERM);
            // The thread is moved out so that it can be joined after m_lock is released; the
            // watcher needs that lock to finish, and joining under it would deadlock.
            watcher = std::move(it->second.watcher);
            m_calls.erase(it);
        }
        if (watcher.joinable())
            watcher.join();
        // A link that came up runs as a detached pppd that wrote its process id.
        std::string pidFile = "/var/run/ppp-norvale" + std::to_string(id) + ".pid";
        if (FILE* f = std::fopen(pidFile.c_str(), "r"))
        {
            long pid = 0;
            // Zero, negative numbers and 1 are skipped, since kill would take them as a process
            // group, many processes or init.
            if (std::fscanf(f, "%ld", &pid) == 1 && pid > 1)
                ::kill(static_cast<pid_t>(pid), SIGTERM);
            std::fclose(f);
        }
        return 0;
    }

private:
    struct Call
    {
        pid_t pid = -1;
        std::thread watcher;
    };
    std::mutex m_lock;
    std::map<int, Call> m_calls;
};

} // namespace

RasBackend* RasPppdBackend()
{
    static PppdBackend backend;
    return &backend;
}
