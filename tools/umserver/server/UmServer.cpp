/*
 * Serves a line-based user-management protocol over loopback TCP, with one thread accepting
 * connections and one more for each connection. A connection thread collects a command and its
 * argument lines, records them, then either plays a fault set for that command or has the table
 * answer it, and sends the result. The user table, the faults and the record are shared by all
 * connections and guarded by one mutex, while the login and the last error belong to a single
 * connection. Stopping wakes the threads by shutting their sockets down and joins them before the
 * listening socket is closed.
 */
#include "umserver/UmServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace
{
// Tells the connection loop how many lines to take after a command and which of them to mask in
// the record.
struct CommandInfo
{
    // The protocol carries no argument count, so a wrong number here would make the loop take
    // argument lines for commands, or commands for arguments.
    int nArgs;
    int nPasswordArg; // index of the argument holding a password, -1 none
};

// The map is built once, on first use, and is only read afterwards, so connection threads look it
// up without the mutex.
const std::map<std::string, CommandInfo>& Commands()
{
    // "SaveUser" with {3, 2} reads a user number, a name and a password, and the third line is
    // recorded as "*****".
    static const std::map<std::string, CommandInfo> commands = {
        {"Connect", {0, -1}},           {"Login", {2, 1}},
        {"IsLoggedIn", {0, -1}},        {"LoggedInAs", {0, -1}},
        {"IsFunctionAllowed", {1, -1}}, {"GetLogoutTime", {0, -1}},
        {"GetDefaultUser", {0, -1}},    {"CheckVersion", {0, -1}},
        {"GetUserAttributes", {1, -1}}, {"SetAutoLogoutTime", {1, -1}},
        {"SetUserAttributes", {2, -1}}, {"SetDefaultUser", {1, -1}},
        {"WriteLog", {0, -1}},          {"GenerateScreenDiv", {1, -1}},
        {"IsCameraAllowed", {1, -1}},   {"ErrorReason", {0, -1}},
        {"SaveCamera", {2, -1}},        {"SaveUser", {3, 2}},
        {"CreateUser", {2, 1}},         {"DeleteUser", {1, -1}},
        {"GetFunctionName", {1, -1}},   {"FunctionNameListCount", {0, -1}},
        {"GetCameraName", {1, -1}},     {"CameraNameListCount", {0, -1}},
        {"GetUserCount", {0, -1}},      {"GetUserID", {1, -1}},
        {"GetUserName", {1, -1}},       {"GetUserFunctionCount", {1, -1}},
        {"GetUserFunction", {1, -1}},   {"GetUserCameraCount", {1, -1}},
        {"GetUserCamera", {1, -1}},     {"SetUserFunction", {3, -1}},
        {"SetUserCamera", {3, -1}},
    };
    return commands;
}

// Builds the 52-character text from a function string and a camera bit mask. An empty string with
// mask 0x03 gives 20 zeros, then "11", then 30 zeros.
std::string Attributes(const std::string& functions, unsigned cameraMask)
{
    std::string text(functions);
    // Pads a short function string with zeros and cuts a long one, so that the cameras start at
    // index 20.
    text.resize(20, '0');
    for (int camera = 0; camera < 32; ++camera)
        text += (cameraMask >> camera) & 1 ? '1' : '0';
    return text;
}

// The permission checks index the text directly, up to index 51, so "SetUserAttributes" stores a
// new text only after it passes here.
bool ValidAttributes(const std::string& text)
{
    return text.size() == UmServer::ATTRIBUTE_LENGTH &&
           text.find_first_not_of("01") == std::string::npos;
}

// Reads one line without its line feed (and carriage return); false when the connection ended
// or the line outgrew the bound.
bool ReadLine(int fd, std::string& pending, std::string& line)
{
    // Looks in the buffered bytes before receiving more, because one recv may bring several lines.
    // What follows the line feed stays in pending for the next call, so a caller must pass the
    // same string for the whole connection.
    for (;;)
    {
        size_t end = pending.find('\n');
        if (end != std::string::npos)
        {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        // Checked only while no line feed is buffered. As one recv adds at most 512 bytes, pending
        // stays within 4096 + 512 bytes.
        if (pending.size() > UmServer::MAX_LINE)
            return false;
        char buffer[512];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // 0 means the peer closed its side, a negative value an error; an unfinished line left in
        // pending is dropped.
        if (n <= 0)
            return false;
        pending.append(buffer, n);
    }
}

// Loops because send may take only part of the data. Empty data counts as sent, so a raw fault
// with no bytes leaves the connection open.
bool SendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size())
    {
        // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE
        // and by default end the whole process.
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}
} // namespace

