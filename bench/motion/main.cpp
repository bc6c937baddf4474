// bench/motion: the motion page's current picture and area editing. For a CIF and a D1 camera of
// a simulated site: the picture's fetch (the current-picture request), its decode, flip and
// compose, and its paint in the shown size, alone and with five area trackers. Then the cost of
// one mouse move while a rubber band follows the pointer (a new area being drawn over the D1
// picture, the window painted again at each move as the page is), which has to stay well under
// 16 ms for the band to follow at 60 Hz. Prints "name: value" lines, each the
// median of a few runs, in milliseconds.
#include "SiteSimProcess.h"
#include "TempFolder.h"

#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/RectTracker.h"
#include "devicesetup/MotionPicture.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "win/Path.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kRuns = 9;
constexpr int kTrackers = 5;
// The motion page's areas: a solid border, hatched inside, handles inside.
constexpr UINT kAreaStyle =
    CRectTracker::solidLine | CRectTracker::resizeInside | CRectTracker::hatchInside;
// Pointer moves of one rubber band drag.
constexpr int kDragMoves = 200;
// The page shows a picture wider than 384 or higher than 288 at half that size.
constexpr int kShownWidthLimit = 384;
constexpr int kShownHeightLimit = 288;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void PrintLine(const std::string& name, double value)
{
    std::printf("%s: %.3f\n", name.c_str(), value);
}

struct Camera
{
    const char* name;
    int index; // from 0
};

void MeasurePicture(CServiceManager& session, const Camera& camera)
{
    std::vector<double> fetch, decode, paint, paintAreas;
    CMotionPicture picture;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kShownWidthLimit + 40, kShownHeightLimit + 40);
    CBitmap* const old = dc.SelectObject(&bitmap);
    std::vector<std::unique_ptr<CRectTracker>> trackers;
    for (int i = 0; i < kTrackers; ++i)
    {
        const CRect area(30 + 60 * i, 30 + 40 * i, 80 + 60 * i, 70 + 40 * i);
        trackers.push_back(std::make_unique<CRectTracker>(&area, kAreaStyle));
    }
    for (int run = 0; run < kRuns; ++run)
    {
        int length = 0;
        const auto start = Clock::now();
        std::unique_ptr<BYTE[]> block(session.RequestCameraImage(camera.index, &length));
        fetch.push_back(MsSince(start));
        if (!block)
        {
            std::fprintf(stderr, "bench_motion: no picture of camera %d\n", camera.index + 1);
            std::exit(1);
        }
        const auto decoded = Clock::now();
        picture.Take(block.get(), DWORD(length), session.IsNewIndexProtocol());
        decode.push_back(MsSince(decoded));
        CDibEx* const shown = picture.GetPicture();
        if (!shown)
        {
            std::fprintf(stderr, "bench_motion: camera %d's picture did not decode\n",
                         camera.index + 1);
            std::exit(1);
        }
        const CSize size = shown->GetDimensions();
        const CSize shownSize(size.cx > kShownWidthLimit ? size.cx / 2 : size.cx,
                              size.cy > kShownHeightLimit ? size.cy / 2 : size.cy);
        const auto painted = Clock::now();
        shown->Draw(&dc, CPoint(20, 20), shownSize, SRCCOPY);
        paint.push_back(MsSince(painted));
        const auto withAreas = Clock::now();
        shown->Draw(&dc, CPoint(20, 20), shownSize, SRCCOPY);
        for (const auto& tracker : trackers)
            tracker->Draw(&dc);
        paintAreas.push_back(MsSince(withAreas));
    }
    dc.SelectObject(old);
    const std::string prefix = std::string("motion_") + camera.name + "_";
    PrintLine(prefix + "fetch_ms", Median(fetch));
    PrintLine(prefix + "decode_flip_compose_ms", Median(decode));
    PrintLine(prefix + "paint_ms", Median(paint));
    PrintLine(prefix + "paint_with_5_areas_ms", Median(paintAreas));
    PrintLine(prefix + "fetch_to_paint_ms", Median(fetch) + Median(decode) + Median(paint));
}

void Post(QWidget* w, QEvent::Type type, QPoint at)
{
    QCoreApplication::postEvent(
        w, new QMouseEvent(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                           type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                           type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                           Qt::NoModifier));
}

