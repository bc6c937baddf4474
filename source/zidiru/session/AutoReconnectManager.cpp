/*
 * Keeps a saved list of sites and connects them again from a worker thread, once when it starts
 * and then about 30 seconds after each failure. Work on a site begins by taking its entry out of
 * the list; a failed or postponed attempt puts it back with AddSite and queues it with
 * ScheduleRetry. The list entry holds the valid retry count and camera state, while the retry
 * queue only tells which code is due and when. ReconnectSite makes the connection in the window's
 * thread, reached by SendMessage. The saved list is read only by LoadOptions, so that call belongs
 * before Start.
 */
#include "session/AutoReconnectManager.h"

#include "afx/SingleLock.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/SessionConsole.h"
#include "session/WaitWithMessagePump.h"
#include "session/SiteReconnector.h"
#include "win/AtomicFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace
{
const char kDefaultListPath[] = "\\data\\AutomatedConnectList.Dat";
const char kWindowClass[] = "NorvaleAutoReconnect";

// Goes through FILETIME, which counts units of 100 ns, so that minutes, days and months carry by
// themselves: 30 seconds add 300,000,000 units, and 23:59:45 becomes 00:00:15 of the next day.
void AddSeconds(SYSTEMTIME& time, DWORD seconds)
{
    FILETIME ft;
    SystemTimeToFileTime(&time, &ft);
    ULONGLONG value =
        (ULONGLONG(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) + ULONGLONG(seconds) * 10000000ULL;
    ft.dwLowDateTime = DWORD(value);
    ft.dwHighDateTime = DWORD(value >> 32);
    FileTimeToSystemTime(&ft, &time);
}

// Negative when a is before b.
LONG CompareTimes(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    FILETIME fa, fb;
    SystemTimeToFileTime(&a, &fa);
    SystemTimeToFileTime(&b, &fb);
    return CompareFileTime(&fa, &fb);
}

// One to seven characters. ReconnectSiteCode gives an empty string for a field without a NUL, so
// such an entry is refused here as well.
bool IsUsableCode(const std::string& code)
{
    return !code.empty() && code.size() <= 7;
}
} // namespace

std::string ReconnectSiteCode(const tagRECONNECTSITE& entry)
{
    const char* code = entry.site.szSiteCode;
    size_t length = strnlen(code, sizeof entry.site.szSiteCode);
    return length == sizeof entry.site.szSiteCode ? std::string() : std::string(code, length);
}

CAutoReconnectManager::CAutoReconnectManager() : m_strListPath(kDefaultListPath) {}

CAutoReconnectManager::~CAutoReconnectManager()
{
    // A worker in either of these states still uses this object, so it has to end before the
    // members go.
    if (GetState() == STATE_RUNNING || GetState() == STATE_START)
        Stop();
}

int CAutoReconnectManager::GetState()
{
    CSingleLock lock(&m_csState, TRUE);
    return m_nState;
}

void CAutoReconnectManager::SetState(int nState)
{
    CSingleLock lock(&m_csState, TRUE);
    m_nState = nState;
}

// Only an options file that holds both integers (8 bytes) leads to loading the list. A shorter
// file gives the defaults, off and one retry, and -1; a file that cannot be opened gives the same
// defaults and is written anew. With a result of -1 the remembered path is cleared, so SaveOptions
// then falls back to the path its caller passes.
int CAutoReconnectManager::LoadOptions(const std::string& optionsPath, const std::string& listPath)
{
    m_strOptionsPath = optionsPath;
    m_strListPath = listPath;
    int32_t options[2];
    {
        // The inner scope closes this stream before the save further down replaces the file.
        std::ifstream file(win::NativePath(optionsPath), std::ios::binary);
        if (file)
        {
            if (file.read(reinterpret_cast<char*>(options), sizeof options))
            {
                SetOptions(options[0], options[1]);
                m_listQueue.LoadFromFile(m_strListPath);
                return 0;
            }
            SetOptions(0, 1);
            m_strOptionsPath.clear();
            return -1;
        }
    }
    SetOptions(0, 1);
    options[0] = m_bUse;
    options[1] = m_nRetries;
    if (!win::SaveFileAtomic(optionsPath, options, sizeof options))
    {
        m_strOptionsPath.clear();
        return -1;
    }
    return 0;
}

// The path remembered by LoadOptions wins over the argument; -1 comes back only when both are
// empty.
int CAutoReconnectManager::SaveOptions(const std::string& path)
{
    const std::string& target = m_strOptionsPath.empty() ? path : m_strOptionsPath;
    if (target.empty())
        return -1;
    int32_t options[2] = {m_bUse, m_nRetries};
    // A failed save keeps the old file and says so; the result stays 0 as callers expect.
    win::SaveFileAtomic(target, options, sizeof options);
    return 0;
}

void CAutoReconnectManager::SetOptions(int bUse, int nRetries)
{
    m_bUse = bUse ? 1 : 0;
    m_nRetries = nRetries;
}

int CAutoReconnectManager::Start()
{
    if (!m_hWnd)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = WndProc;
        wc.lpszClassName = kWindowClass;
        RegisterClass(&wc); // a second registration fails harmlessly
        // A window's messages are handled in the thread that created it, which is what moves
        // ReconnectSite off the worker. Stop clears m_hWnd, so a later Start makes a new window.
        m_hWnd = CreateWindowEx(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
        // Messages that arrive during creation find no pointer yet, and WndProc hands them to
        // DefWindowProc.
        SetWindowLongPtr(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // Set before the thread starts, because Run ends at once when it finds a state other than
    // STATE_START.
    SetState(STATE_START);
    return CWorkerThread::Start(THREAD_PRIORITY_NORMAL) == -2 ? -1 : 0;
}

void CAutoReconnectManager::Stop()
{
    // The state changes before the event is signalled: the worker that wakes from its wait must
    // already find STATE_STOP.
    SetState(STATE_STOP);
    SetEvent(m_retryQueue.GetEvent());
    Wait();
    // The window goes only after the wait, since the worker may be inside a SendMessage to it
    // until it ends.
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

LRESULT CALLBACK CAutoReconnectManager::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CAutoReconnectManager*>(GetWindowLongPtr(hWnd, GWLP_USERDATA));
    if (self && msg == WM_AUTO_RECONNECT_SITE)
        return self->ReconnectSite(reinterpret_cast<tagRECONNECTSITE*>(lParam));
    if (self && msg == WM_AUTO_RECONNECT_CHECK)
    {
        if (g_pMainDlgLink)
            g_pMainDlgLink->CheckSitesAlive();
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

BOOL CAutoReconnectManager::IsRunning()
{
    return GetState() == STATE_RUNNING;
}

// Called with m_csList held, so the file gets the list just as the caller's change left it.
int CAutoReconnectManager::SaveList()
{
    return m_listQueue.SaveToFile(m_strListPath);
}

void CAutoReconnectManager::TraceFull(const char* queue, const tagRECONNECTSITE& entry)
{
    fprintf(stderr, "Automatic reconnection: the %s is full; site %s is not kept\n", queue,
            ReconnectSiteCode(entry).c_str());
}

// Entries leave at the front and go back at the end. A search without a match runs the full circle
// and restores the order; a match stops early and leaves the list rotated: looking for B in A, B,
// C leaves C, A. The match is already out of the queue when act runs, so an act that does not push
// it removes it.
template <typename Act> bool CAutoReconnectManager::FindSite(const char* pszSiteCode, Act act)
{
    std::string code = pszSiteCode ? pszSiteCode : "";
    bool found = false;
    for (int i = m_listQueue.GetCount(); i > 0; --i)
    {
        std::vector<BYTE> block;
        if (m_listQueue.Pop(block) != 0)
            break;
        tagRECONNECTSITE entry{};
        memcpy(&entry, block.data(), std::min(block.size(), sizeof entry));
        if (ReconnectSiteCode(entry) == code)
        {
            act(entry, block);
            found = true;
            break;
        }
        m_listQueue.Push(block.data(), static_cast<int>(block.size()));
    }
    return found;
}

// An entry with the same code is taken out first, so a code is listed once and the new entry
// stands last. The list is saved even when the push fails, because the older entry may be gone by
// then.
int CAutoReconnectManager::AddSite(const tagRECONNECTSITE* pEntry, int nRetryCount)
{
    if (!pEntry)
        return -1;
    tagRECONNECTSITE entry = *pEntry;
    entry.nRetryCount = nRetryCount;
    CSingleLock lock(&m_csList, TRUE);
    FindSite(ReconnectSiteCode(entry).c_str(), [](tagRECONNECTSITE&, std::vector<BYTE>&) {});
    int pushed = m_listQueue.Push(&entry, sizeof entry);
    if (pushed == -2)
        TraceFull("reconnect list", entry);
    int saved = SaveList();
    return pushed == 0 && saved == 0 ? 0 : -1;
}

// The queued copy has its count set to 0; Run reads the count from the list entry instead. With
// bSetTime TRUE an entry queued at 12:00:45 is due at 12:01:15. With FALSE the stored time stays,
// so putting back an entry that is not yet due does not delay it further.
int CAutoReconnectManager::ScheduleRetry(const tagRECONNECTSITE* pEntry, int bSetTime)
{
    if (!pEntry)
        return -1;
    tagRECONNECTSITE entry = *pEntry;
    entry.nRetryCount = 0;
    if (bSetTime)
    {
        m_pfnGetLocalTime(&entry.stNextAttempt);
        AddSeconds(entry.stNextAttempt, RETRY_DELAY_SECONDS);
    }
    int result = m_retryQueue.Push(&entry, sizeof entry);
    if (result == -2)
        TraceFull("retry queue", entry);
    return result;
}

// The retry queue is left alone: a retry still waiting there is dropped when Run finds that the
// code is no longer listed.
int CAutoReconnectManager::RemoveSite(const char* pszSiteCode)
{
    CSingleLock lock(&m_csList, TRUE);
    bool found = FindSite(pszSiteCode, [](tagRECONNECTSITE&, std::vector<BYTE>&) {});
    SaveList();
    return found ? 0 : -1;
}

// The entry leaves both the list and the saved file, so a caller that wants to keep the site must
// add it again, as Run does after a failure.
int CAutoReconnectManager::TakeEntry(tagRECONNECTSITE* pEntry, const char* pszSiteCode)
{
    CSingleLock lock(&m_csList, TRUE);
    bool found = FindSite(pszSiteCode,
                          [&](tagRECONNECTSITE& entry, std::vector<BYTE>&)
                          {
                              if (pEntry)
                                  *pEntry = entry;
                          });
    SaveList();
    return found ? 0 : -1;
}

// The new entry goes to the end of the list. When the code is not listed, nothing is added and the
// result is -1.
int CAutoReconnectManager::ReplaceEntry(const tagRECONNECTSITE* pEntry, const char* pszSiteCode)
{
    if (!pEntry)
        return -1;
    CSingleLock lock(&m_csList, TRUE);
    bool found = FindSite(pszSiteCode, [&](tagRECONNECTSITE&, std::vector<BYTE>&)
                          { m_listQueue.Push(pEntry, sizeof *pEntry); });
    SaveList();
    return found ? 0 : -1;
}

// Returns 1 for a listed site and 0 otherwise, unlike the 0 and -1 of the operations around it.
// The code must have exactly 7 characters, although Run also accepts shorter ones.
int CAutoReconnectManager::SetSiteCameraMask(const char* pszSiteCode, DWORD dwMask)
{
    if (!pszSiteCode || strlen(pszSiteCode) != 7)
        return 0;
    CSingleLock lock(&m_csList, TRUE);
    bool found = FindSite(pszSiteCode,
                          [&](tagRECONNECTSITE& entry, std::vector<BYTE>& block)
                          {
                              entry.dwLiveCameraMask = dwMask;
                              memcpy(block.data(), &entry, std::min(block.size(), sizeof entry));
                              m_listQueue.Push(block.data(), static_cast<int>(block.size()));
                          });
    SaveList();
    return found ? 1 : 0;
}

// -1 means that nothing was taken; -2 means that the entry was taken and handed over, but the list
// file could not be saved.
int CAutoReconnectManager::PopSite(tagRECONNECTSITE* pEntry)
{
    CSingleLock lock(&m_csList, TRUE);
    std::vector<BYTE> block;
    if (m_listQueue.Pop(block) != 0)
        return -1;
    tagRECONNECTSITE entry{};
    memcpy(&entry, block.data(), std::min(block.size(), sizeof entry));
    if (pEntry)
        *pEntry = entry;
    return SaveList() == 0 ? 0 : -2;
}

int CAutoReconnectManager::Clear()
{
    CSingleLock lock(&m_csList, TRUE);
    m_listQueue.Clear();
    m_retryQueue.Clear();
    SaveList();
    return 0;
}

// The size of the front entry decides for the whole list: at 180 bytes nothing is converted.
// Otherwise one full circle rewrites the entries in their old order, keeping the first 112 bytes,
// which hold the count, the time and the site.
void CAutoReconnectManager::ConvertOldEntries()
{
    CSingleLock lock(&m_csList, TRUE);
    int size = m_listQueue.GetFrontSize();
    if (size < 0 || size == ENTRY_SIZE)
        return;
    for (int i = m_listQueue.GetCount(); i > 0; --i)
    {
        std::vector<BYTE> block;
        if (m_listQueue.Pop(block) != 0)
            break;
        tagRECONNECTSITE entry{};
        memcpy(&entry, block.data(), std::min<size_t>(block.size(), OLD_ENTRY_SIZE));
        // The old form has no camera state, so cameras 0 to 7 (the eight low bits) and the live
        // view are taken as on.
        entry.dwLiveCameraMask = 255;
        entry.bLiveView = 1;
        m_listQueue.Push(&entry, sizeof entry);
    }
    SaveList();
}

// SendMessage returns only after ReconnectSite has answered, so the entry can live on the worker's
// stack; the worker stands still meanwhile.
int CAutoReconnectManager::RequestReconnect(tagRECONNECTSITE& entry)
{
    if (!m_hWnd)
        return -1;
    return static_cast<int>(
        SendMessage(m_hWnd, WM_AUTO_RECONNECT_SITE, 0, reinterpret_cast<LPARAM>(&entry)));
}

void CAutoReconnectManager::RequestAliveCheck()
{
    if (m_hWnd)
        SendMessage(m_hWnd, WM_AUTO_RECONNECT_CHECK, 0, 0);
}

BOOL CAutoReconnectManager::IsConsoleBusy()
{
    return (g_pMainDlgLink && g_pMainDlgLink->IsSearchMode()) || g_bSetupRunning;
}

void CAutoReconnectManager::Run(LPVOID)
{
    // A Stop that came before the thread got here wins: the worker ends at once.
    {
        CSingleLock lock(&m_csState, TRUE);
        // Test and change share one lock: in two separate steps, a Stop between them would have
        // its STATE_STOP overwritten by STATE_RUNNING.
        const bool bStarted = m_nState == STATE_START;
        m_nState = bStarted ? STATE_RUNNING : STATE_ENDED;
        if (!bStarted)
            return;
    }
    ConvertOldEntries();

    // First pass: the sites of the last run.
    for (int i = m_listQueue.GetCount(); i > 0 && GetState() == STATE_RUNNING; --i)
    {
        // The loop's count was taken before anything is put back at the end of the list, so a site
        // that fails is not tried again in this pass.
        tagRECONNECTSITE entry;
        if (PopSite(&entry) != 0)
            continue;
        if (!IsUsableCode(ReconnectSiteCode(entry)))
            continue;
        if (IsConsoleBusy())
        {
            // No attempt was made, so the site is listed with a count of 0 and looked at again
            // after the delay.
            AddSite(&entry, 0);
            ScheduleRetry(&entry, TRUE);
            continue;
        }
        int result = RequestReconnect(entry);
        // -4 is the one negative result that brings no retry; the site is not listed again here
        // either.
        if (result < 0 && result != -4)
        {
            // A failure in this first pass is not counted. With m_nRetries 1 and a stored count of
            // 0, the next failure makes the count 1, and the retry after that drops the site.
            AddSite(&entry, entry.nRetryCount);
            ScheduleRetry(&entry, TRUE);
        }
    }
    RequestAliveCheck();

    while (GetState() == STATE_RUNNING)
    {
        DWORD waited = WaitForSingleObject(m_retryQueue.GetEvent(), m_dwPollInterval);
        // Stop signals the same event, so waking up can mean the end instead of work.
        if (GetState() != STATE_RUNNING)
            break;
        // A time-out serves the queue too: entries put back below have their event reset and would
        // otherwise lie there until another push.
        if (waited == WAIT_OBJECT_0 || m_retryQueue.GetCount() > 0)
        {
            for (int i = m_retryQueue.GetCount(); i > 0 && GetState() == STATE_RUNNING; --i)
            {
                std::vector<BYTE> block;
                if (m_retryQueue.Pop(block) != 0)
                    break;
                tagRECONNECTSITE queued{};
                memcpy(&queued, block.data(), std::min(block.size(), sizeof queued));
                std::string code = ReconnectSiteCode(queued);
                if (!IsUsableCode(code))
                    continue;
                SYSTEMTIME now;
                m_pfnGetLocalTime(&now);
                if (CompareTimes(queued.stNextAttempt, now) > 0)
                {
                    ScheduleRetry(&queued, FALSE);
                    // Without the reset, an entry that is not yet due could end the next wait at
                    // once, and the loop would run without a pause.
                    ResetEvent(m_retryQueue.GetEvent());
                    continue;
                }
                tagRECONNECTSITE entry;
                // The list entry replaces the queued copy from here on, because it holds the valid
                // count and the latest camera mask.
                if (TakeEntry(&entry, code.c_str()) != 0)
                    continue; // disconnected by the operator meanwhile
                if (IsConsoleBusy())
                {
                    // A busy console costs no attempt: the count goes back unchanged.
                    ScheduleRetry(&entry, TRUE);
                    AddSite(&entry, entry.nRetryCount);
                    ResetEvent(m_retryQueue.GetEvent());
                    continue;
                }
                // TakeEntry has already removed the entry, so leaving out AddSite is enough to
                // drop the site. With a limit of 2, counts 0 and 1 are tried and 2 is dropped.
                if (entry.nRetryCount >= m_nRetries)
                    continue; // tried often enough: the site leaves the list
                int result = RequestReconnect(entry);
                if (result < 0 && result != -4)
                {
                    AddSite(&entry, entry.nRetryCount + 1);
                    ScheduleRetry(&entry, TRUE);
                    ResetEvent(m_retryQueue.GetEvent());
                }
            }
        }
        // Also reached when the wait timed out with nothing queued, so the alive check repeats at
        // about the poll interval.
        RequestAliveCheck();
    }
    SetState(STATE_ENDED);
}

namespace
{
// After a failed connect: the slot taken for it goes again, and the pool keeps a first slot.
void DropFailedSlot(CSessionConsole* pConsole)
{
    ReleaseSiteSession();
    if (g_nCurrentSite == -1)
        AllocateSiteSession(pConsole);
}
} // namespace

// The result goes back to the worker, which retries after a negative value other than -4. A
// console that is already connecting therefore refuses with -1, and the site is tried later.
int CAutoReconnectManager::ReconnectSite(tagRECONNECTSITE* pEntry)
{
    CSessionConsole* pConsole = g_pMainDlgLink;
    if (!pEntry || !pConsole || pConsole->IsConnecting() || g_bConnectDialogIdle == 0)
        return -1;
    if (pConsole->LeaveSingleCameraView())
        pConsole->StartLiveStreams(g_nScreenDivision);

    // Bit n selects camera n: a mask of 5 selects cameras 0 and 2 and deselects the others. The
    // entry is then written back, so a listed site keeps the mask that was just applied.
    auto restoreCameras = [&]
    {
        for (int camera = 0; camera < 32; ++camera)
            pConsole->SelectLiveCamera((pEntry->dwLiveCameraMask >> camera) & 1, camera);
        pConsole->RefreshSiteControls();
        ReplaceEntry(pEntry, ReconnectSiteCode(*pEntry).c_str());
    };
    // The live view needs something to show (a camera in the mask or a bit in g_LiveSiteBits), at
    // least one connected session, and a screen that was on before or is marked as on in the
    // entry.
    auto wantLiveView = [&](BOOL bWasOn)
    {
        return (pEntry->dwLiveCameraMask != 0 || g_LiveSiteBits.CountSet() > 0) &&
               CountConnectedSessions() > 0 && (bWasOn || pEntry->bLiveView == 1);
    };

    if (!g_pServiceManager || !g_pServiceManager->IsConnected())
    {
        if (!g_bLanMode)
            return -1;
        // A current slot is used again in this branch; the branch with a connected service manager
        // allocates a slot for the new connection.
        if (g_nCurrentSite == -1)
            AllocateSiteSession(pConsole);
        int result = pConsole->GetSiteConnector()->Reconnect(&pEntry->site);
        if (result < 0)
        {
            DropFailedSlot(pConsole);
            pConsole->RefreshSiteControls();
            return result;
        }
        pConsole->SetSiteAlive(g_nCurrentSite);
        // Remembered because the screen is toggled before the cameras are selected, and
        // wantLiveView must know how it was.
        BOOL bWasOn = g_bCurrentScreenOn;
        if (bWasOn)
            ToggleCurrentScreen(pConsole);
        WaitWithMessagePump(ProtocolTimeout(800));
        restoreCameras();
        if (wantLiveView(bWasOn))
            ToggleCurrentScreen(pConsole);
        return 0;
    }

    if (g_nLastSite >= MAX_SITE_SLOTS - 1 || pConsole->IsSearchMode())
        return -1;
    // A slot that already has this address counts as success: it is made current and no second
    // connection is opened. The entry's camera mask is not applied in that case.
    for (int slot = 0; slot <= g_nLastSite; ++slot)
    {
        CSiteContext* pContext = g_apSiteContext[slot];
        if (!pContext || strncmp(pContext->m_pSiteInfo->szAddress, pEntry->site.szAddress,
                                 sizeof pEntry->site.szAddress) != 0)
            continue;
        if (g_bSetupRunning)
            return -1;
        if (slot != g_nCurrentSite)
        {
            SelectSiteSession(slot);
            pConsole->RefreshSiteControls();
        }
        pConsole->SetSiteAlive(slot);
        return 0;
    }

    AllocateSiteSession(pConsole);
    int result = pConsole->GetSiteConnector()->Reconnect(&pEntry->site);
    if (result < 0)
    {
        DropFailedSlot(pConsole);
        // The failed slot is gone by now, so the site that has become current is selected again
        // before the controls are refreshed.
        SelectSiteSession(g_nCurrentSite);
        pConsole->RefreshSiteControls();
        return result;
    }
    pConsole->SetSiteAlive(g_nCurrentSite);
    BOOL bWasOn = g_bCurrentScreenOn;
    DWORD dwOffTick = GetTickCount();
    if (bWasOn)
        ToggleCurrentScreen(pConsole);
    restoreCameras();
    if (wantLiveView(bWasOn))
    {
        // Time spent on the cameras counts towards the pause: if 300 ms have passed and the pause
        // is 800, only 500 are waited. The unsigned difference stays right when the tick count
        // wraps.
        DWORD elapsed = GetTickCount() - dwOffTick;
        DWORD pause = ProtocolTimeout(800);
        if (elapsed < pause)
            WaitWithMessagePump(pause - elapsed);
        ToggleCurrentScreen(pConsole);
    }
    return 0;
}
