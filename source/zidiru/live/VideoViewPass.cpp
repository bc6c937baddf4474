// The video view's pass on the user-interface thread: the pictures held within their tile's
// interval drawn once it is over, the present the renderer owes made, and what the presents
// changed repainted, all in one pass at most once per screen interval, or at once when a held
// picture has come due. Pictures of 36 tiles at their own paces would otherwise wake the window
// for every picture held, every present owed and every present made; the delivering threads ask
// for a pass and never wait for it.
#include "live/VideoViewDlg.h"

#include "afx/SingleLock.h"
#include "live/DDrawRenderer.h"
#include "win/Time.h"

#include <algorithm>

namespace
{
// Screen parts a repaint keeps apart (a tile each in the largest grid, twice over); more are
// joined into one rectangle.
constexpr size_t kMaxDirtyParts = 72;
// Rounds of one draw of the held pictures: a round converts a few pictures (well under a ms
// each), so few tiles come due meanwhile.
constexpr int kHeldRounds = 3;

// The earlier of two waits in ms, 0 standing for none.
DWORD EarlierWait(DWORD a, DWORD b)
{
    return a == 0 ? b : b == 0 ? a : std::min(a, b);
}
} // namespace

void CVideoViewDlg::MarkDirty(const CRect& rc)
{
    if (rc.IsRectEmpty())
        return;
    CSingleLock lock(&m_csDirty, TRUE);
    for (const CRect& part : m_dirty)
    {
        CRect both;
        if (both.IntersectRect(part, rc) && both == rc)
            return;
    }
    if (m_dirty.size() < kMaxDirtyParts)
    {
        m_dirty.push_back(rc);
        return;
    }
    // Too many parts to be worth keeping apart: one rectangle round them all.
    CRect all = rc;
    for (const CRect& part : m_dirty)
        all.UnionRect(all, part);
    m_dirty.assign(1, all);
}

void CVideoViewDlg::QueueRepaint(const CRect& rc)
{
    MarkDirty(rc);
    RequestPass();
}

void CVideoViewDlg::RequestPass()
{
    if (m_hWnd && !m_bPassWanted.exchange(true) && !PostMessage(WM_VIEW_PASS, 0, 0))
        m_bPassWanted = false;
}

LRESULT CVideoViewDlg::OnViewPass(WPARAM wParam, LPARAM)
{
    if (wParam == VIEW_PASS_NOW)
    {
        // Cleared first: a picture coming due from now on tells the window again.
        m_bDueWakePosted = false;
        RunPass();
        return 0;
    }
    // Within the interval of the last pass: the timer stands for the request until it is over.
    const DWORD since = GetTickCount() - m_dwLastPass;
    if (m_dwLastPass != 0 && since < PASS_INTERVAL_MS)
        SetTimer(TIMER_PASS, PASS_INTERVAL_MS - since, nullptr);
    else
        RunPass();
    return 0;
}

LRESULT CVideoViewDlg::OnPresentOwed(WPARAM, LPARAM)
{
    // Made by the pass once the interval is over; a notice again starts the interval again.
    m_bOwedNotice = true;
    m_dwOwedNotice = GetTickCount();
    RequestPass();
    return 0;
}

void CVideoViewDlg::RunPass()
{
    m_dwLastPass = GetTickCount();
    // Cleared before the work: whatever comes meanwhile asks for the next pass.
    m_bPassWanted = false;
    const DWORD heldWait = DrawDueHeldTiles();
    const DWORD owedWait = PresentOwedWhenDue();
    const bool repainted = RepaintDirty();
    // While pictures come, the next pass is set at once: the delivering threads then never post
    // (a post and then the timer would wake the window twice per pass). A pass that finds
    // nothing to do lets the timer go.
    const DWORD wait = EarlierWait(heldWait, owedWait);
    SchedulePass(wait == 0 && repainted ? PASS_INTERVAL_MS : wait);
}

void CVideoViewDlg::SchedulePass(DWORD wait)
{
    if (!GetSafeHwnd())
        return;
    if (wait == 0)
    {
        // A request made meanwhile has posted its own message.
        KillTimer(TIMER_PASS);
        return;
    }
    // The timer stands for the request: the delivering threads need not post one. A held
    // picture that comes due sooner is told of by the delivering thread that passes by first.
    m_bPassWanted = true;
    SetTimer(TIMER_PASS, std::max(wait, PASS_INTERVAL_MS), nullptr);
}

DWORD CVideoViewDlg::PresentOwedWhenDue()
{
    if (!m_bOwedNotice)
        return 0;
    const DWORD since = GetTickCount() - m_dwOwedNotice;
    if (since <= DDRAW_MIN_INTERVAL_MS)
        return DDRAW_MIN_INTERVAL_MS + 1 - since;
    m_bOwedNotice = false;
    DDrawPresentOwed();
    return 0;
}