// A window that paints as the motion page does: its camera's picture in the shown size, then the
// five area trackers, the one being drawn among them.
class AreaWindow : public CWnd
{
public:
    CDibEx* m_pPicture = nullptr;
    CSize m_shownSize;
    std::vector<CRectTracker*> m_areas;
    int m_nPaints = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
        {
            PAINTSTRUCT ps;
            CDC* dc = BeginPaint(&ps);
            if (m_pPicture)
                m_pPicture->Draw(dc, CPoint(20, 20), m_shownSize, SRCCOPY);
            for (CRectTracker* area : m_areas)
                if (area->m_rect.right != 0)
                    area->Draw(dc);
            EndPaint(&ps);
            ++m_nPaints;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A new area drawn over a D1 camera's picture, four areas standing: each pointer move ends with
// the window painted where the band left and reached (the tracker's own repaint).
void MeasureRubberBand(CServiceManager& session)
{
    int length = 0;
    std::unique_ptr<BYTE[]> block(session.RequestCameraImage(1, &length));
    CMotionPicture picture;
    if (!block ||
        picture.Take(block.get(), DWORD(length), session.IsNewIndexProtocol()) !=
            CMotionPicture::PICTURE_NEW ||
        !picture.GetPicture())
    {
        std::fprintf(stderr, "bench_motion: no D1 picture for the band\n");
        std::exit(1);
    }
    AreaWindow window;
    if (!window.CreateEx(0, AfxRegisterWndClass(0), "areas", WS_POPUP | WS_VISIBLE, 0, 0, 420, 330,
                         nullptr, nullptr))
        std::exit(1);
    const CSize size = picture.GetPicture()->GetDimensions();
    window.m_pPicture = picture.GetPicture();
    window.m_shownSize = CSize(size.cx > kShownWidthLimit ? size.cx / 2 : size.cx,
                               size.cy > kShownHeightLimit ? size.cy / 2 : size.cy);
    std::vector<std::unique_ptr<CRectTracker>> standing;
    for (int i = 0; i + 1 < kTrackers; ++i)
    {
        const CRect area(250 + 20 * i, 30 + 50 * i, 290 + 20 * i, 70 + 50 * i);
        standing.push_back(std::make_unique<CRectTracker>(&area, kAreaStyle));
        window.m_areas.push_back(standing.back().get());
    }
    QWidget* q = AfxWidgetOf(window.m_hWnd);
    std::vector<double> perMove;
    for (int run = 0; run < kRuns; ++run)
    {
        const CRect start(30, 30, 34, 34);
        CRectTracker band(&start, kAreaStyle);
        band.m_sizeMin = CSize(4, 4);
        window.m_areas.push_back(&band);
        for (int move = 1; move <= kDragMoves; ++move)
            Post(q, QEvent::MouseMove, QPoint(34 + move, 34 + move / 2));
        Post(q, QEvent::MouseButtonRelease, QPoint(34 + kDragMoves, 34 + kDragMoves / 2));
        window.m_nPaints = 0;
        const auto dragged = Clock::now();
        band.Track(&window, CPoint(34, 34), TRUE, nullptr);
        perMove.push_back(MsSince(dragged) / kDragMoves);
        if (band.m_rect.right != 34 + kDragMoves || window.m_nPaints < kDragMoves)
            std::fprintf(stderr, "bench_motion: the band did not follow the moves (%d paints)\n",
                         window.m_nPaints);
        window.m_areas.pop_back();
    }
    PrintLine("motion_rubber_band_per_move_ms", Median(perMove));
    window.DestroyWindow();
}
} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AfxEnsureApplication();
    TempFolder root("norvale-bench-motion");
    const auto dir = root.Path();
    std::filesystem::create_directories(dir / "station" / "remote");
    setenv("NORVALE_HOME", (dir / "station").c_str(), 1);
    win::EnterStationRoot();
    SiteSimProcess sim;
    if (!sim.Start({"--data", (dir / "data").string(), "--cameras", "4", "--picture", "1:352x240",
                    "--picture", "2:704x480"}))
    {
        std::fprintf(stderr, "bench_motion: the simulator did not start\n");
        return 1;
    }
    CServiceManager session;
    if (session.Connect("127.0.0.1", sim.VideoPort(), sim.ControlPort(), "100-000", nullptr) != 0)
        return 1;
    session.SetConnecting();
    if (!session.Login("100-000", "8067"))
        return 1;
    session.ClearConnecting();
    g_pServiceManager = &session;
    for (const Camera& camera : {Camera{"cif", 0}, Camera{"d1", 1}})
        MeasurePicture(session, camera);
    MeasureRubberBand(session);
    g_pServiceManager = nullptr;
    return 0;
}
