// Phonebook entries live in the registry; connections are numbered and driven by the backend.
#include "ras/Ras.h"

#include "win/Message.h"
#include "win/Registry.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>

namespace
{

// Each entry is one binary value, named after the entry and holding a whole RASENTRYA.
constexpr const char* PHONEBOOK_KEY = "SOFTWARE\\Norvale\\RAS\\Phonebook";

// Guards the pointer only. Backend() releases it before the caller uses the result, so a backend
// that is being replaced must outlive the calls still running in it.
std::mutex g_backendLock;
RasBackend* g_backend = nullptr;

RasBackend* Backend()
{
    std::lock_guard<std::mutex> g(g_backendLock);
    return g_backend ? g_backend : RasPppdBackend();
}

// A name of exactly RAS_MaxEntryName characters still passes. The backslash is refused because it
// separates registry keys, and the empty name because it would mean the key's default value.
bool ValidName(LPCSTR lpszEntry)
{
    if (!lpszEntry || !*lpszEntry || std::strlen(lpszEntry) > RAS_MaxEntryName)
        return false;
    for (const char* p = lpszEntry; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == '\\')
            return false;
    return true;
}

// Reads the stored bytes straight into the structure. After false its contents must not be used,
// and after true its texts may still lack a terminator, which is why RasDialA sets them.
bool ReadEntry(LPCSTR lpszEntry, RASENTRYA& entry)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, PHONEBOOK_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    DWORD dwType = 0;
    DWORD dwSize = sizeof(entry);
    LONG lStatus = RegQueryValueEx(hKey, lpszEntry, nullptr, &dwType,
                                   reinterpret_cast<BYTE*>(&entry), &dwSize);
    RegCloseKey(hKey);
    // A record of another size is not ours: it reads as no entry.
    return lStatus == ERROR_SUCCESS && dwType == REG_BINARY && dwSize == sizeof(entry);
}

// Shared by the dialling thread, the connection table and the backend's thread. The fields down to
// notifier are filled before the backend starts and then only read, so they need no lock; state
// and error change under lock.
struct Connection : RasBackend::Listener
{
    int id = 0;
    std::string entryName;
    std::string deviceType;
    std::string deviceName;
    DWORD notifierType = 0;
    LPVOID notifier = nullptr;

    std::mutex lock;
    std::condition_variable changed;
    RASCONNSTATE state = RASCS_OpenPort;
    DWORD error = 0;

    void OnState(RASCONNSTATE s, DWORD dwError, DWORD dwExtended) override
    {
        // A dial that waits may return and free this connection as soon as it sees the state:
        // what the notice needs is copied first, and the waiter is woken under the lock, so
        // nothing of the connection is touched once it may be gone.
        const HRASCONN h = reinterpret_cast<HRASCONN>(static_cast<intptr_t>(id));
        const DWORD type = notifierType;
        const LPVOID target = notifier;
        {
            std::lock_guard<std::mutex> g(lock);
            state = s;
            // The first error stays: if 678 is followed by another failure, waiters and
            // RasGetConnectStatusA still see 678, while the notice carries the newer one.
            if (dwError && !error)
                error = dwError;
            changed.notify_all();
        }
        // Sent after the lock is released, because a callback may ask for RasGetConnectStatusA,
        // which takes the same lock. Type 1 is a function that also gets the handle and the
        // extended error; 0xFFFFFFFF is a window, which gets only the state and the error.
        if (type == 1 && target)
            reinterpret_cast<RASDIALFUNC1>(target)(h, WM_RASDIALEVENT, s, dwError, dwExtended);
        else if (type == 0xFFFFFFFF && target)
            PostMessage(static_cast<HWND>(target), WM_RASDIALEVENT, static_cast<WPARAM>(s),
                        static_cast<LPARAM>(dwError));
    }
};

// Guards both the table and the counter below.
std::mutex g_connLock;
std::map<int, std::shared_ptr<Connection>> g_connections;
// Starts at 1 because the id itself becomes the handle, and a null handle stands for no
// connection.
int g_nextId = 1;

// Hands out a shared reference, so the connection stays valid for the caller even if another
// thread hangs it up meanwhile.
std::shared_ptr<Connection> Find(HRASCONN h)
{
    std::lock_guard<std::mutex> g(g_connLock);
    auto it = g_connections.find(static_cast<int>(reinterpret_cast<intptr_t>(h)));
    return it == g_connections.end() ? nullptr : it->second;
}

