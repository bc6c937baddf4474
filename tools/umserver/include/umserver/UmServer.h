// A user-management server speaking the station's line protocol: a command line, its argument
// lines, one reply line ("CreateUser" answers two). It serves a user table of users with
// passwords and 52-character attribute texts (20 functions, then 32 cameras), a default user,
// an automatic log-out time and camera names. Changes need a logged-in user allowed function 10
// (user administration). Listens on 127.0.0.1 only.
//
// Faults can be set per command for tests: a raw reply instead of the real one, no reply at
// all, or a reply that never ends.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct UmUser
{
    int nId = 0;
    std::string name;
    std::string password;
    std::string attributes; // 52 characters "0"/"1"
};

struct UmTable
{
    std::vector<UmUser> users; // position 0 is the administrator
    int nDefaultUser = 0;      // a position
    int nLogoutTime = 0;       // milliseconds, 0 = none
    std::vector<std::string> cameraNames;
    std::vector<std::string> functionNames;
};

// "admin" (everything allowed), "guard" (search and PTZ, cameras 0-3) and "viewer" (cameras 0
// and 1 only), with 16 named cameras.
UmTable UmDefaultTable();

class UmServer
{
public:
    static constexpr int ATTRIBUTE_LENGTH = 52;
    static constexpr size_t MAX_LINE = 4096;

    enum class Fault
    {
        Raw,     // send the given bytes as they are
        Silent,  // read the request, answer nothing
        Endless, // answer bytes without end and no line feed
    };

    explicit UmServer(UmTable table = UmDefaultTable());
    UmServer(const UmServer&) = delete;
    UmServer& operator=(const UmServer&) = delete;
    ~UmServer();

    // Listens on 127.0.0.1:port (0 = any free port); false when it cannot.
    bool Start(int nPort = 0);
    void Stop();
    int Port() const { return m_nPort; }

    // "Connect" is the greeting; its fault applies to the greeting reply.
    void SetFault(const std::string& command, Fault fault, const std::string& raw = "");
    // An older server knows neither "CheckVersion" nor "WriteLog".
    void SetOldVersion(bool bOld);
    // Appends every line received to the file as it comes (passwords as "*****"); before Start.
    void SetLogFile(const std::string& path);

    // Every line received, in order; passwords appear as "*****".
    std::vector<std::string> Received() const;
    UmTable Table() const;
    int WriteLogCount() const;
    int ConnectionCount() const;

private:
    struct Session
    {
        int nUserId = -1; // logged in, -1 none
        std::string error;
    };
    struct FaultEntry
    {
        Fault fault;
        std::string raw;
    };

    void AcceptLoop();
    void Serve(int fd);
    // Answers one request; false when the reply must not be sent (a fault took over).
    std::vector<std::string> Handle(Session& session, const std::string& command,
                                    const std::vector<std::string>& args);
    bool IsAdmin(const Session& session) const;
    const UmUser* FindUser(int nId) const;
    UmUser* FindUser(int nId);
    int PositionOf(int nId) const;
    // Writes the received lines from the given one on to the log file; under m_mutex.
    void AppendToLog(size_t nFirst) const;

    mutable std::mutex m_mutex;
    UmTable m_table;
    std::map<std::string, FaultEntry> m_faults;
    bool m_bOldVersion = false;
    std::vector<std::string> m_received;
    std::string m_logPath;
    int m_nWriteLog = 0;
    int m_nNextId = 1;
    int m_nConnections = 0;

    int m_listenFd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStopping{false};
    std::thread m_acceptThread;
    std::vector<std::thread> m_threads;
    std::vector<int> m_fds;
};
