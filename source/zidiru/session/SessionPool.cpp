/*
 * Keeps the site sessions in parallel tables indexed by slot, with single pointers that mirror the
 * current slot. Allocating fills the next slot and selects it, selecting refreshes the mirrors,
 * and releasing empties the current slot and closes the gap, so the used slots run from 0 to
 * g_nLastSite. These changes belong to the thread that made the pool and are made under a
 * recursive lock. A generation counter lets readers notice that the site texts may have changed.
 * Small helpers convert picture sizes and search the tables.
 */
#include "session/SessionPool.h"

#include "afx/CriticalSection.h"
#include "afx/Debug.h"

#include "session/CommDrv.h"
#include "session/CommLAN.h"
#include "session/CommM.h"
#include "session/ServiceManager.h"
#include "session/SiteContext.h"
#include "session/UserManagementClient.h"
#include "session/LanMode.h"
#include "session/SessionConsole.h"

#include <memory>

CServiceManager* g_pServiceManager = nullptr;
CSiteContext* g_pSiteContext = nullptr;
// -1 means that there is no pool: AllocateSiteSession then sets everything up, and
// ReleaseSiteSession returns to this state with the last slot.
int g_nCurrentSite = -1;
std::atomic<int> g_nLastSite{-1};
CServiceManager* g_apServiceManager[MAX_SITE_SLOTS] = {};
CSiteContext* g_apSiteContext[MAX_SITE_SLOTS] = {};
CUserManagementClient* g_apUserManagementClient[MAX_SITE_SLOTS] = {};
BYTE g_abUserMgmtSite[MAX_SITE_SLOTS] = {};
CCommLAN* g_apCommandLink[MAX_SITE_SLOTS] = {};
CCommLAN* g_pCommandLink = nullptr;
std::atomic<BOOL> g_bLanMode{FALSE};
CBitSet g_LiveSiteBits(MAX_SITE_SLOTS, 0);

namespace
{
// Recursive, so a thread holding it may call code that takes it again.
CCriticalSection& PoolSection()
{
    // Built on the first call, so the lock is ready however early another global object asks for
    // it.
    static CCriticalSection section;
    return section;
}

// The thread that made the pool, the user-interface thread: debug builds check that no other
// thread changes the pool.
std::atomic<DWORD> g_dwPoolThread{0};

void AssertPoolThread()
{
    const DWORD dwPoolThread = g_dwPoolThread;
    // Zero means that no pool has been made yet, so the first allocation may come from any thread.
    ASSERT(dwPoolThread == 0 || dwPoolThread == GetCurrentThreadId());
    (void)dwPoolThread;
}

CSiteContext* NewSiteContext(int nSiteModel)
{
    auto* pContext = new CSiteContext;
    pContext->m_pSiteInfo = new tagSITEINFO{};
    pContext->m_tileSet.Create(MAX_SITE_SLOTS);
    pContext->m_nSiteModel = nSiteModel;
    return pContext;
}

// The objects of a released slot, deleted once they are out of the tables and the lock is free:
// the session's destructor waits for its own threads, which may want the lock.
struct ReleasedSlot
{
    // Members are destroyed in reverse order of declaration: command link, client, context and
    // then the session last.
    std::unique_ptr<CServiceManager> session;
    std::unique_ptr<CSiteContext> context;
    std::unique_ptr<CUserManagementClient> client;
    std::unique_ptr<CCommLAN> commandLink;
};
} // namespace

CSessionPoolLock::CSessionPoolLock() : m_lock(&PoolSection(), TRUE) {}

namespace
{
std::atomic<unsigned> g_nSiteTextsGeneration{0};
} // namespace

void NoteSiteTextsChanged()
{
    // The release here pairs with the acquire in GetSiteTextsGeneration: a thread that sees the
    // new number also sees the texts written before it was raised.
    g_nSiteTextsGeneration.fetch_add(1, std::memory_order_release);
}

unsigned GetSiteTextsGeneration()
{
    return g_nSiteTextsGeneration.load(std::memory_order_acquire);
}

