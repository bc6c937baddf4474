// The station's client of a site's user-management service: one TCP connection speaking a
// line protocol (a command line, its argument lines, one reply line). Replies are read as the
// protocol gives them: numbers as atoi reads them, texts exactly as received, line feed included.
//
// Requests never hang: a reply that does not come within the socket's read time-out, or a line
// longer than CTcpSocket::MAX_LINE, ends the connection, and that reply and every later one read
// as from a closed server (FALSE, 0 or an empty text). A text argument holding a line break
// would be read by the server as further commands, so such a request is refused without being
// sent. Passwords are never written anywhere but to the server.
#pragma once

#include "win/WinTypes.h"

#include <memory>
#include <string>

class CTcpClientSocket;

// The message box of a refused greeting; the shell points it at the platform's message box.
typedef int (*PFN_USERMGMT_MESSAGEBOX)(HWND hOwner, LPCSTR lpszText, LPCSTR lpszCaption,
                                       UINT uType);
extern PFN_USERMGMT_MESSAGEBOX g_pfnUserManagementMessageBox;

class CUserManagementClient
{
public:
    // Function numbers of IsFunctionAllowed.
    enum
    {
        FUNC_SEARCH = 1,
        FUNC_SETUP = 2,
        FUNC_HWSETUP = 3,
        FUNC_MOTION = 4,
        FUNC_RECORDING = 5,
        FUNC_SCHEDULE = 6,
        FUNC_SCREENDIV = 7,
        FUNC_NETWORK = 8,
        FUNC_SITEINFO = 9,
        FUNC_USERADMIN = 10,
        FUNC_AUDIO = 11,
        FUNC_SYSTEM = 12,
        FUNC_MOTIONTRACK = 13,
        FUNC_STORAGE = 14,
        FUNC_EMAP = 15,
        FUNC_EXIT = 16,
        FUNC_ONLINE = 17,
        FUNC_LOGS = 18,
        FUNC_PTZ = 19,
        FUNC_ISONAS = 20,
        FUNCTION_COUNT = 20,
        CAMERA_COUNT = 32,
        ATTRIBUTE_LENGTH = FUNCTION_COUNT + CAMERA_COUNT
    };

    CUserManagementClient(const std::string& host, int nPort);
    CUserManagementClient(const CUserManagementClient&) = delete;
    CUserManagementClient& operator=(const CUserManagementClient&) = delete;
    ~CUserManagementClient();

    BOOL IsConnected() const { return m_bConnected; }
    void ClearLocalState();

    BOOL Login(const std::string& userName, const std::string& password);
    BOOL IsLoggedIn();
    std::string LoggedInAs();
    BOOL IsFunctionAllowed(int nFunction);
    int GetLogoutTime();
    int GetDefaultUser();
    // The same two read strictly: FALSE, the value untouched, when the reply is no whole number
    // (nothing came, an empty line, an error text), so that a setting that did not come is
    // never taken for 0.
    BOOL ReadLogoutTime(int* pnMilliseconds);
    BOOL ReadDefaultUser(int* pnPosition);
    BOOL CheckVersion();
    std::string GetUserAttributes(int nPosition);
    BOOL SetAutoLogoutTime(int nMilliseconds);
    BOOL SetUserAttributes(const std::string& attributes, int nUserId);
    BOOL SetDefaultUser(int nPosition);
    BOOL WriteLog();
    BOOL GenerateScreenDiv(int nUserId);
    BOOL IsCameraAllowed(int nCamera);
    std::string ErrorReason();
    BOOL SaveCamera(int nCamera, const std::string& name);
    BOOL SaveUser(int nUserId, const std::string& userName, const std::string& password);
    BOOL CreateUser(int& nUserId, const std::string& userName, const std::string& password);
    BOOL DeleteUser(int nUserId);
    std::string GetFunctionName(int nFunction);
    int FunctionNameListCount();
    std::string GetCameraName(int nCamera);
    int CameraNameListCount();
    int GetUserCount();
    int GetUserID(int nPosition);
    std::string GetUserName(int nPosition);
    int GetUserFunctionCount(int nNumber);
    int GetUserFunction(int nNumber);
    int GetUserCameraCount(int nNumber);
    int GetUserCamera(int nNumber);
    BOOL SetUserFunction(int a, int b, int nFlag);
    BOOL SetUserCamera(int a, int b, int nFlag);

    // The last error: "Could not connect to server." or the server's last reason.
    const std::string& GetErrorText() const { return m_strError; }

private:
    // Sends the command and its arguments and reads the reply line; false (nothing sent) when
    // not connected or when an argument holds a line break.
    bool Request(std::initializer_list<std::string> lines, std::string& reply);
    int RequestNumber(std::initializer_list<std::string> lines);
    // A reply of a whole number of 32 bits and nothing else but trailing blanks.
    BOOL RequestWholeNumber(std::initializer_list<std::string> lines, int* pnValue);
    std::string RequestText(std::initializer_list<std::string> lines);
    BOOL RequestKnown(const char* command);

    std::string m_strError;
    std::unique_ptr<CTcpClientSocket> m_pSocket;
    BOOL m_bConnected = FALSE;
};