UmTable UmDefaultTable()
{
    UmTable table;
    // The guard's function string has ones at index 0 and 18, which are functions 1 and 19,
    // "Search" and "PTZ".
    table.users = {
        {1, "admin", "admin", Attributes(std::string(20, '1'), 0xFFFFFFFFu)},
        {2, "guard", "guard1", Attributes("10000000000000000010", 0x0Fu)},
        {3, "viewer", "viewer1", Attributes("", 0x03u)},
    };
    // Cameras are numbered from 0 but named from 1, so camera 0 is "Camera 1".
    for (int i = 1; i <= 16; ++i)
        table.cameraNames.push_back("Camera " + std::to_string(i));
    // The order matches the attribute text: index 9 is "User Admin", function 10, the one IsAdmin
    // tests.
    const char* functions[] = {"Search",
                               "Setup",
                               "HW Setup",
                               "Motion",
                               "Recording",
                               "Schedule",
                               "Screen Division",
                               "Network",
                               "Site Info",
                               "User Admin",
                               "Audio",
                               "System",
                               "Motion Tracking",
                               "Storage",
                               "E-Map",
                               "Exit",
                               "Online",
                               "Logs",
                               "PTZ",
                               "Access Control"};
    table.functionNames.assign(std::begin(functions), std::end(functions));
    return table;
}

UmServer::UmServer(UmTable table) : m_table(std::move(table))
{
    // Starts new user numbers above the highest one given; the default table leads to 4. The
    // counter only grows, so the number of a deleted user is not handed out again.
    for (const UmUser& user : m_table.users)
        m_nNextId = std::max(m_nNextId, user.nId + 1);
}

UmServer::~UmServer()
{
    Stop();
}

bool UmServer::Start(int nPort)
{
    m_listenFd = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listenFd < 0)
        return false;
    int on = 1;
    // Lets the port be bound again while connections of an earlier run still linger in TIME_WAIT.
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    socklen_t len = sizeof addr;
    // getsockname overwrites addr with the bound address, which is how the port picked by the
    // system for port 0 becomes known.
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listenFd, 16) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    {
        close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_nPort = ntohs(addr.sin_port);
    // Started last, since the thread uses m_listenFd at once.
    m_acceptThread = std::thread(&UmServer::AcceptLoop, this);
    return true;
}

void UmServer::Stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (m_listenFd < 0)
        return;
    // Set before the shutdown, so that the accept thread, once woken, sees the flag and returns.
    m_bStopping = true;
    shutdown(m_listenFd, SHUT_RDWR);
    // Once this thread has ended, no connection can be added, so m_threads can be walked below
    // without the mutex.
    m_acceptThread.join();
    {
        // Wakes connection threads blocked in recv or send. The lock must be released before the
        // joins, because each of those threads takes it once more to remove its socket.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_fds)
            shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
    // Closed only after the joins, so the accept thread cannot use a descriptor number that has
    // since been given to something else.
    close(m_listenFd);
    m_listenFd = -1;
}

void UmServer::AcceptLoop()
{
    while (!m_bStopping)
    {
        int fd = accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
        {
            // An interrupted call or a client that gave up before being accepted is no reason to
            // stop listening; other errors end the loop.
            if (m_bStopping || (errno != EINTR && errno != ECONNABORTED))
                return;
            continue;
        }
        // Held until the thread is stored, so a connection that ends at once waits to remove its
        // descriptor until this registration is complete.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nConnections;
        m_fds.push_back(fd);
        m_threads.emplace_back(&UmServer::Serve, this, fd);
    }
}

