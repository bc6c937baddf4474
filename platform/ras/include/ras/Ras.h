// Dial-up networking in the shape the program's code calls it: phonebook entries (kept in the
// registry), devices, dialling with state reports, hang-up and the list of active connections.
// The work is done by a backend: pppd on the entry's modem by default, or a scripted one.
#pragma once

#include "win/WinError.h"
#include "win/WinTypes.h"

#include <string>
#include <vector>

DECLARE_HANDLE(HRASCONN);

constexpr int RAS_MaxEntryName = 256;
constexpr int RAS_MaxDeviceType = 16;
constexpr int RAS_MaxDeviceName = 128;
constexpr int RAS_MaxPhoneNumber = 128;
constexpr int RAS_MaxCallbackNumber = RAS_MaxPhoneNumber;
constexpr int UNLEN = 256;
constexpr int PWLEN = 256;
constexpr int DNLEN = 15;

// Errors.
constexpr DWORD PENDING = 600;
constexpr DWORD ERROR_INVALID_HANDLE_RAS = 6;
constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
constexpr DWORD ERROR_INVALID_SIZE = 632;
constexpr DWORD ERROR_DEVICE_DOES_NOT_EXIST = 657;
constexpr DWORD ERROR_PORT_NOT_AVAILABLE = 633;
constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
constexpr DWORD ERROR_NO_CONNECTION = 668;
constexpr DWORD ERROR_LINE_BUSY = 676;
constexpr DWORD ERROR_NO_ANSWER = 678;
constexpr DWORD ERROR_NO_CARRIER = 679;
constexpr DWORD ERROR_NO_DIALTONE = 680;
constexpr DWORD ERROR_AUTHENTICATION_FAILURE = 691;
constexpr DWORD ERROR_USER_DISCONNECTION = 631;
constexpr DWORD ERROR_REMOTE_DISCONNECTION = 628;
constexpr DWORD ERROR_PPP_TIMEOUT = 718;
constexpr DWORD ERROR_CANNOT_LOAD_STRING = 626;
constexpr DWORD ERROR_INVALID_PARAMETER_RAS = 87;

// Entry options and protocols.
constexpr DWORD RASEO_SpecificIpAddr = 0x00000002;
constexpr DWORD RASEO_SpecificNameServers = 0x00000004;
constexpr DWORD RASEO_IpHeaderCompression = 0x00000008;
constexpr DWORD RASEO_RemoteDefaultGateway = 0x00000010;
constexpr DWORD RASEO_SwCompression = 0x00000200;
constexpr DWORD RASEO_RequireEncryptedPw = 0x00000400;
constexpr DWORD RASEO_RequireMsEncryptedPw = 0x00000800;
constexpr DWORD RASEO_UseLogonCredentials = 0x00004000;
constexpr DWORD RASNP_Ip = 0x00000004;
constexpr DWORD RASFP_Ppp = 0x00000001;

enum RASCONNSTATE
{
    RASCS_OpenPort = 0,
    RASCS_PortOpened,
    RASCS_ConnectDevice,
    RASCS_DeviceConnected,
    RASCS_AllDevicesConnected,
    RASCS_Authenticate,
    RASCS_AuthNotify,
    RASCS_AuthRetry,
    RASCS_AuthCallback,
    RASCS_AuthChangePassword,
    RASCS_AuthProject,
    RASCS_AuthLinkSpeed,
    RASCS_AuthAck,
    RASCS_ReAuthenticate,
    RASCS_Authenticated,
    RASCS_PrepareForCallback,
    RASCS_WaitForModemReset,
    RASCS_WaitForCallback,
    RASCS_Projected,
    RASCS_StartAuthentication,
    RASCS_CallbackComplete,
    RASCS_LogonNetwork,
    RASCS_SubEntryConnected,
    RASCS_SubEntryDisconnected,
    RASCS_Interactive = 0x1000,
    RASCS_RetryAuthentication,
    RASCS_CallbackSetByCaller,
    RASCS_PasswordExpired,
    RASCS_Connected = 0x2000,
    RASCS_Disconnected,
};

struct RASIPADDR
{
    BYTE a, b, c, d;
};

#pragma pack(push, 4)
struct RASDEVINFOA
{
    DWORD dwSize;
    CHAR szDeviceType[RAS_MaxDeviceType + 1];
    CHAR szDeviceName[RAS_MaxDeviceName + 1];
};
static_assert(sizeof(RASDEVINFOA) == 152, "device record size");

struct RASCONNSTATUSA
{
    DWORD dwSize;
    DWORD rasconnstate;
    DWORD dwError;
    CHAR szDeviceType[RAS_MaxDeviceType + 1];
    CHAR szDeviceName[RAS_MaxDeviceName + 1];
};
static_assert(sizeof(RASCONNSTATUSA) == 160, "status record size");

struct RASDIALPARAMSA
{
    DWORD dwSize;
    CHAR szEntryName[RAS_MaxEntryName + 1];
    CHAR szPhoneNumber[RAS_MaxPhoneNumber + 1];
    CHAR szCallbackNumber[RAS_MaxCallbackNumber + 1];
    CHAR szUserName[UNLEN + 1];
    CHAR szPassword[PWLEN + 1];
    CHAR szDomain[DNLEN + 1];
};
static_assert(sizeof(RASDIALPARAMSA) == 1052, "dial parameters size");

