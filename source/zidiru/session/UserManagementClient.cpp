/*
 * Talks to the user-management server over one socket, line by line. A method sends its command
 * and each argument as a line of its own through Request, and the helpers take the reply line as a
 * number, a checked number, a text or a sign that the command is known. Nothing but the order ties
 * a reply to its request, so a reply left unread would answer the next call. The constructor
 * connects and does the greeting; unless that succeeds, m_bConnected stops requests before they
 * are sent.
 */
#include "session/UserManagementClient.h"

#include "session/TcpClientSocket.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace
{
const char kNotConnected[] = "Could not connect to server.";
const char kLineBreak[] = "A text sent to the server may not hold a line break.";

int DefaultMessageBox(HWND, LPCSTR lpszText, LPCSTR lpszCaption, UINT)
{
    fprintf(stderr, "%s: %s\n", lpszCaption, lpszText);
    return 1; // IDOK
}

bool IsUnknownCommand(const std::string& reply)
{
    size_t end = reply.find_last_not_of(" \t\r\n\f\v");
    return reply.substr(0, end == std::string::npos ? 0 : end + 1) == "Unknown command!";
}
} // namespace

PFN_USERMGMT_MESSAGEBOX g_pfnUserManagementMessageBox = DefaultMessageBox;

CUserManagementClient::CUserManagementClient(const std::string& host, int nPort)
{
    try
    {
        m_pSocket = std::make_unique<CTcpClientSocket>(host, nPort);
    }
    catch (...)
    {
        // Silent: the caller sees IsConnected() FALSE and reports it itself.
        return;
    }
    m_pSocket->WriteLine("Connect");
    std::string reply = m_pSocket->ReadLine();
    // Only the first two characters count, so "OK" with its line feed passes; an empty reply, as
    // after a time-out, fails.
    if (reply.compare(0, 2, "OK") == 0)
    {
        m_bConnected = TRUE;
        return;
    }
    g_pfnUserManagementMessageBox(nullptr, "Could not connect to user management", "Error", 0);
    m_strError = kNotConnected;
}

CUserManagementClient::~CUserManagementClient() = default;

// Only puts the not-connected text back when there is no connection; a working connection keeps
// its last error.
void CUserManagementClient::ClearLocalState()
{
    if (!m_bConnected)
        m_strError = kNotConnected;
}

// True means that the lines were handed to the socket, not that an answer came: a closed or silent
// peer gives true with an empty reply.
bool CUserManagementClient::Request(std::initializer_list<std::string> lines, std::string& reply)
{
    reply.clear();
    if (!m_bConnected)
    {
        m_strError = kNotConnected;
        return false;
    }
    // All lines are checked before the first is written, so a refused request leaves nothing half
    // sent. A user name holding a line feed would otherwise make the three lines of Login four and
    // shift what the server reads after it.
    for (const std::string& line : lines)
        if (line.find_first_of("\r\n") != std::string::npos)
        {
            m_strError = kLineBreak;
            return false;
        }
    for (const std::string& line : lines)
        m_pSocket->WriteLine(line);
    reply = m_pSocket->ReadLine();
    return true;
}

// A failed request leaves the reply empty and atoi gives 0, so the result alone does not tell
// failure from a real 0; RequestWholeNumber does.
int CUserManagementClient::RequestNumber(std::initializer_list<std::string> lines)
{
    std::string reply;
    Request(lines, reply);
    return atoi(reply.c_str());
}