bool CVideoViewDlg::RepaintDirty()
{
    std::vector<CRect> dirty;
    {
        CSingleLock lock(&m_csDirty, TRUE);
        dirty.swap(m_dirty);
    }
    if (dirty.empty())
        return false;
    const CRect view = GetViewRect();
    // Collected in screen pixels; the window's client area starts at the view's corner. The
    // parts invalidated together are painted in one paint.
    for (CRect& part : dirty)
    {
        part.OffsetRect(-view.left, -view.top);
        InvalidateRect(part, FALSE);
    }
    return true;
}

void CVideoViewDlg::DrawHeldTiles()
{
    DrawDueHeldTiles();
    DDrawPresentOwed();
}

DWORD CVideoViewDlg::DrawWaitLocked(const Tile& t, DWORD now)
{
    const DWORD since = now - t.lastDraw;
    return t.lastDraw != 0 && since <= DRAW_INTERVAL_MS ? DRAW_INTERVAL_MS + 1 - since : 0;
}

DWORD CVideoViewDlg::HeldTilesLocked(DWORD now, int* due, int* pnDue)
{
    DWORD nextWait = 0; // none
    *pnDue = 0;
    for (int i = 0; i < TILES; ++i)
    {
        if (!m_tiles[i].held)
            continue;
        if (const DWORD wait = DrawWaitLocked(m_tiles[i], now))
            nextWait = EarlierWait(nextWait, wait);
        else
            due[(*pnDue)++] = i;
    }
    // Those due now stay due until they are drawn. 0 stands for none: a tick count of 0 is
    // taken one ms later.
    const DWORD first = *pnDue > 0 ? now : nextWait == 0 ? 0 : now + nextWait;
    m_dwHeldDue = *pnDue > 0 || nextWait != 0 ? std::max<DWORD>(first, 1) : 0;
    return nextWait;
}

DWORD CVideoViewDlg::DrawDueHeldTiles()
{
    // The held tiles are looked over under one lock; each due one is then taken under a lock of
    // its own and converted outside it, so the delivering thread never waits for a conversion.
    // Others come due while those are converted: they are looked over again, a few rounds at
    // most (a later pass or delivery takes what is left).
    // Nothing due yet: the wait is known without the tiles' lock (a held tile's time only ever
    // moves later than the one noted).
    const DWORD first = m_dwHeldDue, now = DDrawTickCount();
    if (first == 0 || LONG(first - now) > 0)
        return first == 0 ? 0 : first - now;
    int due[TILES];
    int nDue = 0;
    DWORD nextWait = 0;
    bool drawn = false;
    for (int round = 0;; ++round)
    {
        {
            CSingleLock lock(&m_csTiles, TRUE);
            nextWait = HeldTilesLocked(DDrawTickCount(), due, &nDue);
        }
        if (nDue == 0 || round == kHeldRounds)
            break;
        for (int k = 0; k < nDue; ++k)
            drawn = DrawHeldTile(due[k], nextWait) || drawn;
    }
    if (drawn)
        DDrawOwePresent();
    // Left due after the last round: the next pass comes as soon as it may.
    return nDue > 0 ? 1 : nextWait;
}

void CVideoViewDlg::NoteHeldDueLocked(DWORD due)
{
    due = std::max<DWORD>(due, 1); // 0 stands for none
    const DWORD first = m_dwHeldDue;
    if (first == 0 || LONG(due - first) < 0)
        m_dwHeldDue = due;
}

void CVideoViewDlg::WakeForDueHeldTiles()
{
    const DWORD due = m_dwHeldDue;
    if (due != 0 && LONG(DDrawTickCount() - due) >= 0 && m_hWnd &&
        !m_bDueWakePosted.exchange(true) && !PostMessage(WM_VIEW_PASS, VIEW_PASS_NOW, 0))
        m_bDueWakePosted = false;
}

bool CVideoViewDlg::DrawHeldTile(int nTile, DWORD& nextWait)
{
    // Converted outside the tiles' lock, from a reference to the tile's planes: the delivering
    // thread does not wait for the conversion. The renderer draws it only if the tile was
    // neither drawn nor laid out anew meanwhile (what stands there then is newer).
    CDecodedPicture picture;
    SIZE size{};
    bool single = false;
    DWORD64 stamp = 0;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        Tile& t = m_tiles[nTile];
        // The delivering thread may have drawn the tile since, and held a newer picture.
        if (!t.held)
            return false;
        const DWORD now = DDrawTickCount();
        if (const DWORD wait = DrawWaitLocked(t, now))
        {
            nextWait = EarlierWait(nextWait, wait);
            return false;
        }
        t.held = false;
        t.lastDraw = now;
        if (!t.picture || !t.hasPicture || !TileOnSurfaceLocked(nTile))
            return false;
        single = m_nViewportTile != 0;
        if (DDrawIsOverlay() || !picture.Reference(t.planes))
        {
            DrawTileLocked(nTile, t, single);
            return true;
        }
        size = t.size;
        stamp = DDrawTileStamp(nTile);
    }
    QPICTUREPLANES planes;
    return picture.GetPlanes(&planes) &&
           DDrawDrawTilePlanesSince(planes, nTile, size.cx, size.cy, single, stamp);
}
