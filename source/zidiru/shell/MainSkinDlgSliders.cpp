// The search face's two sliders, drawn by the skin: brightness and picture size of the enlarged
// picture, driven by the console's own mouse handlers.
#include "shell/MainSkinDlg.h"

#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "shell/OemProfile.h"

#include <algorithm>

// A slider's track (client pixels) and its thumb's size, from the skin profile.
struct tagSLIDERTRACK
{
    CPoint origin;
    int width, thumbWidth, thumbHeight;
};

namespace
{
// Limits and step of m_nBrightness: one click on the track changes it by 5 and never takes it past
// 50 or 200.
constexpr int kBrightnessLeast = 50;
constexpr int kBrightnessMost = 200;
constexpr int kBrightnessStep = 5;
// A thumb step is two fourteenths of the track.
constexpr int kTrackSteps = 14;
// The slider area repainted reaches this far beyond the track (the thumb's shadow).
constexpr int kTrackRepaintMargin = 8;
// The size track takes clicks this far beyond its end.
constexpr int kSizeTrackClickMargin = 4;

using Track = tagSLIDERTRACK;

// Both sliders share the profile's track width and thumb size; only the origin differs.
Track TrackOf(const tagSKINPOINT& origin, const COemProfile& p)
{
    return Track{CPoint(origin.x, origin.y), p.m_rcTrackExtent.a, p.m_szThumb.x, p.m_szThumb.y};
}

CRect TrackArea(const Track& t)
{
    return CRect(t.origin.x, t.origin.y, t.origin.x + t.width + kTrackRepaintMargin,
                 t.origin.y + t.thumbHeight);
}

// The comparisons are strict, so edge pixels do not count: origin 644, width 140 and margin 4 take
// x from 645 to 787.
bool InTrack(const Track& t, CPoint pt, int margin)
{
    return pt.x > t.origin.x && pt.x < t.origin.x + t.width + margin && pt.y > t.origin.y &&
           pt.y < t.origin.y + t.thumbHeight;
}

bool SessionConnected()
{
    // The lock covers both the null check and the call.
    CSessionPoolLock pool;
    return g_pServiceManager && g_pServiceManager->IsConnected();
}
} // namespace

const COemProfile& CMainSkinDlg::SliderProfile()
{
    // Stands in until a profile is set. Being static, it outlives the call, so the returned
    // reference stays valid.
    static const COemProfile own;
    return g_pOemProfile ? *g_pOemProfile : own;
}

// Centres the thumb: origin 600, width 140 and thumb 10 give x = 665. Only the picture moves;
// m_nBrightness is not changed here.
void CMainSkinDlg::PlaceBrightnessThumb()
{
    const Track t = TrackOf(SliderProfile().m_ptBrightnessTrack, SliderProfile());
    m_ptBrightnessThumb = CPoint(t.origin.x + t.width / 2 - t.thumbWidth / 2, t.origin.y);
    if (m_hWnd)
        InvalidateRect(TrackArea(t), FALSE);
}

// Puts the thumb at the left end, the place PlaceSizeThumb gives for level 0. The enlarged
// rectangle is left alone.
void CMainSkinDlg::ResetSizeSlider()
{
    const Track t = TrackOf(SliderProfile().m_ptSizeTrack, SliderProfile());
    m_ptSizeThumb = t.origin;
    if (m_hWnd)
        InvalidateRect(TrackArea(t), FALSE);
}

void CMainSkinDlg::PlaceSizeThumb(int nLevel)
{
    const Track t = TrackOf(SliderProfile().m_ptSizeTrack, SliderProfile());
    const CRect old(m_ptSizeThumb, CSize(t.thumbWidth, t.thumbHeight));
    // A level is two steps of the track, as a click on the track moves the thumb.
    m_ptSizeThumb = CPoint(t.origin.x + nLevel * 2 * (t.width / kTrackSteps), t.origin.y);
    if (m_hWnd)
        InvalidateRect(old, FALSE);
}

// Ends a grab without showing the picture again, unlike OnLButtonUp. The capture is released only
// if this window still holds it.
void CMainSkinDlg::DropSizeThumb()
{
    if (!m_bSizeThumbDrag)
        return;
    m_bSizeThumbDrag = 0;
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ReleaseCapture();
}

// Takes clicks only in the search face with a tile enlarged. A click inside a track counts as
// taken even when its handler declines to act.
BOOL CMainSkinDlg::OnSliderButtonDown(CPoint pt)
{
    if (!m_bSearchMode || g_nZoomedLiveTile == -1)
        return FALSE;
    const COemProfile& p = SliderProfile();
    const Track brightness = TrackOf(p.m_ptBrightnessTrack, p);
    const Track size = TrackOf(p.m_ptSizeTrack, p);
    if (InTrack(brightness, pt, 0))
    {
        OnBrightnessTrack(brightness, pt);
        return TRUE;
    }
    if (InTrack(size, pt, kSizeTrackClickMargin))
    {
        OnSizeTrack(size, pt);
        return TRUE;
    }
    return FALSE;
}

