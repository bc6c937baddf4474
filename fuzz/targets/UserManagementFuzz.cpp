// Replies of a site's user-management service, as lines from a peer on the loopback: the
// greeting, then one reply per request of a session that logs in and reads users and rights.
#include "FuzzPeer.h"
#include "FuzzSeeds.h"
#include "session/UserManagementClient.h"

#include <string>

namespace
{
int NoMessageBox(HWND, LPCSTR, LPCSTR, UINT)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzPeer peer;
    g_pfnUserManagementMessageBox = &NoMessageBox;
    peer.Serve(data, size);
    {
        CUserManagementClient client("127.0.0.1", peer.GetPort());
        client.Login("admin", "secret");
        client.IsLoggedIn();
        client.LoggedInAs();
        client.IsFunctionAllowed(CUserManagementClient::FUNC_SETUP);
        client.GetLogoutTime();
        client.CheckVersion();
        client.GetUserAttributes(0);
        const int users = client.GetUserCount();
        for (int i = 0; i < users && i < 4; ++i)
            client.GetUserName(i);
        int id = 0;
        client.CreateUser(id, "guest", "guest");
        client.ErrorReason();
    }
    peer.Finish();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // The replies in the order the session above asks for them.
    seeds.Add("session", "OK\n"
                         "1\n"           // Login
                         "1\n"           // IsLoggedIn
                         "admin\n"       // LoggedInAs
                         "1\n"           // IsFunctionAllowed
                         "600000\n"      // GetLogoutTime
                         "OK\n"          // CheckVersion
                         "1111011\n"     // GetUserAttributes
                         "2\n"           // GetUserCount
                         "admin\n"       // GetUserName 0
                         "operator\n"    // GetUserName 1
                         "3\n1\n"        // CreateUser: id and result
                         "no reason\n"); // ErrorReason
    seeds.Add("refused", "NO\n");
}