// Cuts a text that is too long and terminates it in any case; size must be at least 1.
void CopyText(char* target, size_t size, const std::string& text)
{
    std::snprintf(target, size, "%s", text.c_str());
}

} // namespace

// Null brings the pppd backend back. The pointer is not owned here, so the caller keeps the object
// alive.
void RasSetBackend(RasBackend* backend)
{
    std::lock_guard<std::mutex> g(g_backendLock);
    g_backend = backend;
}

// Works in two calls: the first, with a null buffer, gets the size and ERROR_BUFFER_TOO_SMALL, the
// second fills the array. With two devices and room for one, nothing is copied, but the size of
// two and the count 2 are returned.
DWORD RasEnumDevicesA(RASDEVINFOA* lpRasDevInfo, LPDWORD lpcb, LPDWORD lpcDevices)
{
    if (!lpcb || !lpcDevices)
        return ERROR_INVALID_PARAMETER_RAS;
    if (lpRasDevInfo && lpRasDevInfo->dwSize != sizeof(RASDEVINFOA))
        return ERROR_INVALID_SIZE;
    std::vector<RasBackend::Device> devices;
    if (!Backend()->EnumDevices(devices))
        return ERROR_DEVICE_DOES_NOT_EXIST;
    DWORD dwNeeded = static_cast<DWORD>(devices.size() * sizeof(RASDEVINFOA));
    // The caller's room has to be read before the same variable receives the needed size.
    DWORD dwRoom = *lpcb;
    *lpcb = dwNeeded;
    *lpcDevices = static_cast<DWORD>(devices.size());
    if (!lpRasDevInfo || dwRoom < dwNeeded)
        return ERROR_BUFFER_TOO_SMALL;
    for (size_t i = 0; i < devices.size(); ++i)
    {
        RASDEVINFOA& info = lpRasDevInfo[i];
        std::memset(&info, 0, sizeof(info));
        info.dwSize = sizeof(info);
        CopyText(info.szDeviceType, sizeof(info.szDeviceType), devices[i].type);
        CopyText(info.szDeviceName, sizeof(info.szDeviceName), devices[i].name);
    }
    return 0;
}

// Zero means that the name is valid and free. A stored value of the wrong type or size counts as
// free, since ReadEntry does not accept it.
DWORD RasValidateEntryNameA(LPCSTR, LPCSTR lpszEntry)
{
    if (!ValidName(lpszEntry))
        return ERROR_INVALID_NAME;
    RASENTRYA entry;
    return ReadEntry(lpszEntry, entry) ? ERROR_ALREADY_EXISTS : 0;
}

DWORD RasGetEntryPropertiesA(LPCSTR, LPCSTR lpszEntry, RASENTRYA* lpRasEntry,
                             LPDWORD lpdwEntryInfoSize, LPBYTE, LPDWORD lpdwDeviceInfoSize)
{
    if (!lpdwEntryInfoSize)
        return ERROR_INVALID_PARAMETER_RAS;
    if (lpdwDeviceInfoSize)
        *lpdwDeviceInfoSize = 0;
    // The needed size is written before the remaining checks, so a call with a null or small
    // buffer learns it. The device size was set to 0 because no device data is returned.
    DWORD dwRoom = *lpdwEntryInfoSize;
    *lpdwEntryInfoSize = sizeof(RASENTRYA);
    if (!lpRasEntry || dwRoom < sizeof(RASENTRYA))
        return ERROR_BUFFER_TOO_SMALL;
    if (lpRasEntry->dwSize != sizeof(RASENTRYA))
        return ERROR_INVALID_SIZE;
    if (!ValidName(lpszEntry))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    // Read into a local first, so a failed lookup leaves the caller's structure as it was.
    RASENTRYA entry;
    if (!ReadEntry(lpszEntry, entry))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    *lpRasEntry = entry;
    return 0;
}

// Creates the entry or replaces one of the same name. The exact size is required because ReadEntry
// later rejects a record of any other size. A failed write returns the registry's own status.
DWORD RasSetEntryPropertiesA(LPCSTR, LPCSTR lpszEntry, const RASENTRYA* lpRasEntry,
                             DWORD dwEntryInfoSize, LPBYTE, DWORD)
{
    if (!lpRasEntry || dwEntryInfoSize != sizeof(RASENTRYA) ||
        lpRasEntry->dwSize != sizeof(RASENTRYA))
        return ERROR_INVALID_SIZE;
    if (!ValidName(lpszEntry))
        return ERROR_INVALID_NAME;
    HKEY hKey = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, PHONEBOOK_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    LONG lStatus = RegSetValueEx(hKey, lpszEntry, 0, REG_BINARY,
                                 reinterpret_cast<const BYTE*>(lpRasEntry), sizeof(RASENTRYA));
    RegCloseKey(hKey);
    return lStatus == ERROR_SUCCESS ? 0 : static_cast<DWORD>(lStatus);
}