// Runs one connection from its first line to its close. The session lives on this stack, so a
// login ends with the connection.
void UmServer::Serve(int fd)
{
    Session session;
    std::string pending, command;
    while (ReadLine(fd, pending, command))
    {
        auto info = Commands().find(command);
        std::vector<std::string> args;
        bool complete = true;
        // An unknown command is taken to have no arguments, so the lines after it are read as
        // commands of their own.
        if (info != Commands().end())
        {
            std::string arg;
            for (int i = 0; i < info->second.nArgs && (complete = ReadLine(fd, pending, arg)); ++i)
                args.push_back(arg);
        }
        // A request cut off among its arguments is neither recorded nor carried out.
        if (!complete)
            break;

        std::string reply;
        bool endless = false;
        {
            // One lock spans recording, fault lookup and handling, so a request's lines stay
            // together in the record and requests change the table one at a time.
            std::lock_guard<std::mutex> lock(m_mutex);
            const size_t first = m_received.size();
            m_received.push_back(command);
            for (size_t i = 0; i < args.size(); ++i)
                m_received.push_back(static_cast<int>(i) == info->second.nPasswordArg ? "*****"
                                                                                      : args[i]);
            AppendToLog(first);
            // Looked up before Handle, so a faulted command is recorded but changes neither the
            // table nor the session.
            auto fault = m_faults.find(command);
            if (fault != m_faults.end())
            {
                // Leaves the connection open and goes on to the next request.
                if (fault->second.fault == Fault::Silent)
                    continue;
                endless = fault->second.fault == Fault::Endless;
                reply = fault->second.raw;
            }
            else
            {
                // A refused "CreateUser" from a client not logged in is sent as "-1" and "0", each
                // on its own line.
                std::vector<std::string> lines = Handle(session, command, args);
                // "CreateUser" answers the new user number first, -1 when refused.
                if (command == "CreateUser" && lines.size() == 1)
                    lines.insert(lines.begin(), "-1");
                for (const std::string& line : lines)
                    reply += line + "\n";
            }
        }
        // Sends outside the lock, so other connections are still answered meanwhile. It ends when
        // the client goes away or Stop shuts the socket down.
        if (endless)
        {
            std::string chunk(4096, 'x');
            while (!m_bStopping && SendAll(fd, chunk))
            {
            }
            break;
        }
        if (!SendAll(fd, reply))
            break;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Removed before the close and under the same lock, so Stop cannot shut down a descriptor
    // number that has been reused.
    std::erase(m_fds, fd);
    close(fd);
}

// Looks the user up on each call, so a change to the attributes applies to sessions already logged
// in. No login, or a user deleted since, gives false.
bool UmServer::IsAdmin(const Session& session) const
{
    const UmUser* user = FindUser(session.nUserId);
    return user && user->attributes[9] == '1';
}

// Searches by user number, which stays the same, unlike the position, which shifts when an earlier
// user is deleted.
const UmUser* UmServer::FindUser(int nId) const
{
    for (const UmUser& user : m_table.users)
        if (user.nId == nId)
            return &user;
    return nullptr;
}

UmUser* UmServer::FindUser(int nId)
{
    return const_cast<UmUser*>(std::as_const(*this).FindUser(nId));
}

int UmServer::PositionOf(int nId) const
{
    for (size_t i = 0; i < m_table.users.size(); ++i)
        if (m_table.users[i].nId == nId)
            return static_cast<int>(i);
    return -1;
}

// Expects m_mutex to be held and args to hold as many entries as Commands() states, since the
// branches index args without checking. Queries come first; the commands that need an
// administrator follow.
std::vector<std::string> UmServer::Handle(Session& session, const std::string& command,
                                          const std::vector<std::string>& args)
{
    // atoi yields 0 for text that does not start with a number.
    auto num = [&](size_t i) { return atoi(args[i].c_str()); };
    // Keeps the reason for a later "ErrorReason". Successful commands do not clear it, so it stays
    // until the next failure on this connection.
    auto fail = [&](const std::string& reason)
    {
        session.error = reason;
        return std::vector<std::string>{"0"};
    };
    auto ok = [](bool b = true) { return std::vector<std::string>{b ? "1" : "0"}; };
    auto value = [](const std::string& text) { return std::vector<std::string>{text}; };
    auto number = [](long n) { return std::vector<std::string>{std::to_string(n)}; };
    // Takes a position in the table, not a user number; null when out of range.
    auto userAt = [&](int position) -> UmUser*
    {
        return position >= 0 && position < static_cast<int>(m_table.users.size())
                   ? &m_table.users[position]
                   : nullptr;
    };
    // Points into the user vector, so it must not be used after a user has been added or erased.
    const UmUser* self = FindUser(session.nUserId);
    auto allowed = [&](size_t index) { return self && self->attributes[index] == '1'; };

    if (command == "Connect")
        return value("OK");
    if (m_bOldVersion && (command == "CheckVersion" || command == "WriteLog"))
        return value("Unknown command!");
    if (command == "Login")
    {
        for (const UmUser& user : m_table.users)
            if (user.name == args[0] && user.password == args[1])
            {
                session.nUserId = user.nId;
                return ok();
            }
        // A failed login also logs out whoever was logged in on this connection.
        session.nUserId = -1;
        return fail("Invalid user name or password.");
    }
    if (command == "IsLoggedIn")
        return ok(self != nullptr);
    if (command == "LoggedInAs")
        return value(self ? self->name : "");
    // The range test comes first and guards the index: function 10 reads index 9, while 0 or 21
    // answers "0".
    if (command == "IsFunctionAllowed")
        return ok(num(0) >= 1 && num(0) <= 20 && allowed(num(0) - 1));
    // Camera 5 reads index 25, after the 20 function characters.
    if (command == "IsCameraAllowed")
        return ok(num(0) >= 0 && num(0) < 32 && allowed(20 + num(0)));
    if (command == "GetLogoutTime")
        return number(m_table.nLogoutTime);
    if (command == "GetDefaultUser")
        return number(m_table.nDefaultUser);
    if (command == "CheckVersion")
        return value("5");
    if (command == "ErrorReason")
        return value(session.error);
    if (command == "FunctionNameListCount")
        return number(static_cast<long>(m_table.functionNames.size()));
    if (command == "GetFunctionName")
        return value(num(0) >= 1 && num(0) <= static_cast<int>(m_table.functionNames.size())
                         ? m_table.functionNames[num(0) - 1]
                         : "");
    if (command == "CameraNameListCount")
        return number(static_cast<long>(m_table.cameraNames.size()));
    if (command == "GetCameraName")
        return value(num(0) >= 0 && num(0) < static_cast<int>(m_table.cameraNames.size())
                         ? m_table.cameraNames[num(0)]
                         : "");
    if (command == "GetUserCount")
        return number(static_cast<long>(m_table.users.size()));
    if (command == "GetUserID")
        return number(userAt(num(0)) ? userAt(num(0))->nId : -1);
    if (command == "GetUserName")
        return value(userAt(num(0)) ? userAt(num(0))->name : "");
    if (command == "GetUserAttributes")
        return value(userAt(num(0)) ? userAt(num(0))->attributes : "");
    if (command == "GetUserFunctionCount" || command == "GetUserCameraCount")
    {
        bool functions = command == "GetUserFunctionCount";
        // For cameras, user number -1 asks for the number of cameras in the table instead.
        if (!functions && num(0) == -1)
            return number(static_cast<long>(m_table.cameraNames.size()));
        const UmUser* user = FindUser(num(0));
        if (!user)
            return fail("No such user.");
        // The guard of the default table gives 2 functions and 4 cameras.
        auto first = user->attributes.begin() + (functions ? 0 : 20);
        return number(std::count(first, first + (functions ? 20 : 32), '1'));
    }
    if (command == "GetUserFunction" || command == "GetUserCamera")
    {
        // A mask of what the user is allowed, bit n for function n + 1 or camera n.
        bool functions = command == "GetUserFunction";
        const UmUser* user = FindUser(num(0));
        if (!user)
            return fail("No such user.");
        unsigned mask = 0;
        for (int i = 0; i < (functions ? 20 : 32); ++i)
            if (user->attributes[(functions ? 0 : 20) + i] == '1')
                mask |= 1u << i;
        // The mask is sent as a signed number: all 32 cameras give "-1", the guard's functions
        // (bits 0 and 18) give "262145".
        return number(static_cast<int>(mask));
    }
    if (command == "WriteLog")
    {
        // Counts without needing a login.
        ++m_nWriteLog;
        return ok();
    }

    // Placed before the login check, so an unknown command gets this answer whether or not anyone
    // is logged in.
    if (!Commands().count(command))
        return value("Unknown command!");

    // Everything below changes the table.
    if (!self)
        return fail("Not logged in.");
    if (!IsAdmin(session))
        return fail("Permission denied.");
    if (command == "SetAutoLogoutTime")
    {
        if (num(0) < 0)
            return fail("Invalid log-out time.");
        m_table.nLogoutTime = num(0);
        return ok();
    }
    if (command == "SetDefaultUser")
    {
        // The default user is kept as a position, so the argument is checked as one, not as a user
        // number.
        if (!userAt(num(0)))
            return fail("No such user.");
        m_table.nDefaultUser = num(0);
        return ok();
    }
    if (command == "SetUserAttributes")
    {
        // The attribute text is the first argument here and the user number the second.
        UmUser* user = FindUser(num(1));
        if (!user)
            return fail("No such user.");
        if (!ValidAttributes(args[0]))
            return fail("Invalid attributes.");
        user->attributes = args[0];
        return ok();
    }
    if (command == "GenerateScreenDiv")
        return FindUser(num(0)) ? ok() : fail("No such user.");
    if (command == "SaveCamera")
    {
        if (num(0) < 0 || num(0) >= static_cast<int>(m_table.cameraNames.size()))
            return fail("No such camera.");
        m_table.cameraNames[num(0)] = args[1];
        return ok();
    }
    if (command == "SaveUser" || command == "CreateUser")
    {
        bool create = command == "CreateUser";
        const std::string& name = args[create ? 0 : 1];
        const std::string& password = args[create ? 1 : 2];
        if (name.empty())
            return fail("Empty user name.");
        // When saving, the user's own entry is skipped, so a password can be changed under an
        // unchanged name.
        for (const UmUser& user : m_table.users)
            if (user.name == name && (create || user.nId != num(0)))
                return fail("User name already exists.");
        if (create)
        {
            // The new user can log in but is allowed nothing until attributes are set.
            m_table.users.push_back(
                {m_nNextId, name, password, std::string(ATTRIBUTE_LENGTH, '0')});
            return {std::to_string(m_nNextId++), "1"};
        }
        UmUser* user = FindUser(num(0));
        if (!user)
            return fail("No such user.");
        user->name = name;
        user->password = password;
        return ok();
    }
    if (command == "DeleteUser")
    {
        int position = PositionOf(num(0));
        if (position < 0)
            return fail("No such user.");
        // Position 0 must stay the administrator, so it is protected whatever its user number is.
        if (position == 0)
            return fail("The administrator cannot be deleted.");
        if (position == m_table.nDefaultUser)
            return fail("The default user cannot be deleted.");
        // Covers this connection only. Another session logged in as the deleted user no longer
        // finds it and counts as logged out.
        if (num(0) == session.nUserId)
            return fail("The user logged in cannot be deleted.");
        m_table.users.erase(m_table.users.begin() + position);
        // Keeps the default on the same user after the shift: with the default at 2, deleting
        // position 1 makes it 1.
        if (m_table.nDefaultUser > position)
            --m_table.nDefaultUser;
        return ok();
    }
    if (command == "SetUserFunction" || command == "SetUserCamera")
    {
        // (user number, function 1..20 or camera 0..31, flag)
        bool functions = command == "SetUserFunction";
        UmUser* user = FindUser(num(0));
        int index = functions ? num(1) - 1 : 20 + num(1);
        // The lower and upper bounds keep each command in its own part of the text: function 21
        // gives index 20 and camera -1 gives 19, both refused.
        if (!user || index < (functions ? 0 : 20) || index >= (functions ? 20 : 52))
            return fail("No such user or item.");
        user->attributes[index] = num(2) ? '1' : '0';
        return ok();
    }
    return value("Unknown command!");
}

// Replaces an earlier fault for the same command and applies from its next request on; raw is sent
// only for Fault::Raw.
void UmServer::SetFault(const std::string& command, Fault fault, const std::string& raw)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults[command] = {fault, raw};
}

void UmServer::SetOldVersion(bool bOld)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOldVersion = bOld;
}

void UmServer::SetLogFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logPath = path;
}

void UmServer::AppendToLog(size_t nFirst) const
{
    if (m_logPath.empty())
        return;
    // Opened and closed for each request, so the lines can be read from the file while the server
    // runs.
    std::ofstream log(m_logPath, std::ios::app);
    for (size_t i = nFirst; i < m_received.size(); ++i)
        log << m_received[i] << '\n';
}

std::vector<std::string> UmServer::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

// Returns a copy taken under the lock, so a test can examine it while connections go on changing
// the table.
UmTable UmServer::Table() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table;
}

int UmServer::WriteLogCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nWriteLog;
}

int UmServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nConnections;
}