// Adds a session and makes it the current one. Returns its slot, or -1 when all MAX_SITE_SLOTS
// slots are taken.
int AllocateSiteSession(CSessionConsole* pMainWnd)
{
    // Made before the lock: building a session starts nothing that reads the pool.
    AssertPoolThread();
    CSessionPoolLock lock;
    if (g_nLastSite >= MAX_SITE_SLOTS - 1)
        return -1;
    if (g_nCurrentSite == -1)
    {
        // Set before SelectSiteSession runs below, which checks the calling thread against it.
        g_dwPoolThread = GetCurrentThreadId();
        g_pMainDlgLink = pMainWnd;
        // The one serial driver and modem link live from the first allocation to the end.
        if (!g_pCommDrv)
            g_pCommDrv = new CCommDrv;
        if (!g_pCommM)
            g_pCommM = new CCommM;
        // The modem link's call, file and line notices go to the console of the pool.
        g_pCommM->SetNotifyWindow(pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr);
        g_bLanMode = pMainWnd ? IsLanMode() : FALSE;
        for (int i = 0; i < MAX_SITE_SLOTS; ++i)
        {
            g_apServiceManager[i] = nullptr;
            g_apSiteContext[i] = nullptr;
            g_apCommandLink[i] = nullptr;
        }
        g_nLastSite = 0;
        g_apServiceManager[0] = new CServiceManager;
        g_apSiteContext[0] = NewSiteContext(1032);
    }
    else
    {
        ++g_nLastSite;
        g_apServiceManager[g_nLastSite] = new CServiceManager;
        g_apSiteContext[g_nLastSite] = NewSiteContext(2000);
    }
    // Takes the pool lock a second time on this thread, which works because the lock is recursive.
    SelectSiteSession(g_nLastSite);
    return g_nLastSite;
}

// Makes a slot current by copying its table entries to the single pointers. A slot outside 0 to
// g_nLastSite is ignored and the selection stays. Needed after each shift of the tables too, or
// the pointers would still name the released objects.
void SelectSiteSession(int nSlot)
{
    AssertPoolThread();
    CSessionPoolLock lock;
    if (nSlot < 0 || nSlot > g_nLastSite)
        return;
    g_nCurrentSite = nSlot;
    g_pServiceManager = g_apServiceManager[nSlot];
    g_pSiteContext = g_apSiteContext[nSlot];
    g_pCommandLink = g_apCommandLink[nSlot];
    if (g_pServiceManager)
        g_pServiceManager->SetSiteIndex(nSlot);
    NoteSiteTextsChanged();
}

// On TRUE the pool owns the link and deletes it with its slot. On FALSE (null link, bad slot, or a
// slot that already has one) the link stays with the caller.
BOOL AttachCommandLink(int nSlot, CCommLAN* pLink)
{
    AssertPoolThread();
    CSessionPoolLock lock;
    if (!pLink || nSlot < 0 || nSlot > g_nLastSite || g_apCommandLink[nSlot])
        return FALSE;
    g_apCommandLink[nSlot] = pLink;
    pLink->SetSessionSlot(nSlot);
    // The mirror is otherwise refreshed only by a selection, so a link attached to the current
    // slot has to be copied here.
    if (nSlot == g_nCurrentSite)
        g_pCommandLink = pLink;
    return TRUE;
}