// With notifier type 0 this blocks until the call is up or has failed; with other types it returns
// once the backend has started it. *lphRasConn must be null on entry.
DWORD RasDialA(LPVOID, LPCSTR, RASDIALPARAMSA* lpRasDialParams, DWORD dwNotifierType,
               LPVOID lpvNotifier, HRASCONN* lphRasConn)
{
    if (!lpRasDialParams || !lphRasConn || *lphRasConn)
        return ERROR_INVALID_PARAMETER_RAS;
    if (lpRasDialParams->dwSize != sizeof(RASDIALPARAMSA))
        return ERROR_INVALID_SIZE;
    // A copy, so that setting the terminator and filling in the number below do not change the
    // caller's structure.
    RASDIALPARAMSA params = *lpRasDialParams;
    params.szEntryName[RAS_MaxEntryName] = 0;
    RASENTRYA entry;
    if (!ValidName(params.szEntryName) || !ReadEntry(params.szEntryName, entry))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    // The entry is raw registry data and its texts may fill their arrays, so the last character of
    // each is forced to zero before they are used as strings.
    entry.szLocalPhoneNumber[RAS_MaxPhoneNumber] = 0;
    entry.szDeviceName[RAS_MaxDeviceName] = 0;
    entry.szDeviceType[RAS_MaxDeviceType] = 0;
    // The number of the call wins over the number of the entry.
    if (!params.szPhoneNumber[0])
        CopyText(params.szPhoneNumber, sizeof(params.szPhoneNumber), entry.szLocalPhoneNumber);

    auto conn = std::make_shared<Connection>();
    conn->entryName = params.szEntryName;
    conn->deviceType = entry.szDeviceType;
    conn->deviceName = entry.szDeviceName;
    conn->notifierType = dwNotifierType;
    conn->notifier = dwNotifierType == 0 ? nullptr : lpvNotifier;
    {
        // Entered in the table, and the handle given out, before the dial starts: the backend
        // reports states from inside Dial, and a callback must already find the connection by its
        // handle.
        std::lock_guard<std::mutex> g(g_connLock);
        conn->id = g_nextId++;
        g_connections[conn->id] = conn;
    }
    *lphRasConn = reinterpret_cast<HRASCONN>(static_cast<intptr_t>(conn->id));
    // The backend gets a plain pointer; after an asynchronous return the table's reference keeps
    // the connection alive. When Dial fails, the connection stays in the table and its handle
    // stays set, so the caller still has to hang it up.
    DWORD dwError = Backend()->Dial(conn->id, entry, params, conn.get());
    if (dwError)
        return dwError;
    if (dwNotifierType == 0)
    {
        std::unique_lock<std::mutex> g(conn->lock);
        // The condition is tested before sleeping, so a result that arrived ahead of the wait is
        // not missed. A connected call leaves with error 0.
        conn->changed.wait(g,
                           [&] {
                               return conn->error || conn->state == RASCS_Connected ||
                                      conn->state == RASCS_Disconnected;
                           });
        return conn->error;
    }
    return 0;
}

DWORD RasGetConnectStatusA(HRASCONN hrasconn, RASCONNSTATUSA* lpRasConnStatus)
{
    if (!lpRasConnStatus || lpRasConnStatus->dwSize != sizeof(RASCONNSTATUSA))
        return ERROR_INVALID_SIZE;
    // The reference is held to the end, and conn->lock makes state and error a matching pair.
    auto conn = Find(hrasconn);
    if (!conn)
        return ERROR_INVALID_HANDLE_RAS;
    std::lock_guard<std::mutex> g(conn->lock);
    lpRasConnStatus->rasconnstate = conn->state;
    lpRasConnStatus->dwError = conn->error;
    CopyText(lpRasConnStatus->szDeviceType, sizeof(lpRasConnStatus->szDeviceType),
             conn->deviceType);
    CopyText(lpRasConnStatus->szDeviceName, sizeof(lpRasConnStatus->szDeviceName),
             conn->deviceName);
    return 0;
}

