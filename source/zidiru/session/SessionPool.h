// The session pool: up to 36 site slots, each with its session, its site data and its
// user-management client. One slot is current: g_pServiceManager and g_pSiteContext are its
// objects. Slots 0..g_nLastSite are in use, without gaps.
//
// The pool changes only on the user-interface thread. Session, link and decode threads that read
// the tables, or use an object found in them, hold a CSessionPoolLock for as long as they do:
// the pool takes the same lock to change the tables and deletes a released slot's objects only
// after it has taken them out, so a reader never sees a freed object.
#pragma once

#include "afx/SingleLock.h"
#include "session/BitSet.h"
#include "win/Win32.h"

#include <atomic>

class CCommLAN;
class CServiceManager;
class CSiteContext;
class CUserManagementClient;
class CSessionConsole;

constexpr int MAX_SITE_SLOTS = 36;

extern CServiceManager* g_pServiceManager;
extern CSiteContext* g_pSiteContext;
extern int g_nCurrentSite; // -1 when no session exists
// Highest slot in use, -1 when none. Changed under the pool lock; link threads read it without.
extern std::atomic<int> g_nLastSite;
extern CServiceManager* g_apServiceManager[MAX_SITE_SLOTS];
extern CSiteContext* g_apSiteContext[MAX_SITE_SLOTS];
// Per slot: the site's user-management client and whether user management is in use there.
// The pool's table; the connector, the console and the remote setup name it g_apUserMgmtClient.
extern CUserManagementClient* g_apUserManagementClient[MAX_SITE_SLOTS];
inline CUserManagementClient* (&g_apUserMgmtClient)[MAX_SITE_SLOTS] = g_apUserManagementClient;
extern BYTE g_abUserMgmtSite[MAX_SITE_SLOTS];
// Per slot: the older LAN link of a site reached by the older text protocol, null for the
// others; g_pCommandLink is the current slot's. The pool owns them.
extern CCommLAN* g_apCommandLink[MAX_SITE_SLOTS];
extern CCommLAN* g_pCommandLink;
// Whether sites are reached over the network (not a modem line): set on the user-interface
// thread, read on any (the live decode threads read it for every picture).
extern std::atomic<BOOL> g_bLanMode;
// One bit per slot whose cameras are in the live view.
extern CBitSet g_LiveSiteBits;

// The count of changes to what the video view's camera texts come from: the slot tables, the
// current site and each site's hardware record. Whoever changes them calls NoteSiteTextsChanged
// under the pool lock, after the change; the view keeps the texts it read under the lock while
// the count stays, so a picture takes the pool lock only after a change. Any thread.
void NoteSiteTextsChanged();
unsigned GetSiteTextsGeneration();

// Any thread: holds the pool lock for its scope.
class CSessionPoolLock
{
public:
    CSessionPoolLock();
    CSessionPoolLock(const CSessionPoolLock&) = delete;
    CSessionPoolLock& operator=(const CSessionPoolLock&) = delete;

private:
    CSingleLock m_lock;
};

// The user-interface thread (the thread that made the pool; debug builds check it) for
// AllocateSiteSession, ReleaseSiteSession, SelectSiteSession, AttachCommandLink and
// FreeSessionGlobals. CountConnectedSessions and the resolution helpers: any thread.

// Adds a slot at the end and makes it current; the slot, or -1 (nothing changed) when all 36
// slots are in use.
int AllocateSiteSession(CSessionConsole* pMainWnd);
// Deletes the current slot's objects; the slots above it move down one and are renumbered.
void ReleaseSiteSession();
// Makes a slot in use current (session, site data, older LAN link, the session's slot number).
void SelectSiteSession(int nSlot);
// Gives a slot in use its older LAN link (the pool deletes it with the slot) and tells the link
// its slot. FALSE, and the link is not taken, for a slot not in use or one that has a link.
BOOL AttachCommandLink(int nSlot, CCommLAN* pLink);
// At program end: the modem link, the serial driver, the current older LAN link, the current
// slot's site data and the console link.
void FreeSessionGlobals();
// Sessions of the pool that are connected.
int CountConnectedSessions();
// The slot that holds the session now, -1 when it is not in the pool (released). Slots move
// down when a lower one is released: a slot number kept across a dialog or a message box, while
// sites may close, is found again by its session.
int FindSessionSlot(const CServiceManager* pSession);
// The user-interface thread: the console's Current screen command.
void ToggleCurrentScreen(CSessionConsole* pMainWnd);

// Picture size of a resolution code of the remote setup pages; only the low byte counts.
SIZE ResolutionCodeToSize(int nCode, BOOL bFrame);
int HeightToResolutionCode(int nHeight);
// The resolution code of a stored picture width: 1-288 small (1), 289-576 middle (0), 577-1152
// large (2), anything else middle. The second value is not read.
int WidthToResolutionCode(int nWidth, int nUnused);
