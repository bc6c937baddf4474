// Prints `name: value` lines; asserts nothing.
#include "ctrl/GenericWnd.h"
#include "ctrl/NiceSearchCtrl.h"
#include "ctrl/NSCMinuteData.h"
#include "ctrl/NSCView.h"

#include "afx/AfxQt.h"

#include <QElapsedTimer>

#include <cstdio>

namespace
{

// Every camera records every minute, with sensor, motion and pre-alarm stretches so that the
// runs break often.
void FillDay(NSCMinuteData& store)
{
    // Each call starts from an empty store, so repeated fills do the same work.
    store.Clear();
    for (int m = 0; m < NSCMinuteData::MINUTES; ++m)
        for (int c = 0; c < NSCMinuteData::CAMERAS; ++c)
        {
            store.AddNormal(c, m);
            // Three minutes in every 17, starting one minute earlier for each next camera: camera
            // 0 has minutes 0 to 2 and 17 to 19, camera 1 has 16 to 18.
            if ((m + c) % 17 < 3)
                store.AddSensor(c, m, 1u << (c % 8));
            // The period of 23 and the shift of two minutes per camera differ from the sensor
            // pattern, so the two kinds overlap differently through the day.
            if ((m + 2 * c) % 23 < 4)
                store.AddMotion(c, m, 1);
            if ((m + c) % 41 == 0)
                store.AddPrealarm(c, m);
        }
}

} // namespace

int main()
{
    AfxEnsureApplication();
    NSCMinuteData store;
    store.SetSelectMasks(~0u, ~0u, ~0u, ~0u, ~0u, ~0u);
    CActiveMinutes active;

    const int fills = 20;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < fills; ++i)
    {
        // The time covers clearing, filling and folding together; the fold alone is measured next.
        FillDay(store);
        store.Fold(&active);
    }
    std::printf("timeline_fill_and_fold_1500min_x32cam_ms: %.3f\n",
                double(t.nsecsElapsed()) / 1e6 / fills);
    t.restart();
    // The store still holds the last fill, so each pass folds the same full day.
    for (int i = 0; i < fills; ++i)
        store.Fold(&active);
    std::printf("timeline_fold_only_ms: %.3f\n", double(t.nsecsElapsed()) / 1e6 / fills);

    const COLORREF kinds[6] = {RGB(0, 160, 0),  RGB(230, 200, 0), RGB(220, 0, 0),
                               RGB(0, 90, 230), RGB(90, 90, 90),  RGB(90, 90, 90)};
    CGenericWnd top, frame;
    // The frame is 416 pixels high: 32 cameras in rows of 13 pixels.
    CRect rcTop(0, 0, 1000, 420), rcFrame(0, 0, 960, 32 * 13);
    top.Create("bench", "TimelineBenchTop", WS_POPUP | WS_VISIBLE, 0, 0, &rcTop, nullptr);
    frame.Create("Main View", "NSCBORDER", WS_CHILD | WS_VISIBLE, 0, 0x7F7F7F, &rcFrame, &top);
    for (int mode : {1, 2, 3})
    {
        NSCView view;
        view.Create(32, kinds, RGB(20, 20, 30), RGB(50, 50, 80), RGB(70, 70, 70),
                    RGB(255, 255, 255), 13, &store, mode, 15, &frame, &top, 0xFFFFFFFF);
        view.SetSelection(0x0F0F0F0F, FALSE);
        view.SetCursorMinute(700, FALSE);
        // The first paint happens before the clock restarts and stays out of the average.
        view.UpdateWindow();
        const int repaints = 50;
        t.restart();
        for (int i = 0; i < repaints; ++i)
        {
            // Invalidating alone would let the requests merge into one later paint; UpdateWindow
            // makes each pass paint at once.
            view.Invalidate(FALSE);
            view.UpdateWindow();
        }
        std::printf("timeline_view_repaint_32cam_mode%d_ms: %.3f\n", mode,
                    double(t.nsecsElapsed()) / 1e6 / repaints);
    }

    // The whole panel: frame, ruler, camera list and the time line of 32 cameras, without skins.
    tagNSCCREATESTRUCT info{};
    using F = tagNSCCREATESTRUCT;
    info.nCameraCount = 32;
    info.cameraCell = {88, 13, 0, 0};
    info.aFrame[F::TOP_LEFT] = {100, 24, 0, 0};
    info.aFrame[F::RULER] = {720, 24, 0, 0};
    info.aFrame[F::BOTTOM] = {828, 20, 0, 0};
    std::snprintf(info.rulerFont.szFaceName, sizeof info.rulerFont.szFaceName, "Arial");
    info.rulerFont.nHeight = 12;
    // Copied only after face name and height are set, so all three fonts are the same.
    info.cameraFont = info.rulerFont;
    info.pickerFont = info.rulerFont;
    for (int i = 0; i < 32; ++i)
    {
        std::snprintf(info.aszCameraName[i], 14, "CAM%02d", i + 1);
        info.abyCameraEnable[i] = 1;
    }
    std::copy(kinds, kinds + 6, info.aclrKind);
    info.clrViewBack = RGB(20, 20, 30);
    info.clrCursor = RGB(255, 255, 255);
    info.options.nRowCount = 4;
    for (int i = 0; i < 4; ++i)
        info.options.anCells[i] = 32;
    // All zero means no bias and no daylight saving change, so the panel works in UTC.
    TIME_ZONE_INFORMATION utc{};
    CQTime reference(CQTime::DAY_OF_1970 + 20000, 0);
    CNiceSearchCtrl panel;
    // The height adds the ruler's 24, the 416 of the camera rows and the bottom's 20, 460 in all.
    panel.Create(CRect(0, 0, 828, 24 + 32 * 13 + 20), &info, nullptr, nullptr, reference, &utc,
                 &top);
    panel.SetDate(2026, 6, 1);
    const int panelFills = 10;
    t.restart();
    for (int i = 0; i < panelFills; ++i)
    {
        panel.ClearData();
        for (int m = 0; m < 1440; ++m)
        {
            CQTime when = panel.GetDayStart();
            // The offset counts hundredths of a second, 6000 to a minute: minute 90 lies 540000
            // after the day's start.
            when.OffsetCSecond(LONGLONG(m) * 6000);
            for (int c = 0; c < 32; ++c)
            {
                panel.AddNormalData(c, when);
                if ((m + c) % 17 < 3)
                    panel.AddSensorData(c, when, 1);
            }
        }
        // Inside the timed loop, so the figure includes computing as well as clearing and adding.
        panel.ComputeData();
    }
    std::printf("timeline_panel_fill_day_32cam_ms: %.3f\n",
                double(t.nsecsElapsed()) / 1e6 / panelFills);
    panel.UpdateWindow();
    const int panelRepaints = 30;
    t.restart();
    for (int i = 0; i < panelRepaints; ++i)
    {
        // Invalidating a parent need not repaint its child windows, so the panel and its three
        // parts are each invalidated and updated. The casts give the list one element type.
        for (CWnd* w :
             {static_cast<CWnd*>(&panel), static_cast<CWnd*>(panel.GetRuler()),
              static_cast<CWnd*>(panel.GetCamView()), static_cast<CWnd*>(panel.GetView())})
        {
            w->Invalidate(FALSE);
            w->UpdateWindow();
        }
    }
    std::printf("timeline_panel_repaint_32cam_ms: %.3f\n",
                double(t.nsecsElapsed()) / 1e6 / panelRepaints);
    return 0;
}
