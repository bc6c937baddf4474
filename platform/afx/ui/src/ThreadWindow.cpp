// Windows of user-interface threads other than the UI thread: the owner thread paints, the UI
// thread shows (see ThreadWindow in WindowInternal.h).
#include "WindowInternal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include <unordered_map>

namespace afxwin
{

namespace
{

// Guards the table only. The state of a single window has its own lock, and the two are not held
// together here.
std::mutex g_tableLock;
std::unordered_map<HWND, std::shared_ptr<ThreadWindow>>& Table()
{
    static auto* t = new std::unordered_map<HWND, std::shared_ptr<ThreadWindow>>;
    return *t;
}

// The view on the UI thread: it only copies the last published picture to the screen.
class ThreadWindowView : public QWidget
{
public:
    explicit ThreadWindowView(std::shared_ptr<ThreadWindow> tw) : m_tw(std::move(tw))
    {
        // The view paints its whole area itself, so Qt need not clear it before each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        // Held while drawing, so publish() on the owner thread cannot replace the picture halfway
        // through.
        std::lock_guard<std::mutex> guard(m_tw->lock);
        p.drawImage(e->rect(), m_tw->shown, e->rect());
    }
    void closeEvent(QCloseEvent* e) override
    {
        // The window decides, on its own thread.
        e->ignore();
        ::PostMessage(m_tw->hwnd, WM_CLOSE, 0, 0);
    }

private:
    // Keeps the window's state alive for as long as the view exists, even after the table has
    // dropped it.
    std::shared_ptr<ThreadWindow> m_tw;
};

// UI thread.
void SyncView(const std::shared_ptr<ThreadWindow>& tw)
{
    // Cleared before the state is read. A change made after this point posts a new sync; clearing
    // it at the end could lose a change made in between.
    tw->syncPosted = false;
    QRect geometry;
    QString title;
    bool visible, topmost, gone;
    {
        std::lock_guard<std::mutex> guard(tw->lock);
        // Copied under the lock and applied after it is released, because the widget calls below
        // can run event handlers such as paintEvent, which takes the same lock.
        geometry = tw->geometry;
        title = QString::fromUtf8(tw->text.c_str());
        visible = tw->visible;
        topmost = tw->topmost;
        gone = tw->gone;
    }
    // Checked before a view is made, so a sync that arrives after the last one finds no view,
    // deletes nothing and does not bring the window back.
    if (gone)
    {
        delete tw->view;
        tw->view = nullptr;
        return;
    }
    QWidget* v = tw->view;
    if (!v)
    {
        v = tw->view = new ThreadWindowView(tw);
        v->setWindowFlags(tw->flags);
    }
    if (v->windowTitle() != title)
        v->setWindowTitle(title);
    // Changing a window flag hides a Qt widget. The visibility check therefore has to come later,
    // where it shows the widget again.
    if (bool(v->windowFlags() & Qt::WindowStaysOnTopHint) != topmost)
        v->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (v->geometry() != geometry)
        v->setGeometry(geometry);
    if (v->isVisible() != visible)
        v->setVisible(visible);
    v->update();
}

} // namespace

QRect ThreadWindow::clientRect()
{
    std::lock_guard<std::mutex> guard(lock);
    return QRect(QPoint(0, 0), geometry.size());
}

// Brings the back picture to the client size, keeping what was painted and invalidating only the
// area that is new. Growing from 640x480 to 800x480 invalidates x 640 to 799; shrinking
// invalidates nothing. The picture is at least 1x1, since a QImage with a zero side is null and
// cannot be painted on.
void ThreadWindow::ensureBack()
{
    const QSize size = clientRect().size();
    if (back.size() == size.expandedTo(QSize(1, 1)))
        return;
    QImage next(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
    next.fill(Qt::white);
    QRegion fresh(QRect(QPoint(0, 0), size));
    if (!back.isNull())
    {
        QPainter p(&next);
        p.drawImage(0, 0, back);
        fresh -= QRect(QPoint(0, 0), back.size());
    }
    // Assigned before invalidate(), which clips the region to the size of back.
    back = next;
    if (!fresh.isEmpty())
        invalidate(fresh, true);
}

void ThreadWindow::invalidate(const QRegion& region, bool eraseIt)
{
    update |= region & QRect(QPoint(0, 0), back.size());
    if (eraseIt)
        erase = true;
    // Win32 makes WM_PAINT when the queue is read; here one is posted per paint due.
    if (!update.isEmpty() && !paintPosted)
    {
        paintPosted = true;
        ::PostMessage(hwnd, WM_PAINT, 0, 0);
    }
}

void ThreadWindow::publish()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // A deep copy, so that painting which goes on in back does not touch the picture the view
        // draws.
        shown = back.copy();
    }
    postSync();
}