// Stores a value only when the whole trimmed reply is one number that fits an int; otherwise
// *pnValue keeps what it had.
BOOL CUserManagementClient::RequestWholeNumber(std::initializer_list<std::string> lines,
                                               int* pnValue)
{
    std::string reply;
    if (!Request(lines, reply))
        return FALSE;
    const size_t end = reply.find_last_not_of(" \t\r\n");
    if (end == std::string::npos)
        return FALSE; // nothing came
    reply.erase(end + 1);
    // A minus sign is skipped for the digit check: "-5" passes, "-" alone and "12ms" do not.
    const size_t digits = reply[0] == '-' ? 1 : 0;
    if (reply.size() == digits ||
        reply.find_first_not_of("0123456789", digits) != std::string::npos)
        return FALSE;
    // strtoll sets errno on overflow but never clears it. 3000000000 fits a long long and is
    // refused by the INT_MAX test.
    errno = 0;
    const long long value = std::strtoll(reply.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return FALSE;
    *pnValue = int(value);
    return TRUE;
}

std::string CUserManagementClient::RequestText(std::initializer_list<std::string> lines)
{
    std::string reply;
    Request(lines, reply);
    return reply;
}

// TRUE tells only that the server did not answer with the unknown-command text.
BOOL CUserManagementClient::RequestKnown(const char* command)
{
    std::string reply;
    if (!Request({command}, reply))
        return FALSE;
    return !IsUnknownCommand(reply);
}

static std::string Num(int n)
{
    return std::to_string(n);
}

BOOL CUserManagementClient::Login(const std::string& userName, const std::string& password)
{
    return RequestNumber({"Login", userName, password}) != 0;
}

BOOL CUserManagementClient::IsLoggedIn()
{
    return RequestNumber({"IsLoggedIn"}) != 0;
}

std::string CUserManagementClient::LoggedInAs()
{
    return RequestText({"LoggedInAs"});
}

BOOL CUserManagementClient::IsFunctionAllowed(int nFunction)
{
    return RequestNumber({"IsFunctionAllowed", Num(nFunction)}) != 0;
}

int CUserManagementClient::GetLogoutTime()
{
    return RequestNumber({"GetLogoutTime"});
}

int CUserManagementClient::GetDefaultUser()
{
    return RequestNumber({"GetDefaultUser"});
}

BOOL CUserManagementClient::ReadLogoutTime(int* pnMilliseconds)
{
    return RequestWholeNumber({"GetLogoutTime"}, pnMilliseconds);
}

BOOL CUserManagementClient::ReadDefaultUser(int* pnPosition)
{
    return RequestWholeNumber({"GetDefaultUser"}, pnPosition);
}

BOOL CUserManagementClient::CheckVersion()
{
    return RequestKnown("CheckVersion");
}

// The reply still ends in its line feed, which CUserAttributes::Parse drops.
std::string CUserManagementClient::GetUserAttributes(int nPosition)
{
    return RequestText({"GetUserAttributes", Num(nPosition)});
}

BOOL CUserManagementClient::SetAutoLogoutTime(int nMilliseconds)
{
    return RequestNumber({"SetAutoLogoutTime", Num(nMilliseconds)}) != 0;
}

BOOL CUserManagementClient::SetUserAttributes(const std::string& attributes, int nUserId)
{
    return RequestNumber({"SetUserAttributes", attributes, Num(nUserId)}) != 0;
}

BOOL CUserManagementClient::SetDefaultUser(int nPosition)
{
    return RequestNumber({"SetDefaultUser", Num(nPosition)}) != 0;
}

BOOL CUserManagementClient::WriteLog()
{
    return RequestKnown("WriteLog");
}

BOOL CUserManagementClient::GenerateScreenDiv(int nUserId)
{
    return RequestNumber({"GenerateScreenDiv", Num(nUserId)}) != 0;
}

BOOL CUserManagementClient::IsCameraAllowed(int nCamera)
{
    return RequestNumber({"IsCameraAllowed", Num(nCamera)}) != 0;
}

// A server's answer replaces the stored text; without a connection Request has just stored the
// not-connected text, and that is returned.
std::string CUserManagementClient::ErrorReason()
{
    std::string reply;
    if (Request({"ErrorReason"}, reply))
        m_strError = reply;
    return m_strError;
}

BOOL CUserManagementClient::SaveCamera(int nCamera, const std::string& name)
{
    return RequestNumber({"SaveCamera", Num(nCamera), name}) != 0;
}

BOOL CUserManagementClient::SaveUser(int nUserId, const std::string& userName,
                                     const std::string& password)
{
    return RequestNumber({"SaveUser", Num(nUserId), userName, password}) != 0;
}

BOOL CUserManagementClient::CreateUser(int& nUserId, const std::string& userName,
                                       const std::string& password)
{
    std::string reply;
    if (!Request({"CreateUser", userName, password}, reply))
        return FALSE;
    // This command is answered by two lines, the id and then the result: "17" and "1" give nUserId
    // 17 and TRUE.
    nUserId = atoi(reply.c_str());
    // Read even when the id is 0, or this line would be taken for the reply to the next request.
    // nUserId is already overwritten by then, so it counts only with TRUE.
    return atoi(m_pSocket->ReadLine().c_str()) != 0;
}

BOOL CUserManagementClient::DeleteUser(int nUserId)
{
    return RequestNumber({"DeleteUser", Num(nUserId)}) != 0;
}

std::string CUserManagementClient::GetFunctionName(int nFunction)
{
    return RequestText({"GetFunctionName", Num(nFunction)});
}

int CUserManagementClient::FunctionNameListCount()
{
    return RequestNumber({"FunctionNameListCount"});
}

std::string CUserManagementClient::GetCameraName(int nCamera)
{
    return RequestText({"GetCameraName", Num(nCamera)});
}

int CUserManagementClient::CameraNameListCount()
{
    return RequestNumber({"CameraNameListCount"});
}

int CUserManagementClient::GetUserCount()
{
    return RequestNumber({"GetUserCount"});
}

int CUserManagementClient::GetUserID(int nPosition)
{
    return RequestNumber({"GetUserID", Num(nPosition)});
}

std::string CUserManagementClient::GetUserName(int nPosition)
{
    return RequestText({"GetUserName", Num(nPosition)});
}

int CUserManagementClient::GetUserFunctionCount(int nNumber)
{
    return RequestNumber({"GetUserFunctionCount", Num(nNumber)});
}

int CUserManagementClient::GetUserFunction(int nNumber)
{
    return RequestNumber({"GetUserFunction", Num(nNumber)});
}

int CUserManagementClient::GetUserCameraCount(int nNumber)
{
    return RequestNumber({"GetUserCameraCount", Num(nNumber)});
}

int CUserManagementClient::GetUserCamera(int nNumber)
{
    return RequestNumber({"GetUserCamera", Num(nNumber)});
}

BOOL CUserManagementClient::SetUserFunction(int a, int b, int nFlag)
{
    // Only the low byte of the flag goes out: 1 is sent as "1", -1 as "255" and 256 as "0".
    return RequestNumber({"SetUserFunction", Num(a), Num(b), Num(nFlag & 0xFF)}) != 0;
}

BOOL CUserManagementClient::SetUserCamera(int a, int b, int nFlag)
{
    return RequestNumber({"SetUserCamera", Num(a), Num(b), Num(nFlag & 0xFF)}) != 0;
}