void ReleaseSiteSession()
{
    AssertPoolThread();
    CSessionConsole* pConsole = g_pMainDlgLink;
    if (pConsole && pConsole->IsRotateMode())
        pConsole->StopRotate();

    // Declared outside the locked block, so it outlives the lock and its objects are deleted after
    // the lock is free.
    ReleasedSlot released;
    {
        CSessionPoolLock lock;
        int current = g_nCurrentSite;
        if (current < 0)
            return;
        released.session.reset(g_apServiceManager[current]);
        released.context.reset(g_apSiteContext[current]);
        released.client.reset(g_apUserManagementClient[current]);
        released.commandLink.reset(g_apCommandLink[current]);
        if (g_nLastSite > 0)
        {
            // Everything above the released slot moves down one, with the console's own
            // per-slot tables.
            for (int i = current; i < g_nLastSite; ++i)
            {
                // With slots 0 to 3 and slot 1 released, 2 moves to 1 and 3 to 2. Slot 3 is
                // cleared afterwards, since its objects now belong to slot 2. Each moved session
                // and link is told its new number, because its notices carry it.
                g_apServiceManager[i] = g_apServiceManager[i + 1];
                g_apSiteContext[i] = g_apSiteContext[i + 1];
                g_apUserManagementClient[i] = g_apUserManagementClient[i + 1];
                g_abUserMgmtSite[i] = g_abUserMgmtSite[i + 1];
                g_apCommandLink[i] = g_apCommandLink[i + 1];
                if (g_apServiceManager[i])
                    g_apServiceManager[i]->SetSiteIndex(i);
                if (g_apCommandLink[i])
                    g_apCommandLink[i]->SetSessionSlot(i);
                if (pConsole)
                    pConsole->MoveSlotDown(i + 1);
            }
            g_apServiceManager[g_nLastSite] = nullptr;
            g_apSiteContext[g_nLastSite] = nullptr;
            g_apUserManagementClient[g_nLastSite] = nullptr;
            g_abUserMgmtSite[g_nLastSite] = FALSE;
            g_apCommandLink[g_nLastSite] = nullptr;
            if (pConsole)
                pConsole->ClearSlot(g_nLastSite);
            // When the top slot is released, nothing moves down into its place, so the one below
            // becomes current. In other cases the number stays and now means the next site.
            if (current == g_nLastSite)
                --g_nCurrentSite;
            // Lowered before the selection, which checks the slot against it.
            --g_nLastSite;
            SelectSiteSession(g_nCurrentSite);
        }
        else
        {
            g_apServiceManager[0] = nullptr;
            g_apSiteContext[0] = nullptr;
            g_apUserManagementClient[0] = nullptr;
            g_abUserMgmtSite[0] = FALSE;
            g_apCommandLink[0] = nullptr;
            g_nCurrentSite = g_nLastSite = -1;
            g_pServiceManager = nullptr;
            g_pSiteContext = nullptr;
            g_pCommandLink = nullptr;
            if (pConsole)
                pConsole->ClearSlot(0);
        }
        NoteSiteTextsChanged();
    }
    // `released` goes here, outside the lock.
}

// Deletes the modem link before the serial driver, then the current slot's context and command
// link, these two after the lock is free.
void FreeSessionGlobals()
{
    delete g_pCommM;
    g_pCommM = nullptr;
    delete g_pCommDrv;
    g_pCommDrv = nullptr;
    ReleasedSlot released;
    {
        CSessionPoolLock lock;
        if (g_nCurrentSite >= 0)
        {
            released.context.reset(g_apSiteContext[g_nCurrentSite]);
            g_apSiteContext[g_nCurrentSite] = nullptr;
            // Only cleared, not deleted: g_pCommandLink mirrors the same link and hands it over
            // below, so it is deleted once.
            g_apCommandLink[g_nCurrentSite] = nullptr;
        }
        released.commandLink.reset(g_pCommandLink);
        g_pCommandLink = nullptr;
        g_pSiteContext = nullptr;
        g_pMainDlgLink = nullptr;
        NoteSiteTextsChanged();
    }
    // Back to zero, so the next pool can be made by another thread without failing the check.
    g_dwPoolThread = 0;
}

void ToggleCurrentScreen(CSessionConsole* pMainWnd)
{
    if (pMainWnd)
        pMainWnd->OnCurrentScreen();
}

SIZE ResolutionCodeToSize(int nCode, BOOL bFrame)
{
    // Only the low byte holds the code, so 0x102 is read as 2. bFrame matters for code 2 alone,
    // where it chooses 480 lines instead of 240.
    switch (nCode & 0xFF)
    {
        case 0:
            return SIZE{320, 240};
        case 1:
            return SIZE{160, 120};
        case 2:
            return bFrame ? SIZE{640, 480} : SIZE{640, 240};
        default:
            return SIZE{320, 240};
    }
}

// Values outside both ranges, zero and negative ones included, give 0. Used for widths as well:
// 160 gives 1, 320 gives 0 and 640 gives 2.
int HeightToResolutionCode(int nHeight)
{
    if (nHeight >= 1 && nHeight <= 288)
        return 1;
    if (nHeight >= 577 && nHeight <= 1152)
        return 2;
    return 0;
}

int WidthToResolutionCode(int nWidth, int /*nUnused*/)
{
    // The same ranges as the heights': the widths of the three sizes fall in them alike.
    return HeightToResolutionCode(nWidth);
}

// Compares addresses only, so pSession is not read through. A null pointer gives -1 rather than
// matching an empty slot. The slot found holds only until the next release shifts the tables.
int FindSessionSlot(const CServiceManager* pSession)
{
    for (int slot = 0; pSession && slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
        if (g_apServiceManager[slot] == pSession)
            return slot;
    return -1;
}

int CountConnectedSessions()
{
    int count = 0;
    for (CServiceManager* pSession : g_apServiceManager)
        if (pSession && pSession->IsConnected())
            ++count;
    return count;
}