struct RASENTRYA
{
    DWORD dwSize;
    DWORD dwfOptions;
    DWORD dwCountryID;
    DWORD dwCountryCode;
    CHAR szAreaCode[11];
    CHAR szLocalPhoneNumber[RAS_MaxPhoneNumber + 1];
    DWORD dwAlternateOffset;
    RASIPADDR ipaddr;
    RASIPADDR ipaddrDns;
    RASIPADDR ipaddrDnsAlt;
    RASIPADDR ipaddrWins;
    RASIPADDR ipaddrWinsAlt;
    DWORD dwFrameSize;
    DWORD dwfNetProtocols;
    DWORD dwFramingProtocol;
    CHAR szScript[260];
    CHAR szAutodialDll[260];
    CHAR szAutodialFunc[260];
    CHAR szDeviceType[RAS_MaxDeviceType + 1];
    CHAR szDeviceName[RAS_MaxDeviceName + 1];
    CHAR szX25PadType[33];
    CHAR szX25Address[201];
    CHAR szX25Facilities[201];
    CHAR szX25UserData[201];
    DWORD dwChannels;
    DWORD dwReserved[2];
};
static_assert(sizeof(RASENTRYA) == 1768, "entry record size");

struct RASCONNA
{
    DWORD dwSize;
    HRASCONN hrasconn;
    CHAR szEntryName[RAS_MaxEntryName + 1];
    CHAR szDeviceType[RAS_MaxDeviceType + 1];
    CHAR szDeviceName[RAS_MaxDeviceName + 1];
};
#pragma pack(pop)

// Notification of a dial with notifier type 1: connection, message, state, error, extended error.
typedef void(WINAPI* RASDIALFUNC1)(HRASCONN hrasconn, UINT unMsg, RASCONNSTATE rascs, DWORD dwError,
                                   DWORD dwExtendedError);

DWORD RasEnumDevicesA(RASDEVINFOA* lpRasDevInfo, LPDWORD lpcb, LPDWORD lpcDevices);
DWORD RasValidateEntryNameA(LPCSTR lpszPhonebook, LPCSTR lpszEntry);
DWORD RasGetEntryPropertiesA(LPCSTR lpszPhonebook, LPCSTR lpszEntry, RASENTRYA* lpRasEntry,
                             LPDWORD lpdwEntryInfoSize, LPBYTE lpbDeviceInfo,
                             LPDWORD lpdwDeviceInfoSize);
DWORD RasSetEntryPropertiesA(LPCSTR lpszPhonebook, LPCSTR lpszEntry, const RASENTRYA* lpRasEntry,
                             DWORD dwEntryInfoSize, LPBYTE lpbDeviceInfo, DWORD dwDeviceInfoSize);
// dwNotifierType 0: no notifier (returns when dialling ended); 1: RASDIALFUNC1; 0xFFFFFFFF: a
// window that receives WM_RASDIALEVENT.
DWORD RasDialA(LPVOID lpRasDialExtensions, LPCSTR lpszPhonebook, RASDIALPARAMSA* lpRasDialParams,
               DWORD dwNotifierType, LPVOID lpvNotifier, HRASCONN* lphRasConn);
DWORD RasGetConnectStatusA(HRASCONN hrasconn, RASCONNSTATUSA* lpRasConnStatus);
DWORD RasGetErrorStringA(UINT uErrorValue, LPSTR lpszErrorString, DWORD cBufSize);
DWORD RasHangUpA(HRASCONN hrasconn);
DWORD RasEnumConnectionsA(RASCONNA* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections);

constexpr UINT WM_RASDIALEVENT = 0xCCCD;

// The backend behind dialling: devices, one connection per dial, states and hang-up.
class RasBackend
{
public:
    struct Device
    {
        std::string type; // "modem"
        std::string name;
    };
    // Called by the backend as the dial moves on; error 0 while all is well.
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void OnState(RASCONNSTATE state, DWORD dwError, DWORD dwExtended) = 0;
    };

    virtual ~RasBackend() = default;
    // False when the devices cannot be listed.
    virtual bool EnumDevices(std::vector<Device>& devices) = 0;
    // Starts dialling the entry; a non-zero error refuses at once. The listener lives until
    // HangUp for this id returns.
    virtual DWORD Dial(int id, const RASENTRYA& entry, const RASDIALPARAMSA& params,
                       Listener* listener) = 0;
    virtual DWORD HangUp(int id) = 0;
};

// Backend of the process; null restores the pppd backend. The caller keeps it alive.
void RasSetBackend(RasBackend* backend);

// Runs pppd on the serial device of the entry's modem. Modems are configured in the registry:
// each text value under HKEY_LOCAL_MACHINE\SOFTWARE\Norvale\RAS\Modems names a device (value
// name = RAS device name, data = device path such as /dev/ttyS0).
RasBackend* RasPppdBackend();
