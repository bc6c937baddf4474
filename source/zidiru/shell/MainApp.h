// The application object: the start-up switch "/D" and the emergency-connect listener.
#pragma once

#include "win/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CEmergencyListenSocket;
class CEmergencyConnectSocket;

// The emergency message a site sends on its own connection: where to connect and which camera to
// show. Text fields are NUL-padded.
#pragma pack(push, 1)
struct tagEMERGENCYMSG
{
    char szAddress[16]; // dotted IPv4 address of the site
    char szSiteCode[8]; // 1 to 7 characters
    int32_t nCamera;    // 0-based camera to show
    BYTE byReserved[12];
};
#pragma pack(pop)
static_assert(sizeof(tagEMERGENCYMSG) == 40);

class CMainApp
{
public:
    // Port used when the registry holds none or a value below 1.
    static constexpr UINT DEFAULT_EMERGENCY_PORT = 6911;

    CMainApp() = default;
    CMainApp(const CMainApp&) = delete;
    CMainApp& operator=(const CMainApp&) = delete;
    ~CMainApp();

    // Set by "/D": the console connects no start-up site, and the first session connect takes
    // its video port from the stored "Main_Video_Port".
    std::atomic<BYTE> m_bNoStartupSite{0};

    // The port in "SOFTWARE\DAZ4\PORT\" "Emergency_Connect"; a missing value or one below 1 is
    // replaced by 6911, which is written back.
    static UINT ReadEmergencyPort();
    // User-interface thread: listens on the emergency-connect port. FALSE when the socket cannot
    // be made or bound.
    BOOL OpenEmergencyListener();
    void CloseEmergencyListener();

    // Notifications of the emergency sockets, on the user-interface thread.
    BOOL OnEmergencyAccept();
    void OnEmergencyReceive();
    void OnEmergencyClose();

    // Checks a received message; on success fills the site's address, code and camera.
    static BOOL ParseEmergencyMessage(const BYTE* pData, size_t nSize, char (&szAddress)[16],
                                      char (&szSiteCode)[8], int& nCamera);

    CEmergencyListenSocket* m_pEmergencyListen = nullptr;
    CEmergencyConnectSocket* m_pEmergencyConnect = nullptr;

private:
    // The message as far as it has come; a connection carries one message.
    BYTE m_abyEmergency[sizeof(tagEMERGENCYMSG)] = {};
    size_t m_nEmergencyBytes = 0;
};

extern CMainApp theApp;