// A click left or right of the thumb moves it two steps and the brightness by 5; a click on the
// thumb itself changes neither. Nothing happens while the play thread does not allow a time
// change.
void CMainSkinDlg::OnBrightnessTrack(const Track& t, CPoint pt)
{
    if (m_pPlayThread && !m_pPlayThread->IsPossibleTimeChange())
        return;
    const int step = t.width / kTrackSteps;
    CPoint& thumb = m_ptBrightnessThumb;
    if (pt.x < thumb.x)
    {
        thumb.x = std::max<int>(t.origin.x, thumb.x - 2 * step);
        m_nBrightness = std::max(kBrightnessLeast, m_nBrightness - kBrightnessStep);
    }
    else if (pt.x >= thumb.x + t.thumbWidth)
    {
        m_nBrightness = std::min(kBrightnessMost, m_nBrightness + kBrightnessStep);
        // The right limit includes the repaint margin: origin 600, width 140 and thumb 10 stop the
        // thumb at 738, so its right edge, 748, just meets the end of TrackArea.
        thumb.x = std::min<int>(thumb.x + 2 * step,
                                t.origin.x + t.width - t.thumbWidth + kTrackRepaintMargin);
    }
    if (CDisplayManager* display = m_pDisplayManager)
        if (CVideoViewDlg* view = display->GetView())
        {
            view->SetBrightness(m_nBrightness);
            display->RedrawView();
        }
    InvalidateRect(TrackArea(t), FALSE);
}

void CMainSkinDlg::OnSizeTrack(const Track& t, CPoint pt)
{
    // Refuses only when the play thread is busy and a session is connected; the pool lock is not
    // taken unless the first two tests hold.
    if (m_pPlayThread && !m_pPlayThread->IsPossibleTimeChange() && SessionConnected())
        return;
    CPoint& thumb = m_ptSizeThumb;
    if (pt.x >= thumb.x && pt.x < thumb.x + t.thumbWidth)
    {
        // Grabbed: nothing changes until the button is released.
        m_bSizeThumbDrag = 1;
        // With the capture the release reaches OnLButtonUp even outside the window.
        SetCapture();
        InvalidateRect(TrackArea(t), FALSE);
        return;
    }
    const int step = t.width / kTrackSteps;
    int steps = 0;
    // Also fills steps, the unit of the size change below; native is the least size when
    // shrinking.
    const SIZE native = NativePictureSize(int(SelectedTilePictureSize().cx), &steps);
    const CRect v = SearchVideoArea();
    const CPoint c(v.left + v.Width() / 2, v.top + v.Height() / 2);
    RECT& r = m_rcEnlarged; // left, top, width, height
    if (pt.x < thumb.x)
    {
        // Left and top must be worked out before right and bottom, as they use the old size. With
        // centre x 400, width 480 and steps 10, left becomes 200 and the width 400, still centred.
        // Changes of 8 and 6 keep a 4 to 3 proportion.
        r.left = std::min<LONG>(c.x - native.cx / 2, c.x - r.right / 2 + 4 * steps);
        r.top = std::min<LONG>(c.y - native.cy / 2, c.y - r.bottom / 2 + 3 * steps);
        r.right = std::max<LONG>(native.cx, r.right - 8 * steps);
        r.bottom = std::max<LONG>(native.cy, r.bottom - 6 * steps);
        thumb.x = std::max<int>(t.origin.x, thumb.x - 2 * step);
    }
    else
    {
        // The reverse of shrinking, bounded by the video area: width 400 around centre 400 with
        // steps 10 gives left 160 and width 480.
        r.left = std::max<LONG>(v.left, c.x - r.right / 2 - 4 * steps);
        r.top = std::max<LONG>(v.top, c.y - r.bottom / 2 - 3 * steps);
        r.right = std::min<LONG>(v.Width(), r.right + 8 * steps);
        r.bottom = std::min<LONG>(v.Height(), r.bottom + 6 * steps);
        thumb.x = std::min<int>(thumb.x + 2 * step, t.origin.x + t.width - t.thumbWidth);
    }
    ShowEnlargedPicture();
    if (CDisplayManager* display = m_pDisplayManager)
        display->RedrawView();
    InvalidateRect(TrackArea(t), FALSE);
}

void CMainSkinDlg::ShowEnlargedPicture()
{
    CDisplayManager* display = m_pDisplayManager;
    const int tile = g_nZoomedLiveTile;
    if (!display || tile == -1)
        return;
    const RECT& r = m_rcEnlarged;
    // m_rcEnlarged holds a width and height where RECT has right and bottom, so it is converted to
    // corners before the intersection.
    CRect at(r.left, r.top, r.left + r.right, r.top + r.bottom);
    at.IntersectRect(at, SearchVideoArea());
    display->ShowSingleCamera(tile, at);
}

void CMainSkinDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    // The grabbed thumb does not follow the mouse: the move is swallowed.
    if (m_bSizeThumbDrag && (nFlags & MK_LBUTTON))
        return;
    // A move without the left button held gets the default handling, even if the grab flag is
    // still set.
    CDialog::OnMouseMove(nFlags, point);
}

void CMainSkinDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bSizeThumbDrag)
    {
        // Cleared before the capture is released, so the grab is already over when that happens.
        // The size is unchanged; the picture is only shown again.
        m_bSizeThumbDrag = 0;
        ShowEnlargedPicture();
        ReleaseCapture();
    }
    CDialog::OnLButtonUp(nFlags, point);
}
