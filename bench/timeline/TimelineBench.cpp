// Prints `name: value` lines; asserts nothing.
#include "ctrl/GenericWnd.h"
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
    store.Clear();
    for (int m = 0; m < NSCMinuteData::MINUTES; ++m)
        for (int c = 0; c < NSCMinuteData::CAMERAS; ++c)
        {
            store.AddNormal(c, m);
            if ((m + c) % 17 < 3)
                store.AddSensor(c, m, 1u << (c % 8));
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
        FillDay(store);
        store.Fold(&active);
    }
    std::printf("timeline_fill_and_fold_1500min_x32cam_ms: %.3f\n",
                double(t.nsecsElapsed()) / 1e6 / fills);
    t.restart();
    for (int i = 0; i < fills; ++i)
        store.Fold(&active);
    std::printf("timeline_fold_only_ms: %.3f\n", double(t.nsecsElapsed()) / 1e6 / fills);

    const COLORREF kinds[6] = {RGB(0, 160, 0),  RGB(230, 200, 0), RGB(220, 0, 0),
                               RGB(0, 90, 230), RGB(90, 90, 90),  RGB(90, 90, 90)};
    CGenericWnd top, frame;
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
        view.UpdateWindow();
        const int repaints = 50;
        t.restart();
        for (int i = 0; i < repaints; ++i)
        {
            view.Invalidate(FALSE);
            view.UpdateWindow();
        }
        std::printf("timeline_view_repaint_32cam_mode%d_ms: %.3f\n", mode,
                    double(t.nsecsElapsed()) / 1e6 / repaints);
    }
    return 0;
}
