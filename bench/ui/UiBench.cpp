// Prints `name: value` lines; asserts nothing.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace
{

constexpr UINT WM_BENCH_PING = WM_USER + 1;

// A 1024 x 768 window painting 300 bitmap blits and 200 texts.
class BusyWindow : public CWnd
{
public:
    CBitmap m_tile;
    CFont m_font;
    int m_paints = 0;
    long m_pings = 0;

    // Needs the created window for its DC, and must run before the first paint, which selects the
    // tile and the font.
    void Prepare()
    {
        CClientDC screen(this);
        // Made from the window's DC: a new memory DC holds a monochrome bitmap, and a tile
        // compatible with that would lose its colours.
        m_tile.CreateCompatibleBitmap(&screen, 32, 32);
        CDC mem;
        mem.CreateCompatibleDC(&screen);
        CBitmap* old = mem.SelectObject(&m_tile);
        mem.FillSolidRect(0, 0, 32, 32, RGB(30, 90, 160));
        mem.FillSolidRect(8, 8, 16, 16, RGB(240, 200, 40));
        // Releases the tile, since a bitmap can be selected into only one DC at a time and OnPaint
        // selects it again.
        mem.SelectObject(old);
        m_font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS,
                          "Arial");
    }

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* old = mem.SelectObject(&m_tile);
        // Ten rows of 30 tiles, 34 pixels apart. The last starts at 986, 306 and ends above the
        // texts, which begin at 400. Every fifth blit is an inverting one, which also has to read
        // the destination.
        for (int i = 0; i < 300; ++i)
            dc.BitBlt((i % 30) * 34, (i / 30) * 34, 32, 32, &mem, 0, 0,
                      i % 5 == 0 ? SRCINVERT : SRCCOPY);
        mem.SelectObject(old);
        CFont* oldFont = dc.SelectObject(&m_font);
        dc.SetBkMode(TRANSPARENT);
        char text[32];
        // Twenty rows of ten: the last text has its box at 900, 742 and still fits the window.
        for (int i = 0; i < 200; ++i)
        {
            std::snprintf(text, sizeof text, "Camera %d", i + 1);
            CRect rc((i % 10) * 100, 400 + (i / 10) * 18, (i % 10) * 100 + 98,
                     400 + (i / 10) * 18 + 16);
            dc.DrawText(text, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
        dc.SelectObject(oldFont);
        ++m_paints;
    }
    LRESULT OnPing(WPARAM, LPARAM)
    {
        ++m_pings;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BusyWindow, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_BENCH_PING, OnPing)
END_MESSAGE_MAP()

} // namespace

int main()
{
    AfxEnsureApplication();
    BusyWindow w;
    w.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, nullptr, GetSysColorBrush(COLOR_WINDOW)), "bench",
               WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr);
    w.Prepare();
    w.UpdateWindow(); // first paint

    const int repaints = 50;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < repaints; ++i)
    {
        w.Invalidate();
        w.UpdateWindow();
    }
    const double ms = double(t.nsecsElapsed()) / 1e6 / repaints;
    std::printf("ui_repaint_1024x768_300_blits_200_texts_ms: %.3f\n", ms);

    // Posted messages in batches the queue holds, dispatched by Qt's loop.
    const long total = 200000;
    // Total must stay a multiple of this, as the rate divides by total. A batch must also fit the
    // queue whole, because the wait below ends only when every ping has arrived.
    const long batch = 5000;
    t.restart();
    for (long sent = 0; sent < total; sent += batch)
    {
        for (long i = 0; i < batch; ++i)
            w.PostMessage(WM_BENCH_PING);
        // The count runs on across batches, so the second waits for 10000. One call may return
        // before the whole batch is handled, hence the loop.
        while (w.m_pings < sent + batch)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    const double secs = double(t.nsecsElapsed()) / 1e9;
    std::printf("ui_posted_messages_per_second: %.0f\n", double(total) / secs);
    // Shows whether the repaints took place: 51 when each UpdateWindow painted once, the first
    // paint included.
    std::printf("ui_repaints_done: %d\n", w.m_paints);
    w.DestroyWindow();
    return 0;
}