// Asks the UI thread for a SyncView and may be called from the owner thread. Calls made while one
// is waiting fold into it, as SyncView reads the newest state when it runs. Without an application
// object the flag is not set, so a later call can still post.
void ThreadWindow::postSync()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || syncPosted.exchange(true))
        return;
    std::shared_ptr<ThreadWindow> self = ThreadWindowOf(hwnd);
    if (!self)
    {
        // Detached already: its last sync is on its way.
        syncPosted = false;
        return;
    }
    // The queued call holds a shared pointer, so the state outlives the window until the sync has
    // run.
    QMetaObject::invokeMethod(
        app, [self] { SyncView(self); }, Qt::QueuedConnection);
}

std::shared_ptr<ThreadWindow> ThreadWindowOf(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_tableLock);
    auto it = Table().find(hwnd);
    return it == Table().end() ? nullptr : it->second;
}

void AttachThreadWindow(HWND hwnd, const CREATESTRUCT* cs)
{
    auto tw = std::make_shared<ThreadWindow>();
    tw->hwnd = hwnd;
    tw->cls = ClassOf(cs->lpszClass);
    tw->text = cs->lpszName ? cs->lpszName : "";
    tw->topmost = (cs->dwExStyle & WS_EX_TOPMOST) != 0;
    tw->flags = Qt::Window;
    // WS_CAPTION is made of two bits, so the whole mask is compared: a popup with only the border
    // bit still counts as having no caption.
    if ((cs->style & WS_POPUP) && (cs->style & WS_CAPTION) != WS_CAPTION)
        tw->flags |= Qt::FramelessWindowHint;
    if (cs->dwExStyle & WS_EX_TOOLWINDOW)
        tw->flags |= Qt::Tool;
    const int x = cs->x == CW_USEDEFAULT ? 0 : cs->x;
    const int y = cs->y == CW_USEDEFAULT ? 0 : cs->y;
    const int cx = cs->cx == CW_USEDEFAULT ? 640 : std::max(cs->cx, 0);
    const int cy = cs->cy == CW_USEDEFAULT ? 480 : std::max(cs->cy, 0);
    tw->geometry = QRect(x, y, cx, cy);
    {
        std::lock_guard<std::mutex> guard(g_tableLock);
        Table()[hwnd] = tw;
    }
    // The back picture is still null here, so the whole client area becomes invalid and the first
    // WM_PAINT is posted.
    tw->ensureBack();
}

void DetachThreadWindow(HWND hwnd)
{
    std::shared_ptr<ThreadWindow> tw;
    {
        std::lock_guard<std::mutex> guard(g_tableLock);
        auto it = Table().find(hwnd);
        if (it == Table().end())
            return;
        tw = it->second;
        // Taken out of the table first, so from here on ThreadWindowOf finds nothing. The last
        // sync is therefore posted directly below and not through postSync(), which would give up.
        Table().erase(it);
    }
    {
        std::lock_guard<std::mutex> guard(tw->lock);
        tw->gone = true;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [tw] { SyncView(tw); }, Qt::QueuedConnection);
}

void SetThreadWindowPos(ThreadWindow& tw, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    bool resized = false;
    {
        // The lock ends with this block: ensureBack() and clientRect() take it again, and the
        // messages sent below run the window procedure, which may come back here.
        std::lock_guard<std::mutex> guard(tw.lock);
        QRect g = tw.geometry;
        if (!(flags & SWP_NOMOVE))
            g.moveTopLeft(QPoint(x, y));
        if (!(flags & SWP_NOSIZE))
            g.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
        resized = g.size() != tw.geometry.size();
        tw.geometry = g;
        // Of the possible places in the z-order only these two have an effect, switching the
        // topmost state on or off; any other `after` leaves it alone.
        if (!(flags & SWP_NOZORDER) && (after == HWND_TOPMOST || after == HWND_NOTOPMOST))
            tw.topmost = after == HWND_TOPMOST;
    }
    if (resized)
    {
        tw.ensureBack();
        // Either style invalidates the whole client area, whichever side changed. Without them
        // only the newly uncovered part from ensureBack() is repainted.
        if (tw.cls && (tw.cls->wc.style & (CS_HREDRAW | CS_VREDRAW)))
            tw.invalidate(QRegion(tw.clientRect()), true);
        const QRect c = tw.clientRect();
        ::SendMessage(tw.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width(), c.height()));
    }
    if (flags & SWP_SHOWWINDOW)
        ShowThreadWindow(tw, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowThreadWindow(tw, SW_HIDE);
    tw.postSync();
}

// Returns whether the window was visible before. WM_SHOWWINDOW is sent only when the style bit
// differs from the request, and without the lock, since the handler may call back into these
// functions.
BOOL ShowThreadWindow(ThreadWindow& tw, int cmd)
{
    const bool show = cmd != SW_HIDE;
    bool was;
    {
        std::lock_guard<std::mutex> guard(tw.lock);
        was = tw.visible;
    }
    const LONG style = GetWindowLong(tw.hwnd, GWL_STYLE);
    if (show != bool(style & WS_VISIBLE))
        ::SendMessage(tw.hwnd, WM_SHOWWINDOW, show, 0);
    SetWindowLong(tw.hwnd, GWL_STYLE, show ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE));
    {
        std::lock_guard<std::mutex> guard(tw.lock);
        tw.visible = show;
    }
    tw.postSync();
    return was;
}

} // namespace afxwin
