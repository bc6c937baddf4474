/*
 * Exercises popup menus and the rectangle tracker with no user at the mouse. The menu test lets a
 * hook make the choice and checks both ways it comes back: as the return value, or as a command
 * that reaches a window once events are processed. The tracker test queues mouse events first and
 * then calls the blocking Track, which consumes them. Its rectangle carries over from one drag to
 * the next.
 */
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace
{

// Keeps the id of the latest command; 0 means none has arrived, which the waiting loop relies on.
class CommandSink : public CWnd
{
public:
    UINT last = 0;
    BOOL OnCommand(WPARAM w, LPARAM) override
    {
        last = LOWORD(w);
        return TRUE;
    }
};

TEST(Menu, PopupWithSubmenusChoosesThroughTheHook)
{
    // The shape of a copy menu: four submenus of numbered screens.
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    const int divisions[] = {4, 9, 16, 36};
    // Items are looked up by id, so the ranges must not overlap: the nine from 4610 end at 4618,
    // and 4612 is the third of them, labelled "3".
    const UINT bases[] = {4600, 4610, 4620, 4640};
    HMENU subs[4];
    for (int d = 0; d < 4; ++d)
    {
        subs[d] = CreatePopupMenu();
        for (int k = 0; k < divisions[d]; ++k)
        {
            char text[16];
            std::snprintf(text, sizeof text, "%d", k + 1);
            AppendMenu(subs[d], MF_STRING, bases[d] + UINT(k), text);
        }
        char label[16];
        std::snprintf(label, sizeof label, "%d Division", divisions[d]);
        // With MF_POPUP the id argument carries the submenu's handle, and the parent menu then
        // owns it.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(subs[d]), label);
    }
    EXPECT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_EQ(GetMenuItemCount(menu.GetSubMenu(3)->m_hMenu), 36);
    EXPECT_EQ(menu.GetMenuItemID(0), UINT(-1)); // a submenu has no id
    CString text;
    menu.GetMenuString(4612, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "3");
    menu.CheckMenuItem(4612, MF_CHECKED);
    EXPECT_TRUE(menu.GetMenuState(4612, MF_BYCOMMAND) & MF_CHECKED);

    POINT seen{};
    // The lambda refers to locals of this test, so the hook has to be cleared before they go out
    // of scope.
    AfxSetPopupMenuHook(
        [&](HMENU h, POINT p) -> UINT
        {
            seen = p;
            return h == menu.m_hMenu ? 4612 : 0;
        });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 30, 40, nullptr), 4612);
    EXPECT_EQ(seen.x, 30);

    // Without TPM_RETURNCMD the choice arrives as a command.
    CommandSink sink;
    ASSERT_TRUE(sink.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr));
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTBUTTON, 0, 0, &sink));
    // Bounded wait: at most 20 rounds of event processing, ended early by the first nonzero id.
    for (int i = 0; i < 20 && !sink.last; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(sink.last, 4612u);
    AfxSetPopupMenuHook(nullptr);

    menu.DestroyMenu();
    EXPECT_FALSE(IsMenu(subs[0])); // submenus go with their menu
}

// Queues the event instead of delivering it, so that a later Track call finds it; Qt's queue takes
// ownership of the allocation. A move names no causing button, only those held.
void post(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QCoreApplication::postEvent(
        w, new QMouseEvent(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                           type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                           Qt::NoModifier));
}

TEST(RectTracker, HitsDrawsAndTracks)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 200,
                           200, nullptr, nullptr));
    CRect start(20, 20, 100, 80);
    CRectTracker t(&start, CRectTracker::solidLine | CRectTracker::resizeInside |
                               CRectTracker::hatchInside);
    t.m_sizeMin = CSize(8, 8);
    EXPECT_EQ(t.HitTest(CPoint(22, 22)), CRectTracker::hitTopLeft);
    EXPECT_EQ(t.HitTest(CPoint(98, 78)), CRectTracker::hitBottomRight);
    EXPECT_EQ(t.HitTest(CPoint(60, 22)), CRectTracker::hitTop);
    EXPECT_EQ(t.HitTest(CPoint(60, 50)), CRectTracker::hitMiddle);
    EXPECT_EQ(t.HitTest(CPoint(150, 150)), CRectTracker::hitNothing);

    // Drawn: black border and handles.
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&mem, 200, 200);
    CBitmap* old = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, 200, 200, RGB(255, 255, 255));
    t.Draw(&mem);
    EXPECT_EQ(mem.GetPixel(60, 20), RGB(0, 0, 0));
    EXPECT_EQ(mem.GetPixel(23, 23), RGB(0, 0, 0)); // top-left handle
    EXPECT_EQ(mem.GetPixel(150, 150), RGB(255, 255, 255));
    // The bitmap is destroyed before the device context, so it must be deselected first.
    mem.SelectObject(old);

    // Dragging the bottom-right handle by (30, 10) and releasing resizes.
    QWidget* q = AfxWidgetOf(w.m_hWnd);
    ASSERT_NE(q, nullptr);
    post(q, QEvent::MouseMove, QPoint(110, 85), Qt::LeftButton);
    post(q, QEvent::MouseMove, QPoint(128, 88), Qt::LeftButton);
    post(q, QEvent::MouseButtonRelease, QPoint(128, 88), Qt::NoButton);
    EXPECT_TRUE(t.Track(&w, CPoint(98, 78)));
    // Grabbed at (98, 78), released at (128, 88): right becomes 100 + 30 = 130 and bottom 80 + 10
    // = 90; left and top stay.
    EXPECT_EQ(t.m_rect, CRect(20, 20, 130, 90));
    EXPECT_EQ(::GetCapture(), nullptr);

    // Moving by the middle; a release where it started changes nothing.
    post(q, QEvent::MouseMove, QPoint(70, 60), Qt::LeftButton);
    post(q, QEvent::MouseButtonRelease, QPoint(60, 50), Qt::NoButton);
    EXPECT_FALSE(t.Track(&w, CPoint(60, 50)));
    EXPECT_EQ(t.m_rect, CRect(20, 20, 130, 90));

    // Without inversion the rectangle keeps its minimum size.
    post(q, QEvent::MouseMove, QPoint(0, 0), Qt::LeftButton);
    post(q, QEvent::MouseButtonRelease, QPoint(0, 0), Qt::NoButton);
    EXPECT_TRUE(t.Track(&w, CPoint(128, 88)));
    // A drag by (-128, -88) would put right and bottom at 2, past the fixed corner at 20, so both
    // stop at 20 + 8 = 28.
    EXPECT_EQ(t.m_rect, CRect(20, 20, 28, 28));

    // A rubber band from a point follows the mouse to its release.
    CRectTracker band;
    post(q, QEvent::MouseMove, QPoint(150, 170), Qt::LeftButton);
    post(q, QEvent::MouseButtonRelease, QPoint(150, 170), Qt::NoButton);
    EXPECT_TRUE(band.TrackRubberBand(&w, CPoint(100, 120)));
    EXPECT_EQ(band.m_rect, CRect(100, 120, 150, 170));
}

} // namespace