// A code outside the table gives ERROR_INVALID_PARAMETER_RAS and leaves the buffer alone.
DWORD RasGetErrorStringA(UINT uErrorValue, LPSTR lpszErrorString, DWORD cBufSize)
{
    static const struct
    {
        DWORD code;
        const char* text;
    } texts[] = {
        {ERROR_INVALID_HANDLE_RAS, "The handle is invalid."},
        {ERROR_BUFFER_TOO_SMALL, "The buffer is too small."},
        {ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "Cannot find the phone book entry."},
        {ERROR_REMOTE_DISCONNECTION, "The connection was closed by the remote computer."},
        {ERROR_USER_DISCONNECTION, "The connection was closed by the user."},
        {ERROR_INVALID_SIZE, "The size of a structure is wrong."},
        {ERROR_PORT_NOT_AVAILABLE, "The modem is not available or is used by another program."},
        {ERROR_DEVICE_DOES_NOT_EXIST, "The device does not exist."},
        {ERROR_NO_CONNECTION, "The connection dropped."},
        {ERROR_LINE_BUSY, "The phone line is busy."},
        {ERROR_NO_ANSWER, "There was no answer."},
        {ERROR_NO_CARRIER, "The remote computer did not respond."},
        {ERROR_NO_DIALTONE, "There is no dial tone."},
        {ERROR_AUTHENTICATION_FAILURE,
         "Access was denied because the user name or password is not valid."},
        {ERROR_PPP_TIMEOUT, "The remote computer did not respond in time."},
        {ERROR_INVALID_PARAMETER_RAS, "A parameter is not valid."},
    };
    if (!lpszErrorString)
        return ERROR_INVALID_PARAMETER_RAS;
    for (const auto& t : texts)
        if (t.code == uErrorValue)
        {
            // Equal is too small as well, because of the terminator: "The device does not exist."
            // has 26 characters and needs 27 bytes.
            if (cBufSize <= std::strlen(t.text))
                return ERROR_BUFFER_TOO_SMALL;
            std::strcpy(lpszErrorString, t.text);
            return 0;
        }
    return ERROR_INVALID_PARAMETER_RAS;
}

// Removing the entry first makes a second hang-up of the same handle fail with
// ERROR_INVALID_HANDLE_RAS instead of reaching the backend twice.
DWORD RasHangUpA(HRASCONN hrasconn)
{
    std::shared_ptr<Connection> conn;
    {
        std::lock_guard<std::mutex> g(g_connLock);
        auto it = g_connections.find(static_cast<int>(reinterpret_cast<intptr_t>(hrasconn)));
        if (it == g_connections.end())
            return ERROR_INVALID_HANDLE_RAS;
        conn = it->second;
        g_connections.erase(it);
    }
    // Runs without g_connLock, since the backend may wait for its thread, whose last notice can
    // call back into functions that take that lock. The local reference keeps the listener alive
    // until that thread is done.
    return Backend()->HangUp(conn->id);
}

// Unlike RasEnumDevicesA, this needs a buffer with dwSize set even when only the size is asked
// for.
DWORD RasEnumConnectionsA(RASCONNA* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections)
{
    if (!lprasconn || !lpcb || !lpcConnections)
        return ERROR_INVALID_PARAMETER_RAS;
    if (lprasconn->dwSize != sizeof(RASCONNA))
        return ERROR_INVALID_SIZE;
    // Held to the end, so the count, the size and the rows describe the same set of connections.
    std::lock_guard<std::mutex> g(g_connLock);
    DWORD dwNeeded = static_cast<DWORD>(g_connections.size() * sizeof(RASCONNA));
    DWORD dwRoom = *lpcb;
    *lpcb = dwNeeded;
    *lpcConnections = static_cast<DWORD>(g_connections.size());
    if (dwRoom < dwNeeded)
        return ERROR_BUFFER_TOO_SMALL;
    size_t i = 0;
    // The map is sorted by id, so connections come out in the order they were dialled.
    for (const auto& [id, conn] : g_connections)
    {
        RASCONNA& c = lprasconn[i++];
        std::memset(&c, 0, sizeof(c));
        c.dwSize = sizeof(c);
        c.hrasconn = reinterpret_cast<HRASCONN>(static_cast<intptr_t>(id));
        CopyText(c.szEntryName, sizeof(c.szEntryName), conn->entryName);
        CopyText(c.szDeviceType, sizeof(c.szDeviceType), conn->deviceType);
        CopyText(c.szDeviceName, sizeof(c.szDeviceName), conn->deviceName);
    }
    return 0;
}
