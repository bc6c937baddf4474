// Windows as Qt widgets: geometry, visibility, focus, capture, cursors, painting through a back
// buffer, and Qt input turned into window messages.
#include "GdiInternal.h"
#include "WindowInternal.h"
#include "win/SharedWindows.h"

#include "afx/AfxQt.h"
#include "win/Thread.h"
#include "win/TextCase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

namespace afxwin
{

namespace
{

// Guards the class table and the widget table. It is not recursive, so code that holds it must not
// call WidgetOf, ClassOf or SetBuiltin, which take it themselves.
std::mutex g_lock;
// Keyed by the class name put through win::Lower, so lookups must convert the name the same way. A
// std::map keeps its nodes in place, so the pointers that ClassOf hands out, and that widgets keep
// in m_class, stay valid when more classes are registered.
std::map<std::string, ClassInfo>& ClassTable()
{
    static auto* table = new std::map<std::string, ClassInfo>; // lives as long as the process
    return *table;
}
// The QPointer turns null by itself when Qt deletes a widget, for instance along with its parent.
// WidgetOf then answers null for the handle instead of a dangling pointer.
std::unordered_map<HWND, QPointer<AfxWidget>>& WidgetTable()
{
    static auto* table = new std::unordered_map<HWND, QPointer<AfxWidget>>;
    return *table;
}

// The window in whose client coordinates the filter receives mouse positions. It is set together
// with g_filter by SetMouseFilter and read in TrackingTakes.
HWND g_filterWnd = nullptr;
std::function<void(UINT, POINT, WPARAM)> g_filter;

// Focus and capture are kept as handles, separate from Qt's own focus and mouse grab. A handle can
// outlive its window, so GetFocus and GetCapture check it with IsWindow, and DetachWidget clears
// both.
HWND g_focus = nullptr;
HWND g_capture = nullptr;
HCURSOR g_cursor = nullptr;

// Answers false as long as no application object exists, so AttachWidget creates the application
// before it asks.
bool OnUiThread()
{
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// Puts x in the low word and y in the high word. Going through SHORT keeps the sign of positions
// left of or above the origin: x = -5 is stored as 0xFFFB and reads back as -5 when the word is
// taken as signed.
static LPARAM PackPoint(QPoint p)
{
    return MAKELPARAM(WORD(SHORT(p.x())), WORD(SHORT(p.y())));
}

// Builds the key state word of mouse messages from Qt's two flag sets. The flags combine: the left
// button held with Shift gives MK_LBUTTON | MK_SHIFT.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

// Translates a Qt key into a virtual key code, or 0 when there is no counterpart in the tables
// below. Letters, digits and F1 to F12 are consecutive on both sides, so an offset is enough:
// Key_C is two after Key_A and gives 'A' + 2 = 'C'.
UINT VirtualKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return UINT(VK_F1 + (key - Qt::Key_F1));
    switch (key)
    {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
            return VK_TAB;
        case Qt::Key_Return:
        // The main Return key and the keypad's Enter are two keys in Qt but one virtual key here.
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        default:
            return 0;
    }
}

// A cursor with its own picture wins. Otherwise the value of the handle itself is matched as a
// number, so 32513 gives the I-beam, and a value not listed gives the arrow.
QCursor CursorShape(HCURSOR c)
{
    if (const QCursor* own = OwnCursorPicture(c))
        return *own;
    switch (reinterpret_cast<uintptr_t>(c))
    {
        case 32513:
            return Qt::IBeamCursor;
        case 32514:
            return Qt::WaitCursor;
        case 32515:
            return Qt::CrossCursor;
        case 32516:
            return Qt::UpArrowCursor;
        case 32642:
            return Qt::SizeFDiagCursor;
        case 32643:
            return Qt::SizeBDiagCursor;
        case 32644:
            return Qt::SizeHorCursor;
        case 32645:
            return Qt::SizeVerCursor;
        case 32646:
            return Qt::SizeAllCursor;
        case 32648:
            return Qt::ForbiddenCursor;
        case 32649:
            return Qt::PointingHandCursor;
        case 32650:
            return Qt::BusyCursor;
        case 32651:
            return Qt::WhatsThisCursor;
        default:
            return Qt::ArrowCursor;
    }
}

// Offers an event to the filter of SetMouseFilter before the window's own messages are made. True
// means the event is used up and ownInput must not pass it on; false lets it continue to the
// window.
bool TrackingTakes(QWidget* w, QEvent* e)
{
    if (!g_filter)
        return false;
    auto fn = g_filter; // the filter may clear itself
    if (e->type() == QEvent::KeyPress)
    {
        // Keys carry no position, so the point is zero. The last argument is the virtual key,
        // which is 0 for a key that VirtualKey does not know.
        fn(WM_KEYDOWN, POINT{0, 0}, VirtualKey(static_cast<QKeyEvent*>(e)->key()));
        return true;
    }
    // Releases are swallowed without telling the filter; otherwise the window would see a key come
    // up whose press it never got.
    if (e->type() == QEvent::KeyRelease)
        return true;
    auto* m = dynamic_cast<QMouseEvent*>(e);
    // Keys are taken even when the filter's window is gone, but a mouse event needs that window
    // for its coordinates. A wheel event is no QMouseEvent, so it also passes through to the
    // window.
    AfxWidget* target = WidgetOf(g_filterWnd);
    if (!m || !target)
        return false;
    UINT msg = WM_MOUSEMOVE;
    // A double click reaches the filter as a plain button press, and a button that is neither left
    // nor right counts as the middle one. What is no press or release stays WM_MOUSEMOVE.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
        msg = m->button() == Qt::LeftButton    ? WM_LBUTTONDOWN
              : m->button() == Qt::RightButton ? WM_RBUTTONDOWN
                                               : WM_MBUTTONDOWN;
    else if (e->type() == QEvent::MouseButtonRelease)
        msg = m->button() == Qt::LeftButton    ? WM_LBUTTONUP
              : m->button() == Qt::RightButton ? WM_RBUTTONUP
                                               : WM_MBUTTONUP;
    QPoint g = w->mapToGlobal(m->position().toPoint());
    // The event may have arrived at another widget, so the point goes through screen coordinates
    // to the filter's window and then loses its edges. With edges of 2, widget position (12, 7)
    // becomes client position (10, 5).
    QPoint local = target->mapFromGlobal(g) - QPoint(target->m_edges.left(), target->m_edges.top());
    fn(msg, POINT{local.x(), local.y()}, 0);
    return true;
}

// ---- widget ----

AfxWidget::AfxWidget(HWND hwnd, QWidget* parent, const ClassInfo* cls)
    : QWidget(parent), m_hwnd(hwnd), m_class(cls)
{
    // Qt need not clear the widget before a paint event, because paintEvent covers the exposed
    // region itself, from the back buffer or through the direct painter. Clearing first would show
    // as flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt reports moves only while a button is held, and the window would get no
    // WM_MOUSEMOVE for a pointer that just hovers.
    setMouseTracking(true);
    // Clicking can give the focus, but Qt's own Tab chain does not stop here.
    setFocusPolicy(Qt::ClickFocus);
    m_cursor = cls ? cls->wc.hCursor : nullptr;
}

AfxWidget::~AfxWidget() = default;

// What the window has not drawn yet is due for painting, background first. The pixels are made
// when something first draws or shows the picture: a window never shown, or sized again before
// it is, never fills one.
void AfxWidget::ensureBack(bool pixels)
{
    // Compares sizes, not pictures, because the pixels may not have been made yet. A widget of
    // zero size gets a recorded size of 1 by 1, so a later QImage is never empty.
    if (m_backSize != size())
    {
        const QSize next(std::max(width(), 1), std::max(height(), 1));
        // Works out the client area that was not there before. With edges of 2, growing from
        // 100x80 to 120x80 takes the old client 96x76 from the new 116x76 and leaves columns 96 to
        // 115 to be painted; shrinking leaves nothing.
        QRegion fresh(QRect(QPoint(0, 0), clientRect().size()));
        if (!m_backSize.isEmpty())
            fresh -= QRect(QPoint(0, 0), m_backSize - QSize(m_edges.left() + m_edges.right(),
                                                            m_edges.top() + m_edges.bottom()));
        // A picture that exists is carried over at its top-left corner, so the part already drawn
        // need not be painted again. Without one there is nothing to keep, and allocation is left
        // to the step below.
        if (!m_back.isNull())
        {
            QImage image(next, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.drawImage(0, 0, m_back);
            m_back = image;
        }
        m_backSize = next;
        if (!fresh.isEmpty())
        {
            m_update |= fresh;
            m_erase = true;
        }
    }
    // Callers that only need the update region brought up to date pass false and spend no memory.
    // Those about to draw into or show m_back must pass true.
    if (pixels && m_back.isNull() && !m_backSize.isEmpty())
    {
        m_back = QImage(m_backSize, QImage::Format_RGB32);
        m_back.fill(Qt::white);
    }
}

// Computes the width of the border between the widget's outline and its client area, the same on
// each side. A child with WS_BORDER and WS_EX_CLIENTEDGE gets 1 + 2 = 3 pixels. The client
// rectangle follows from the result, so hosted content is placed again at the end.
void AfxWidget::setEdges(DWORD style, DWORD exStyle)
{
    int e = 0;
    // Each pixel of width here stands for a ring that drawEdges paints: two for a client edge, one
    // for a static edge. Change both functions together, or the border and the client area drift
    // apart.
    if (exStyle & WS_EX_CLIENTEDGE)
        e += 2;
    if (exStyle & (WS_EX_STATICEDGE))
        e += 1;
    // WS_CAPTION includes the WS_BORDER bit along with WS_DLGFRAME, so the plain border counts
    // only when the dialog frame bit is absent. Top-level windows get no edge from these styles,
    // as the window manager draws their frame.
    if (parentWidget() && (style & WS_BORDER) && !(style & WS_DLGFRAME))
        e += 1;
    if (parentWidget() && ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)))
        e += 3;
    m_edges = QMargins(e, e, e, e);
    placeContent();
}

void AfxWidget::placeContent()
{
    if (m_content)
        m_content->setGeometry(clientRect());
}

// Fills a window with a Qt control that does the drawing and takes the input, while the window
// keeps its handle and messages. The control becomes a Qt child of the widget and is deleted with
// it. A handle without a widget is ignored, and the control is then left untouched.
void HostContent(HWND hwnd, QWidget* content, bool standardFont)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!w)
        return;
    content->setParent(w);
    w->m_content = content;
    if (standardFont)
    {
        HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        LOGFONTA lf{};
        ::GetObjectA(font, sizeof lf, &lf);
        content->setFont(AfxQFontFromLog(lf));
        // Recorded for the window as well, so WM_GETFONT and contexts made for its client area use
        // the font that the control shows.
        w->m_font = font;
    }
    // Focus given to the outer widget lands on the control, which is the one that handles keys.
    w->setFocusProxy(content);
    w->placeContent();
    WatchInput(hwnd, content);
    // Setting a parent hides a widget in Qt, so the control has to be shown explicitly.
    content->show();
}

// Paints the border straight into the back buffer, outside the area that client contexts are
// clipped to. The buffer must already have its pixels, so paintEvent calls ensureBack first.
void AfxWidget::drawEdges()
{
    if (m_edges.isNull())
        return;
    // The styles are read from the window each time, so a changed style shows at the next paint
    // event. The widths in m_edges change only through setEdges.
    const DWORD exStyle = DWORD(GetWindowLong(m_hwnd, GWL_EXSTYLE));
    const DWORD style = DWORD(GetWindowLong(m_hwnd, GWL_STYLE));
    QPainter p(&m_back);
    QRect r = rect();
    // Draws one pixel of border, with tl on the top and left and br on the bottom and right, then
    // shrinks r by one so that the next call nests inside. The calls below therefore run from the
    // outermost ring inwards.
    auto ring = [&](COLORREF tl, COLORREF br)
    {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), AfxQColor(tl));
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), AfxQColor(tl));
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), AfxQColor(br));
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), AfxQColor(br));
        r.adjust(1, 1, -1, -1);
    };
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    {
        ring(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        ring(GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DSHADOW));
        ring(GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_3DFACE));
    }
    else if ((style & WS_BORDER) && parentWidget())
        ring(RGB(0, 0, 0), RGB(0, 0, 0));
    if (exStyle & WS_EX_STATICEDGE)
        ring(GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
    if (exStyle & WS_EX_CLIENTEDGE)
    {
        ring(GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
        ring(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
}

// Brings the back buffer up to date by having the window paint what is still due. Both a Qt paint
// event and UpdateWindow come through here, so drawing works the same whether or not the window is
// on a screen.
void AfxWidget::paintPending()
{
    // Must come before the test: a size change not yet recorded adds its new area to m_update
    // here.
    ensureBack(false);
    if (m_update.isEmpty() || !IsWindow(m_hwnd))
        return;
    // The window's own WM_PAINT calls BeginPaint, which takes the update region.
    ::SendMessage(m_hwnd, WM_PAINT, 0, 0);
    // The WM_PAINT handler may have destroyed the window, so it is checked again before anything
    // else is done with the handle.
    if (!m_update.isEmpty() && IsWindow(m_hwnd))
    {
        // Nobody painted: validate as DefWindowProc's BeginPaint/EndPaint would.
        PAINTSTRUCT ps;
        // The comma expression runs BeginPaint first, so ps is filled in by the time EndPaint
        // receives it.
        EndPaint(m_hwnd, (BeginPaint(m_hwnd, &ps), &ps));
    }
}

void AfxWidget::paintEvent(QPaintEvent* e)
{
    if (!m_hwnd)
        return;
    // The back buffer keeps what was drawn: only invalidated parts are painted again.
    paintPending();
    // The window may have painted nothing, leaving no picture at all, and drawEdges and the copy
    // below need one.
    ensureBack();
    drawEdges();
    QPainter p(this);
    QRegion rest = e->region();
    if (m_direct)
    {
        // Straight onto the window: the window's own picture would be one more whole copy.
        const QPoint client = clientRect().topLeft();
        p.translate(client);
        // The direct painter works in client coordinates and returns the part it has covered. That
        // part is moved back to widget coordinates and left out of the copy from the buffer, which
        // would otherwise paint over it.
        const QRegion drawn =
            m_direct(p, e->region().intersected(clientRect()).translated(-client));
        p.resetTransform();
        rest -= drawn.translated(client);
    }
    for (const QRect& r : rest)
        p.drawImage(r, m_back, r);
}

void AfxWidget::resizeEvent(QResizeEvent*)
{
    // The recorded size, the update region and the hosted control are settled before WM_SIZE goes
    // out, because its handler may measure or draw at once.
    ensureBack(false);
    placeContent();
    if (!m_hwnd)
        return;
    // Either redraw style invalidates the whole client area on any size change. Without them, only
    // the newly gained area that ensureBack found is due.
    const DWORD classStyle = m_class ? m_class->wc.style : 0;
    if (classStyle & (CS_HREDRAW | CS_VREDRAW))
        InvalidateRect(m_hwnd, nullptr, TRUE);
    // WM_SIZE carries the client size, not the widget's: 100x80 with edges of 2 is reported as
    // 96x76.
    const QRect c = clientRect();
    ::SendMessage(m_hwnd, WM_SIZE, isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                  MAKELPARAM(c.width(), c.height()));
}

void AfxWidget::moveEvent(QMoveEvent*)
{
    if (m_hwnd)
        ::SendMessage(m_hwnd, WM_MOVE, 0, PackPoint(pos()));
}

// A window's own mouse and keys go through its messages (Input.cpp). A window filled by a Qt
// control hears of its input from the control; what reaches it here is the control's event
// handed on to its parent, or a click on its border, which no Windows window would see. Keys sent
// to it directly are the control's.
bool AfxWidget::ownInput(QEvent* e)
{
    // Works out who the event belongs to. Without a window, or when hosted content has already
    // dealt with it, the event ends here. A key is let through to the messages unless
    // HandingOnInput says the control's input is being handed on.
    const bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    if (!m_hwnd || (m_content && (!key || HandingOnInput(m_hwnd))))
    {
        // An event that is not accepted travels on to the parent widget in Qt, and the parent
        // window would then handle input that is not its own.
        e->accept();
        return true;
    }
    // The filter comes before the messages, so during tracking the window sees none of the input
    // that the filter takes.
    if (TrackingTakes(this, e))
        return true;
    RunInputMessages(m_hwnd, this, e, m_content);
    return true;
}

void AfxWidget::mousePressEvent(QMouseEvent* e)
{
    ownInput(e);
}

void AfxWidget::mouseReleaseEvent(QMouseEvent* e)
{
    ownInput(e);
}

void AfxWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    ownInput(e);
}

void AfxWidget::mouseMoveEvent(QMouseEvent* e)
{
    ownInput(e);
}

void AfxWidget::wheelEvent(QWheelEvent* e)
{
    ownInput(e);
}

void AfxWidget::keyPressEvent(QKeyEvent* e)
{
    ownInput(e);
}

void AfxWidget::keyReleaseEvent(QKeyEvent* e)
{
    ownInput(e);
}

void AfxWidget::focusInEvent(QFocusEvent*)
{
    // Handles focus that Qt moved by itself, such as by a click. SetFocus records g_focus before
    // it calls Qt's setFocus, so the event caused by that call finds the two equal and does not
    // start a second round.
    if (m_hwnd && g_focus != m_hwnd)
        SetFocus(m_hwnd);
}

void AfxWidget::closeEvent(QCloseEvent* e)
{
    // The window decides: WM_CLOSE destroys it by default.
    e->ignore();
    // Posted rather than sent, so the window is not destroyed while Qt is still inside this
    // widget's close event.
    if (m_hwnd)
        ::PostMessage(m_hwnd, WM_CLOSE, 0, 0);
}

void AfxWidget::leaveEvent(QEvent*)
{
    if (!m_hwnd)
        return;
    // The pointer left for no window of ours: the capture hears of it as a move outside it.
    if (g_capture == m_hwnd && QWidget::mouseGrabber() != this)
    {
        // Client coordinates of a pointer that is outside, so they may be negative or beyond the
        // client size. A capture holder relies on this to see that the pointer has left.
        const QPoint c = mapFromGlobal(QCursor::pos()) - QPoint(m_edges.left(), m_edges.top());
        ::SendMessage(
            m_hwnd, WM_MOUSEMOVE,
            MouseKeys(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()),
            MAKELPARAM(WORD(SHORT(c.x())), WORD(SHORT(c.y()))));
    }
    // Tested again because the handler of the message above may have destroyed the window, in
    // which case DetachWidget has set m_hwnd to null.
    if (m_hwnd)
        ::PostMessage(m_hwnd, WM_MOUSELEAVE, 0, 0);
}

void AfxWidget::showEvent(QShowEvent*)
{
    // A window that comes into view is painted whole, as Windows sends it WM_PAINT then: what
    // it drew while it or its parent was hidden may have been nothing (windows skip painting
    // while not visible).
    if (m_hwnd)
        m_update |= QRect(QPoint(0, 0), clientRect().size());
}

void AfxWidget::contextMenuEvent(QContextMenuEvent* e)
{
    // The position is in screen coordinates, unlike those of the mouse messages.
    if (m_hwnd)
        ::SendMessage(m_hwnd, WM_CONTEXTMENU, WPARAM(m_hwnd), PackPoint(e->globalPos()));
}

// ---- table ----

AfxWidget* WidgetOf(HWND hwnd)
{
    // Null is an ordinary answer: a window made on another thread has a ThreadWindow instead of a
    // widget, and a widget may be gone already. Callers test for it and often try ThreadWindowOf
    // next.
    if (!hwnd)
        return nullptr;
    // The lock covers the lookup alone. The returned pointer is not protected afterwards, so
    // changes to the widget go through OnOwner to the thread that owns it.
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = WidgetTable().find(hwnd);
    return it == WidgetTable().end() ? nullptr : it->second.data();
}

const ClassInfo* ClassOf(LPCSTR name)
{
    if (!name)
        return nullptr;
    // The address returned stays usable after the lock is released, since map nodes do not move.
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = ClassTable().find(win::Lower(name));
    return it == ClassTable().end() ? nullptr : &it->second;
}

// Gives a registered class the procedure that DefaultProc calls for it. The class must be in the
// table already: for an unknown name nothing is stored.
void SetBuiltin(LPCSTR name, WNDPROC proc)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = ClassTable().find(win::Lower(name));
    if (it != ClassTable().end())
        it->second.builtin = proc;
}

AfxWidget* AttachWidget(HWND hwnd, const CREATESTRUCT* cs)
{
    // A QWidget cannot be made before the application object, and OnUiThread below would answer
    // false without one.
    AfxEnsureApplication();
    // Qt allows widgets on its main thread only. A window of another thread gets a ThreadWindow
    // record, and the null result tells the caller that there is no widget.
    if (!OnUiThread())
    {
        AttachThreadWindow(hwnd, cs);
        return nullptr;
    }
    InstallPump();
    AfxWidget* parentWidget = cs->hwndParent ? WidgetOf(cs->hwndParent) : nullptr;
    // A WS_CHILD window whose parent has no widget is built as a top-level window, since there is
    // nothing to embed it in.
    const bool child = (cs->style & WS_CHILD) && parentWidget;
    auto* w = new AfxWidget(hwnd, child ? parentWidget : nullptr, ClassOf(cs->lpszClass));
    if (!child)
    {
        Qt::WindowFlags flags = Qt::Window;
        // WS_CAPTION is two bits, so it must be compared with the full mask: a pop-up with just
        // WS_BORDER has one of them and still counts as having no caption.
        const bool popup = (cs->style & WS_POPUP) && (cs->style & WS_CAPTION) != WS_CAPTION;
        if (popup)
            flags |= Qt::FramelessWindowHint;
        // An owned pop-up stays above its owner: X11 window managers hear of the owner
        // (WM_TRANSIENT_FOR) only for tool and dialog windows, not for plain ones.
        if (popup && parentWidget)
            flags |= Qt::Tool;
        if (cs->dwExStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
        if (cs->dwExStyle & WS_EX_TOOLWINDOW)
            flags |= Qt::Tool;
        // The flags are set before the parent because setParent is then given them again. The form
        // of setParent without flags would turn the window into an embedded child of its owner.
        w->setWindowFlags(flags);
        if (parentWidget)
            w->setParent(parentWidget->window(), w->windowFlags()); // owned: stays above
    }
    w->m_text = cs->lpszName ? cs->lpszName : "";
    if (!child)
        w->setWindowTitle(QString::fromUtf8(w->m_text.c_str()));
    w->setEdges(DWORD(cs->style), cs->dwExStyle);
    // CW_USEDEFAULT means position 0 and a size of 640x480. Negative sizes are raised to 0, as
    // QSize treats them as invalid.
    int x = cs->x == CW_USEDEFAULT ? 0 : cs->x;
    int y = cs->y == CW_USEDEFAULT ? 0 : cs->y;
    int cx = cs->cx == CW_USEDEFAULT ? 640 : std::max(cs->cx, 0);
    int cy = cs->cy == CW_USEDEFAULT ? 480 : std::max(cs->cy, 0);
    // A child's position counts from the parent's client area, but Qt counts from the parent's
    // outer corner. In a parent with edges of 2, a child asked for at (10, 10) is placed at (12,
    // 12).
    QPoint offset =
        child ? QPoint(parentWidget->m_edges.left(), parentWidget->m_edges.top()) : QPoint();
    w->setGeometry(QRect(QPoint(x, y) + offset, QSize(cx, cy)));
    if (cs->style & WS_DISABLED)
        w->setEnabled(false);
    else if (!child && !w->isEnabled())
        w->setEnabled(true); // an owned window stays usable while its owner is disabled
    {
        std::lock_guard<std::mutex> guard(g_lock);
        WidgetTable()[hwnd] = w;
    }
    // Marks the whole client area as due for painting and erasing, without making any pixels yet.
    w->ensureBack(false);
    return w;
}

void ShowAfterCreate(HWND hwnd)
{
    // The style bit decides, not what Qt thinks: a window created without WS_VISIBLE stays hidden
    // until ShowWindow.
    const bool visible = (GetWindowLong(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (auto tw = ThreadWindowOf(hwnd))
    {
        {
            std::lock_guard<std::mutex> guard(tw->lock);
            // The flag is written under the window's lock, and the lock is released before
            // postSync is called.
            tw->visible = visible;
        }
        tw->postSync();
        return;
    }
    AfxWidget* w = WidgetOf(hwnd);
    if (!w)
        return;
    w->setVisible(visible);
}

// Separates the handle from its widget when the window goes. The table entry is removed first, so
// from then on WidgetOf no longer finds the widget, even though Qt deletes it later.
void DetachWidget(HWND hwnd)
{
    DetachThreadWindow(hwnd);
    // Taken out under the lock and used after it. Hiding the widget or releasing the mouse can run
    // event handlers that call WidgetOf, which would deadlock on a lock still held.
    QPointer<AfxWidget> w;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = WidgetTable().find(hwnd);
        if (it == WidgetTable().end())
            return;
        w = it->second;
        WidgetTable().erase(it);
    }
    if (g_focus == hwnd)
        g_focus = nullptr;
    if (g_capture == hwnd)
    {
        g_capture = nullptr;
        if (w)
            w->releaseMouse();
    }
    if (w)
    {
        // The widget may be inside one of its own event handlers: hide it now, delete later.
        w->m_hwnd = nullptr;
        w->hide();
        w->deleteLater();
    }
}

// Runs fn on the thread that owns the window, directly if that is the current one, otherwise
// through a message. The callers' lambdas capture locals by reference and the message carries only
// the address of fn, so this relies on SendMessage returning after the call is done; posting would
// not do.
void OnOwner(HWND hwnd, const std::function<void()>& fn)
{
    // The UI thread owns every widget; a window of another thread is changed by that thread.
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId() ||
        (OnUiThread() && !ThreadWindowOf(hwnd)))
        fn();
    else
        ::SendMessage(hwnd, WM_AFX_INVOKE, 0, reinterpret_cast<LPARAM>(&fn));
}

// Default handling of the messages that concern the window's own state. True means handled, with
// the answer in *result; false sends BaseProc on to DefWindowProc. At most one of wd and tw is
// set, depending on whether the window has a widget.
bool DefaultUi(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT* result)
{
    AfxWidget* wd = WidgetOf(hwnd);
    std::shared_ptr<ThreadWindow> tw = wd ? nullptr : ThreadWindowOf(hwnd);
    switch (msg)
    {
        // The receiving end of OnOwner. The function belongs to the sender and lives on its stack,
        // so it must be called here and not kept.
        case WM_AFX_INVOKE:
            (*reinterpret_cast<const std::function<void()>*>(l))();
            *result = 0;
            return true;
        case WM_SETTEXT:
            if (wd)
            {
                // The text is stored for any window, but only a top-level one has a title bar to
                // show it. A null pointer counts as empty text.
                wd->m_text = l ? reinterpret_cast<LPCSTR>(l) : "";
                if (wd->isWindow())
                    wd->setWindowTitle(QString::fromUtf8(wd->m_text.c_str()));
            }
            else if (tw)
            {
                {
                    std::lock_guard<std::mutex> guard(tw->lock);
                    tw->text = l ? reinterpret_cast<LPCSTR>(l) : "";
                }
                tw->postSync();
            }
            *result = TRUE;
            return true;
        case WM_GETTEXT:
        {
            *result = 0;
            std::string text;
            if (wd)
                text = wd->m_text;
            else if (tw)
            {
                std::lock_guard<std::mutex> guard(tw->lock);
                text = tw->text;
            }
            // Copies at most w - 1 characters and then the terminator, and returns the count
            // without it. "Monitor" read into a buffer of 5 gives "Moni" and 4. With no room or no
            // buffer the answer is 0 and nothing is written.
            if ((wd || tw) && w > 0 && l)
            {
                size_t n = std::min(text.size(), size_t(w) - 1);
                std::memcpy(reinterpret_cast<char*>(l), text.data(), n);
                reinterpret_cast<char*>(l)[n] = 0;
                *result = LRESULT(n);
            }
            return true;
        }
        case WM_GETTEXTLENGTH:
            // The length of the full text, without a terminator, so a caller needs one byte more
            // than this for WM_GETTEXT.
            if (tw)
            {
                std::lock_guard<std::mutex> guard(tw->lock);
                *result = LRESULT(tw->text.size());
            }
            else
                *result = wd ? LRESULT(wd->m_text.size()) : 0;
            return true;
        case WM_SETFONT:
            if (wd)
            {
                // The handle is kept as given and used by later contexts for the client area.
                // Hosted content does its own drawing, so it gets the font separately.
                wd->m_font = reinterpret_cast<HFONT>(w);
                if (wd->m_content)
                    wd->m_content->setFont(AfxQFont(wd->m_font));
                // The low word of lParam is the redraw flag: without it the new font shows only
                // when something else causes a repaint.
                if (LOWORD(l))
                    InvalidateRect(hwnd, nullptr, TRUE);
            }
            else if (tw)
            {
                tw->font = reinterpret_cast<HFONT>(w);
                if (LOWORD(l))
                    InvalidateRect(hwnd, nullptr, TRUE);
            }
            *result = 0;
            return true;
        case WM_SYSCOMMAND:
            // The window commands of the system menu, also sent by other programs (a launcher
            // raising the console).
            *result = 0;
            // The low four bits of a system command are used by Windows itself, so they are masked
            // off before comparing. Windows that are not top-level take the message and do
            // nothing.
            if (wd && wd->isWindow())
                switch (w & 0xFFF0)
                {
                    case SC_RESTORE:
                        wd->showNormal();
                        wd->raise();
                        wd->activateWindow();
                        return true;
                    case SC_MINIMIZE:
                        wd->showMinimized();
                        return true;
                    case SC_MAXIMIZE:
                        wd->showMaximized();
                        return true;
                    case SC_CLOSE:
                        ::PostMessage(hwnd, WM_CLOSE, 0, 0);
                        return true;
                    default:
                        break;
                }
            return true;
        case WM_SETICON:
            *result = 0;
            if (wd)
            {
                // wParam selects the slot, 1 for the big icon and 0 for the small one. The icon
                // that was in the slot is returned, and setting a null handle empties it.
                const int big = w ? 1 : 0;
                *result = reinterpret_cast<LRESULT>(wd->m_icons[big]);
                wd->m_icons[big] = reinterpret_cast<HICON>(l);
                // The title bar shows the big icon, else the small one.
                const QImage picture =
                    AfxIconImage(wd->m_icons[1] ? wd->m_icons[1] : wd->m_icons[0]);
                if (wd->isWindow())
                    wd->setWindowIcon(picture.isNull() ? QIcon()
                                                       : QIcon(QPixmap::fromImage(picture)));
            }
            return true;
        case WM_GETICON:
            *result = wd ? reinterpret_cast<LRESULT>(wd->m_icons[w ? 1 : 0]) : 0;
            return true;
        case WM_GETFONT:
            *result = wd   ? reinterpret_cast<LRESULT>(wd->m_font)
                      : tw ? reinterpret_cast<LRESULT>(tw->font)
                           : 0;
            return true;
        case WM_ERASEBKGND:
        {
            *result = 0;
            // Uses the background brush of the class and fills just the clip box, which during
            // BeginPaint is the area due for painting. Without a brush the answer stays 0, and
            // BeginPaint reports that as fErase.
            const ClassInfo* cls = wd ? wd->m_class : tw ? tw->cls : nullptr;
            HBRUSH brush = cls ? cls->wc.hbrBackground : nullptr;
            if (brush)
            {
                RECT rc;
                GetClipBox(reinterpret_cast<HDC>(w), &rc);
                FillRect(reinterpret_cast<HDC>(w), &rc, brush);
                *result = 1;
            }
            return true;
        }
        case WM_PAINT:
        {
            // Nothing is drawn, but BeginPaint takes the update region and has the background
            // erased. Without this pair the same area would stay due.
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            *result = 0;
            return true;
        }
        case WM_SETCURSOR:
        {
            // The cursor of the class, unless the parent wants to choose.
            HWND parent = GetParent(hwnd);
            // A child's parent is asked first, and through its own default handling the question
            // climbs as long as the windows are children. The first TRUE on the way ends it.
            if (parent && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) &&
                ::SendMessage(parent, WM_SETCURSOR, w, l))
            {
                *result = TRUE;
                return true;
            }
            *result = FALSE;
            return true;
        }
        default:
            return false;
    }
}

// Installs the function that TrackingTakes offers input to. An empty function turns the filter
// off. There is one filter at a time, so a second call replaces the first.
void SetMouseFilter(HWND hwnd, std::function<void(UINT, POINT, WPARAM)> fn)
{
    g_filterWnd = hwnd;
    g_filter = std::move(fn);
}

// The last stage for a message that nobody handled: first the hosted control's Qt behaviour for
// input, then DefaultUi, then DefWindowProc. The first stage that takes the message ends the
// chain.
LRESULT BaseProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    LRESULT r = 0;
    // Input left to the default processing: the control's own Qt behaviour.
    if (((msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
         (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)) &&
        PassInputToQt(hwnd, msg))
        return 0;
    if (DefaultUi(hwnd, msg, w, l, &r))
        return r;
    return ::DefWindowProc(hwnd, msg, w, l);
}

// Sends a message to the built-in procedure of the window's class if it has one, otherwise to
// BaseProc. A built-in procedure must not pass its unhandled messages back here, or the two would
// call each other without end; BaseProc is the next step for them.
LRESULT DefaultProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    AfxWidget* wd = WidgetOf(hwnd);
    if (wd && wd->m_class && wd->m_class->builtin)
        return wd->m_class->builtin(hwnd, msg, w, l);
    // At this point the window may have no widget to tell its class, so the class is looked up by
    // the name in the creation data that lParam points to.
    if (!wd && msg == WM_NCCREATE)
        if (const ClassInfo* c = ClassOf(reinterpret_cast<LPCREATESTRUCT>(l)->lpszClass);
            c && c->builtin)
            return c->builtin(hwnd, msg, w, l);
    return BaseProc(hwnd, msg, w, l);
}

} // namespace afxwin

using namespace afxwin;

// Sets the painter that paintEvent calls instead of copying the buffer. It must return the region
// it really covered, in client coordinates, because the rest is filled from the buffer. An empty
// function restores the plain copy.
BOOL AfxSetDirectPaint(HWND hwnd, AfxDirectPaint paint)
{
    afxwin::AfxWidget* w = afxwin::WidgetOf(hwnd);
    if (!w)
        return FALSE;
    w->m_direct = std::move(paint);
    return TRUE;
}

QWidget* AfxWidgetOf(HWND hwnd)
{
    return WidgetOf(hwnd);
}

// ======================= classes =======================

ATOM RegisterClassExA(const WNDCLASSEX* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The class is first registered through the older structure, which yields the atom. The table
    // here then keeps the full structure, which GetClassInfoExA returns and widgets read cursor,
    // brush and style from.
    WNDCLASS plain{wc->style,        wc->lpfnWndProc,  wc->cbClsExtra, wc->cbWndExtra,
                   wc->hInstance,    wc->hIcon,        wc->hCursor,    wc->hbrBackground,
                   wc->lpszMenuName, wc->lpszClassName};
    ATOM atom = RegisterClass(&plain);
    if (!atom)
        return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    ClassInfo& info = ClassTable()[win::Lower(wc->lpszClassName)];
    info.name = wc->lpszClassName;
    info.wc = *wc;
    // The caller's string need not outlive this call, so the stored structure points at the
    // table's own copy of the name. The caller's pointer to the menu name is dropped for the same
    // reason.
    info.wc.lpszClassName = info.name.c_str();
    info.wc.lpszMenuName = nullptr;
    return atom;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, LPWNDCLASSEX wc)
{
    const ClassInfo* info = ClassOf(className);
    if (!info)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A null structure is allowed and merely asks whether the class exists.
    if (wc)
        *wc = info->wc;
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc)
{
    WNDCLASSEX ex{};
    if (!GetClassInfoExA(instance, className, &ex))
        return FALSE;
    if (wc)
        *wc = WNDCLASS{ex.style, ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra, ex.hInstance,
                       ex.hIcon, ex.hCursor,     ex.hbrBackground, nullptr,       ex.lpszClassName};
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR name, int max)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!w || !w->m_class || !name || max <= 0)
        return 0;
    const std::string& n = w->m_class->name;
    // Leaves room for the terminator: with max = 5, at most 4 characters are copied and the result
    // is 4. The name is returned as registered, not in the form used as the table key.
    int len = std::min(int(n.size()), max - 1);
    std::memcpy(name, n.data(), size_t(len));
    name[len] = 0;
    return len;
}

// ======================= geometry =======================

static void Fill(LPRECT rc, const QRect& r)
{
    *rc = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Having a Qt parent is not enough, because an owned top-level window has its owner as parent too.
// Only an embedded widget is positioned relative to its parent.
static bool IsChildWidget(AfxWidget* w)
{
    return w->parentWidget() && !w->isWindow();
}

// What must be added to a position in the parent's client area to get the Qt position. It is zero
// for a top-level window, whose position is on the screen.
static QPoint ParentClientOffset(AfxWidget* w)
{
    auto* p = dynamic_cast<AfxWidget*>(w->parentWidget());
    return p && IsChildWidget(w) ? QPoint(p->m_edges.left(), p->m_edges.top()) : QPoint();
}

BOOL GetClientRect(HWND hwnd, LPRECT rc)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!rc)
        return FALSE;
    if (!w)
    {
        if (auto tw = ThreadWindowOf(hwnd))
        {
            Fill(rc, tw->clientRect());
            return TRUE;
        }
        // A known window without a size of its own gives an empty rectangle and success; for an
        // unknown handle the rectangle is cleared too, but the result is FALSE.
        SetRectEmpty(rc);
        return IsWindow(hwnd);
    }
    // Client coordinates start at (0, 0), so only the size is taken from clientRect, whose own
    // origin is shifted by the edges.
    Fill(rc, QRect(QPoint(0, 0), w->clientRect().size()));
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rc)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!rc)
        return FALSE;
    if (!w)
    {
        if (auto tw = ThreadWindowOf(hwnd))
        {
            // The geometry of a window of another thread is read under its lock, because more than
            // one thread uses it.
            std::lock_guard<std::mutex> guard(tw->lock);
            Fill(rc, tw->geometry);
            return TRUE;
        }
        SetRectEmpty(rc);
        return IsWindow(hwnd);
    }
    QPoint g = IsChildWidget(w) ? w->mapToGlobal(QPoint(0, 0)) : w->pos();
    Fill(rc, QRect(g, w->size()));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint)
{
    // SWP_NOZORDER matters here: the null handle passed as second argument equals HWND_TOP and
    // would otherwise raise the window.
    return SetWindowPos(hwnd, nullptr, x, y, w, h,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// A moved child keeps what it drew, but a window may draw only the part of itself its parent
// shows, as on Win32, where the part that comes into view is invalidated (and erased) anew.
static void InvalidateExposed(AfxWidget* w, const QRect& before, const QRect& now)
{
    auto* parent = dynamic_cast<AfxWidget*>(w->parentWidget());
    if (!parent || !w->m_hwnd)
        return;
    // Finds which part of the child its parent shows now but did not before, in the child's own
    // coordinates. In a parent 100 wide without edges, a child 40 wide moving from x = 80 to 50
    // was seen in columns 0 to 19 and is now shown in 0 to 39, so 20 to 39 are due.
    const QRect area = parent->clientRect();
    const QRegion seen = QRegion(before & area).translated(-before.topLeft());
    const QRegion shown = QRegion(now & area).translated(-now.topLeft());
    const QRect client = w->clientRect();
    const QRegion exposed = (shown - seen) & client;
    if (exposed.isEmpty())
        return;
    // m_update counts from the client corner, while Qt's update counts from the widget's outer
    // corner, so only the first is shifted.
    w->m_update |= exposed.translated(-client.topLeft());
    w->m_erase = true;
    w->update(exposed);
}

// Moves, sizes, restacks and shows a window in one step, with each part switched off or on by its
// flag. The work runs on the owning thread, and this call returns after it is done.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!w)
    {
        if (auto tw = ThreadWindowOf(hwnd))
            OnOwner(hwnd, [&] { SetThreadWindowPos(*tw, after, x, y, cx, cy, flags); });
        return IsWindow(hwnd);
    }
    OnOwner(hwnd,
            [&]
            {
                QRect g = w->geometry();
                if (!(flags & SWP_NOMOVE))
                    g.moveTopLeft(QPoint(x, y) + ParentClientOffset(w));
                if (!(flags & SWP_NOSIZE))
                {
                    // A height of 0 or more in m_droppedHeight marks a combo box. With a closed
                    // height of 24, a request for 200 stores 200 for the list and leaves the
                    // widget 24 high.
                    if (w->m_droppedHeight >= 0)
                    {
                        // A combo box keeps its closed height; the rest is for its list.
                        w->m_droppedHeight = std::max(cy, 0);
                        cy = w->m_closedHeight;
                    }
                    g.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
                }
                const QRect before = w->geometry();
                if (g != before)
                {
                    w->setGeometry(g);
                    // Needed for a change of position alone. Area gained by growing is found by
                    // ensureBack when the resize event arrives.
                    if (!(flags & SWP_NOREDRAW) && IsChildWidget(w) &&
                        g.topLeft() != before.topLeft())
                        InvalidateExposed(w, before, g);
                }
                if (!(flags & SWP_NOZORDER))
                {
                    // HWND_TOP is the null handle, so a caller that does not mean to restack must
                    // pass SWP_NOZORDER. Qt's stacking and the shared z-order are changed together
                    // to keep them in agreement.
                    if (after == HWND_TOP || after == HWND_TOPMOST)
                    {
                        w->raise();
                        win::RaiseInZOrder(hwnd);
                    }
                    else if (after == HWND_BOTTOM)
                    {
                        w->lower();
                        win::LowerInZOrder(hwnd);
                    }
                    else if (AfxWidget* a = WidgetOf(after);
                             a && a->parentWidget() == w->parentWidget())
                        w->stackUnder(a);
                    if (w->isWindow() && (after == HWND_TOPMOST || after == HWND_NOTOPMOST))
                    {
                        // Changing a window flag hides the window in Qt, so the visibility is read
                        // before and put back after.
                        const bool visible = w->isVisible();
                        w->setWindowFlag(Qt::WindowStaysOnTopHint, after == HWND_TOPMOST);
                        w->setVisible(visible);
                    }
                }
                // The edges are computed from the styles at this moment, so a caller changes the
                // style first and then passes SWP_FRAMECHANGED.
                if (flags & SWP_FRAMECHANGED)
                    w->setEdges(DWORD(GetWindowLong(hwnd, GWL_STYLE)),
                                DWORD(GetWindowLong(hwnd, GWL_EXSTYLE)));
                if (flags & SWP_SHOWWINDOW)
                    ShowWindow(hwnd, SW_SHOWNA);
                if (flags & SWP_HIDEWINDOW)
                    ShowWindow(hwnd, SW_HIDE);
            });
    return TRUE;
}

// Screen position of a window's client origin.
static QPoint ClientOrigin(AfxWidget* w)
{
    // A child's pos() counts from its parent, so it is mapped to the screen, while a top-level
    // window's pos() is already a screen position. The edges then lead from the outer corner to
    // the client corner.
    QPoint origin = IsChildWidget(w) ? w->mapToGlobal(QPoint(0, 0)) : w->pos();
    return origin + QPoint(w->m_edges.left(), w->m_edges.top());
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!w || !pt)
        return FALSE;
    QPoint o = ClientOrigin(w);
    pt->x += o.x();
    pt->y += o.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!w || !pt)
        return FALSE;
    QPoint o = ClientOrigin(w);
    pt->x -= o.x();
    pt->y -= o.y();
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count)
{
    // A null or unknown window leaves its origin at (0, 0) and so stands for the screen. From a
    // client origin of (100, 50) to one of (30, 20) the shift is (70, 30), which is added to each
    // point and also returned packed in two words.
    QPoint a, b;
    if (AfxWidget* w = WidgetOf(from))
        a = ClientOrigin(w);
    if (AfxWidget* w = WidgetOf(to))
        b = ClientOrigin(w);
    QPoint d = a - b;
    for (UINT i = 0; i < count && pts; ++i)
    {
        pts[i].x += d.x();
        pts[i].y += d.y();
    }
    return MAKELONG(WORD(SHORT(d.x())), WORD(SHORT(d.y())));
}

static HWND HwndAt(QWidget* widget)
{
    // Climbs from a Qt control to the window that hosts it, so callers never see the inner widget.
    // A widget whose handle was already taken away by DetachWidget is passed over in favour of its
    // parent.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* a = dynamic_cast<AfxWidget*>(w); a && a->m_hwnd)
            return a->m_hwnd;
    return nullptr;
}

HWND WindowFromPoint(POINT pt)
{
    return HwndAt(QApplication::widgetAt(QPoint(pt.x, pt.y)));
}

HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    AfxWidget* w = WidgetOf(parent);
    if (!w)
        return nullptr;
    // The point comes in client coordinates, but the geometry of Qt children counts from the outer
    // corner. A point outside the window gives null, and one that hits no child gives the parent
    // itself.
    QPoint p(pt.x + w->m_edges.left(), pt.y + w->m_edges.top());
    if (!w->rect().contains(p))
        return nullptr;
    const auto kids = w->children();
    // Qt paints later children over earlier ones, so the search runs backwards and finds the
    // topmost first. Owned top-level windows are in the same list and are skipped.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (auto* c = dynamic_cast<AfxWidget*>(*it);
            c && c->m_hwnd && !c->isWindow() && c->geometry().contains(p))
            return c->m_hwnd;
    return parent;
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!w)
        return 0;
    // A null region removes the shape and makes the window a full rectangle again.
    if (!rgn)
        w->clearMask();
    else
    {
        RECT box;
        // The region is the window's from now on; its shape becomes the widget's mask.
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, rgn, nullptr, RGN_COPY);
        QRegion mask;
        // Turns the region into a mask row by row, joining neighbouring points into one strip. If
        // points 3 to 6 of a row are inside, x0 is 3, x stops at 7, and a strip 4 wide is added.
        // The cost grows with the area of the bounding box.
        if (GetRgnBox(copy, &box) != NULLREGION)
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right;)
                {
                    if (!PtInRegion(copy, x, y))
                    {
                        ++x;
                        continue;
                    }
                    int x0 = x;
                    while (x < box.right && PtInRegion(copy, x, y))
                        ++x;
                    mask |= QRect(x0, y, x - x0, 1);
                }
        DeleteObject(copy);
        // The caller gives up the handle with this call and must neither use nor delete it
        // afterwards.
        DeleteObject(rgn);
        w->setMask(mask);
    }
    if (redraw)
        w->update();
    return 1;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    QScreen* found = nullptr;
    if (AfxWidget* w = WidgetOf(hwnd))
    {
        // The screen holding most of the window; its top-level's screen when it is off all.
        const QRect g(w->mapToGlobal(QPoint(0, 0)), w->size());
        int most = 0;
        for (QScreen* s : QGuiApplication::screens())
        {
            // The overlap decides: a window 1000 wide with 700 on the second screen and 300 on the
            // first belongs to the second. On a tie the earlier screen in the list stays, because
            // the comparison is strict.
            const QRect part = s->geometry().intersected(g);
            const int area = part.isEmpty() ? 0 : part.width() * part.height();
            if (area > most)
            {
                most = area;
                found = s;
            }
        }
        if (!found && flags == MONITOR_DEFAULTTONEAREST)
            found = w->window()->screen();
    }
    // Reached with nothing found when the handle has no widget or the window is off every screen.
    // Unless null was asked for, the primary screen is the answer.
    if (!found && flags != MONITOR_DEFAULTTONULL)
        found = QGuiApplication::primaryScreen();
    // The handle is the QScreen pointer itself and owns nothing. A screen can be unplugged later,
    // which is why GetMonitorInfoA looks it up in the current list before using it.
    return reinterpret_cast<HMONITOR>(found);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info)
{
    // The caller must fill in cbSize beforehand; a smaller value means there is no room for the
    // fields written below.
    if (!monitor || !info || info->cbSize < sizeof(MONITORINFO))
        return FALSE;
    auto* screen = reinterpret_cast<QScreen*>(monitor);
    // The handle is only compared with the screens that exist: one that went away is refused.
    if (!QGuiApplication::screens().contains(screen))
        return FALSE;
    const auto rect = [](const QRect& r) {
        // QRect's right() and bottom() are the last pixels inside, but a RECT ends one past them.
        // A screen 1920 wide at 0 has right() = 1919 and must be reported as 1920.
        return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    };
    info->rcMonitor = rect(screen->geometry());
    info->rcWork = rect(screen->availableGeometry());
    info->dwFlags = screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    QScreen* s = QGuiApplication::primaryScreen();
    switch (index)
    {
        case SM_CXSCREEN:
            // Without a screen a size of 1024x768 is assumed, so layout code does not divide by or
            // centre in zero. An index not listed here answers 0.
            return s ? s->geometry().width() : 1024;
        case SM_CYSCREEN:
            return s ? s->geometry().height() : 768;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return 16;
        case SM_CYCAPTION:
            return 18;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        default:
            return 0;
    }
}

// ======================= state =======================

BOOL ShowWindow(HWND hwnd, int cmd)
{
    AfxWidget* w = WidgetOf(hwnd);
    BOOL was = FALSE;
    if (!w)
    {
        if (auto tw = ThreadWindowOf(hwnd))
            OnOwner(hwnd, [&] { was = ShowThreadWindow(*tw, cmd); });
        return was;
    }
    OnOwner(hwnd,
            [&]
            {
                // The result is whether the window was shown before the call, not whether the call
                // succeeded.
                was = !w->isHidden();
                LONG style = GetWindowLong(hwnd, GWL_STYLE);
                const bool show = cmd != SW_HIDE;
                // WM_SHOWWINDOW goes out only when the visibility really changes, so showing a
                // visible window again sends nothing.
                if (show != bool(style & WS_VISIBLE))
                    ::SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
                // The style bit is what IsWindowVisible reads, so it must follow each change made
                // through Qt here.
                SetWindowLong(hwnd, GWL_STYLE, show ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE));
                // Set on each call, to true or false, because the attribute stays on the widget:
                // one SW_SHOWNA would otherwise keep later shows from activating the window.
                if (w->isWindow())
                    w->setAttribute(Qt::WA_ShowWithoutActivating, cmd == SW_SHOWNA ||
                                                                      cmd == SW_SHOWNOACTIVATE ||
                                                                      cmd == SW_SHOWMINNOACTIVE);
                // A window shown with activation comes to the top of the z-order.
                if (cmd == SW_SHOW || cmd == SW_SHOWNORMAL || cmd == SW_RESTORE ||
                    cmd == SW_SHOWMAXIMIZED || cmd == SW_SHOWDEFAULT)
                    win::RaiseInZOrder(hwnd);
                switch (cmd)
                {
                    case SW_HIDE:
                        w->hide();
                        break;
                    case SW_SHOWMAXIMIZED:
                        w->showMaximized();
                        break;
                    case SW_MINIMIZE:
                    case SW_SHOWMINIMIZED:
                    case SW_SHOWMINNOACTIVE:
                        w->showMinimized();
                        break;
                    case SW_RESTORE:
                    case SW_SHOWNORMAL: // restores a minimised or maximised window, as SW_RESTORE
                        w->showNormal();
                        break;
                    default:
                        w->show();
                        break;
                }
            });
    return was;
}

BOOL IsWindowVisible(HWND hwnd)
{
    // Another program's window: as its list says.
    if (win::SharedWindowInfo info; win::GetSharedWindowInfo(hwnd, info))
        return info.visible;
    if (!WidgetOf(hwnd) && !ThreadWindowOf(hwnd))
        return FALSE;
    // Visible when it and every parent carry WS_VISIBLE, whether or not a screen shows it.
    for (HWND h = hwnd; h; h = GetParent(h))
    {
        if (!(GetWindowLong(h, GWL_STYLE) & WS_VISIBLE))
            return FALSE;
        // The climb ends at the first window that is not a child. A hidden owner does not make the
        // windows it owns count as hidden.
        if (!(GetWindowLong(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return TRUE;
}

// Qt disables every window a disabled widget owns; a disabled owner leaves the windows it
// owns usable (a modal dialog disables its owner while the dialog it opens must take input).
static void KeepOwnedWindowsEnabled(QWidget* owner)
{
    // Qt sets WA_ForceDisabled on a widget that was disabled by its own call, so those stay
    // disabled and just the ones that merely inherited it are enabled again.
    for (QWidget* owned : owner->findChildren<QWidget*>())
        if (owned->isWindow() && !owned->testAttribute(Qt::WA_ForceDisabled))
            owned->setEnabled(true);
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    if (!IsWindow(hwnd))
        return FALSE;
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    const BOOL wasDisabled = (style & WS_DISABLED) != 0;
    // No change means no message: enabling an enabled window returns FALSE here, and disabling a
    // disabled one returns TRUE, both without WM_ENABLE.
    if (bool(enable) == !wasDisabled)
        return wasDisabled;
    SetWindowLong(hwnd, GWL_STYLE, enable ? (style & ~WS_DISABLED) : (style | WS_DISABLED));
    if (AfxWidget* w = WidgetOf(hwnd))
        OnOwner(hwnd,
                [&]
                {
                    w->setEnabled(enable != 0);
                    if (!enable)
                        KeepOwnedWindowsEnabled(w);
                });
    // A disabled window must not keep the keyboard focus, so it is dropped before WM_ENABLE
    // announces the new state.
    if (!enable && (GetFocus() == hwnd))
        SetFocus(nullptr);
    ::SendMessage(hwnd, WM_ENABLE, enable, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    return IsWindow(hwnd) && !(GetWindowLong(hwnd, GWL_STYLE) & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd)
{
    AfxWidget* w = WidgetOf(hwnd);
    return w && w->isMinimized();
}

BOOL IsZoomed(HWND hwnd)
{
    AfxWidget* w = WidgetOf(hwnd);
    return w && w->isMaximized();
}

HWND SetFocus(HWND hwnd)
{
    HWND old = g_focus;
    // An invalid handle returns null and leaves the focus where it was. A null handle is valid and
    // takes the focus away from everyone.
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    if (hwnd == old)
        return old;
    // Recorded before any message or Qt call, so that GetFocus already gives the new window inside
    // WM_KILLFOCUS, and so that focusInEvent sees no difference and does not call back.
    g_focus = hwnd;
    if (old && IsWindow(old))
        ::SendMessage(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere. In that case the inner call has
    // finished the job, and this one must not take the focus back.
    if (hwnd && g_focus == hwnd)
    {
        // Qt's focus goes to the hosted control where there is one, since that is the widget that
        // handles keys.
        if (AfxWidget* w = WidgetOf(hwnd))
            (w->m_content ? w->m_content : static_cast<QWidget*>(w))->setFocus();
        ::SendMessage(hwnd, WM_SETFOCUS, WPARAM(old), 0);
    }
    return old;
}

HWND GetFocus()
{
    return g_focus && IsWindow(g_focus) ? g_focus : nullptr;
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND old = GetActiveWindow();
    if (AfxWidget* w = WidgetOf(hwnd))
        w->window()->activateWindow();
    return old;
}

HWND GetActiveWindow()
{
    // There is no record of its own for the active window: it is whichever of ours Qt reports, so
    // it is null while another program is in front.
    return HwndAt(QApplication::activeWindow());
}

BOOL SetForegroundWindow(HWND hwnd)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!w)
        return FALSE;
    w->window()->raise();
    w->window()->activateWindow();
    // Activation applies to the top-level window, so that one is raised in the shared z-order,
    // even if hwnd names a child.
    if (auto* top = dynamic_cast<AfxWidget*>(w->window()); top && top->m_hwnd)
        win::RaiseInZOrder(top->m_hwnd);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

HWND SetCapture(HWND hwnd)
{
    HWND old = g_capture;
    if (old == hwnd)
        return old;
    // The previous holder hears of the loss, with the new holder in lParam, while GetCapture still
    // answers the old one.
    if (old && IsWindow(old))
        ::SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    g_capture = hwnd;
    // Moves over our own windows reach the capture through their messages (Input.cpp) and a
    // move out of every window through the leave event. The server's pointer grab is taken
    // only while a button is held (a drag): taken for a hover it would keep the click that
    // follows a quick move to another window, which the server hands to the grab before the
    // move has released it.
    if (AfxWidget* w = WidgetOf(hwnd);
        w && w->isVisible() && QGuiApplication::mouseButtons() != Qt::NoButton)
        w->grabMouse();
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = g_capture;
    // Cleared before the message, so a handler of WM_CAPTURECHANGED that calls ReleaseCapture
    // again finds nothing to release and the calls do not repeat.
    g_capture = nullptr;
    if (AfxWidget* w = WidgetOf(old))
        w->releaseMouse();
    if (old && IsWindow(old))
        ::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return g_capture && IsWindow(g_capture) ? g_capture : nullptr;
}

SHORT GetKeyState(int vk)
{
    // Asks the window system for the modifiers as they are now, instead of the state at the last
    // event.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    bool down = false;
    switch (vk)
    {
        case VK_SHIFT:
            down = mods & Qt::ShiftModifier;
            break;
        case VK_CONTROL:
            down = mods & Qt::ControlModifier;
            break;
        case VK_MENU:
            down = mods & Qt::AltModifier;
            break;
        case VK_LBUTTON:
            down = buttons & Qt::LeftButton;
            break;
        case VK_RBUTTON:
            down = buttons & Qt::RightButton;
            break;
        default:
            break;
    }
    // Only the high bit is set, which makes the SHORT negative; this is why callers test for a key
    // that is up with >= 0. Keys not listed above read as up, and toggle states such as Caps Lock
    // are not reported.
    return down ? SHORT(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vk)
{
    return GetKeyState(vk);
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    // Qt keeps a cursor per widget, so the new one is given to the window under the pointer. A
    // null handle hides the pointer there. Over no window of ours just the recorded value changes.
    if (HWND h = WindowFromPoint(POINT{QCursor::pos().x(), QCursor::pos().y()}))
        if (AfxWidget* w = WidgetOf(h))
        {
            w->m_cursor = cursor;
            if (cursor)
                w->setCursor(CursorShape(cursor));
            else
                w->setCursor(Qt::BlankCursor);
        }
    return old;
}

HCURSOR GetCursor()
{
    return g_cursor;
}

BOOL GetCursorPos(LPPOINT pt)
{
    if (!pt)
        return FALSE;
    QPoint p = QCursor::pos();
    *pt = {p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // The text goes by message, so a window procedure that handles WM_SETTEXT itself decides what
    // is stored. Null is turned into empty text first.
    return BOOL(::SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowTextA(HWND hwnd, LPSTR text, int max)
{
    if (!text || max <= 0)
        return 0;
    // Ends the buffer at once, so the caller gets a valid empty string even if the message writes
    // nothing.
    text[0] = 0;
    std::string shared;
    if (win::GetSharedWindowTitle(hwnd, shared))
    {
        // Another program's window: the title it lists.
        const size_t n = std::min(shared.size(), size_t(max) - 1);
        // Copies at most max - 1 characters and ends the text itself, giving the same result as
        // WM_GETTEXT does for a window of this program.
        std::memcpy(text, shared.data(), n);
        text[n] = 0;
        return int(n);
    }
    return int(::SendMessage(hwnd, WM_GETTEXT, WPARAM(max), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    return int(::SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ======================= family =======================

// The window of a Qt child of `parent`'s widget that the window table also counts as its child
// (an owned window is a Qt child of its owner's top-level widget), else null.
static HWND FamilyMember(QObject* o, HWND parent)
{
    auto* c = dynamic_cast<AfxWidget*>(o);
    return c && c->m_hwnd && GetParent(c->m_hwnd) == parent ? c->m_hwnd : nullptr;
}

static std::vector<HWND> ChildrenOf(HWND parent)
{
    // A copy of the handles, not a view of Qt's list. Callers run window procedures and callbacks
    // while they walk it, and these may add or remove children.
    std::vector<HWND> out;
    AfxWidget* w = WidgetOf(parent);
    if (!w)
        return out;
    for (QObject* o : w->children())
        if (HWND h = FamilyMember(o, parent))
            out.push_back(h);
    return out;
}

// The first family member of `parent` from `from` on in its Qt children, walking by `step`
// (+1 or -1). A walk over a family through GW_HWNDNEXT looks at each window once per step
// instead of listing the whole family at every step.
static HWND FamilyMemberFrom(HWND parent, const QObjectList& kids, qsizetype from, int step)
{
    // Entries that are no family members, such as hosted Qt controls or owned windows of another
    // parent, are stepped over. A start outside the list ends the loop at once with null, which is
    // how a walk finishes at either end.
    for (qsizetype i = from; i >= 0 && i < kids.size(); i += step)
        if (HWND h = FamilyMember(kids[i], parent))
            return h;
    return nullptr;
}

HWND SetParent(HWND child, HWND parent)
{
    AfxWidget* w = WidgetOf(child);
    HWND old = GetParent(child);
    if (!w)
        return nullptr;
    AfxWidget* p = WidgetOf(parent);
    // Read before the change, because setParent hides the widget in Qt and the next line has to
    // restore what was there.
    const bool visible = !w->isHidden();
    w->setParent(p);
    w->setVisible(visible);
    return old;
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    if (cmd == GW_CHILD)
    {
        AfxWidget* w = WidgetOf(hwnd);
        // Starts at index 0 of the Qt children and takes the first that counts as family.
        return w ? FamilyMemberFrom(hwnd, w->children(), 0, 1) : nullptr;
    }
    // Children have a parent but no owner, so GetParent's answer is used only for a window without
    // WS_CHILD.
    if (cmd == GW_OWNER)
        return (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) ? nullptr : GetParent(hwnd);
    HWND parent = GetParent(hwnd);
    AfxWidget* family = WidgetOf(parent);
    AfxWidget* w = WidgetOf(hwnd);
    if (!family || !w || !w->m_hwnd)
        return nullptr;
    // Siblings are read in the order of Qt's child list, which raise and lower change. A walk with
    // GW_HWNDNEXT must therefore not restack windows on the way, or it may skip some or meet them
    // twice.
    const QObjectList& kids = family->children();
    const qsizetype at = kids.indexOf(w);
    if (at < 0)
        return nullptr;
    switch (cmd)
    {
        case GW_HWNDFIRST:
            return FamilyMemberFrom(parent, kids, 0, 1);
        case GW_HWNDLAST:
            return FamilyMemberFrom(parent, kids, kids.size() - 1, -1);
        case GW_HWNDNEXT:
            // The search starts beside the window itself: at index 2 the next sibling is looked
            // for from 3 upwards, and the previous one from 1 downwards.
            return FamilyMemberFrom(parent, kids, at + 1, 1);
        case GW_HWNDPREV:
            return FamilyMemberFrom(parent, kids, at - 1, -1);
        default:
            return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDesktopWindow()
{
    // Null stands for the desktop, which fits the other calls: GetDC takes a null window as the
    // screen, and MapWindowPoints as screen coordinates.
    return nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    // Starts at the parent, so a window is not its own child. Descendants at any depth count, and
    // the walk goes through whatever GetParent reports.
    for (HWND h = GetParent(hwnd); h; h = GetParent(h))
        if (h == parent)
            return TRUE;
    return FALSE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    // Looks at direct children and not deeper. If two share an id, the one earlier in Qt's child
    // list is found.
    AfxWidget* w = WidgetOf(dialog);
    if (!w)
        return nullptr;
    // The id first: it rules out nearly every child without asking for its parent.
    for (QObject* o : w->children())
        if (auto* c = dynamic_cast<AfxWidget*>(o);
            c && c->m_hwnd && GetWindowLong(c->m_hwnd, GWL_ID) == id && FamilyMember(c, dialog))
            return c->m_hwnd;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    return GetWindowLong(hwnd, GWL_ID);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM w, LPARAM l)
{
    HWND h = GetDlgItem(dialog, id);
    return h ? ::SendMessage(h, msg, w, l) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND h = GetDlgItem(dialog, id);
    return h && SetWindowTextA(h, text);
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int max)
{
    HWND h = GetDlgItem(dialog, id);
    if (!h)
    {
        // A missing control leaves an empty string, so the caller does not read an old or unset
        // buffer.
        if (text && max > 0)
            text[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextA(h, text, max));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // Room enough for either format: the longest result, -2147483648, takes 11 characters and a
    // terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, isSigned ? "%d" : "%u", value);
    return SetDlgItemTextA(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    char buf[32] = {};
    GetDlgItemTextA(dialog, id, buf, sizeof buf);
    char* end = nullptr;
    long long v = isSigned ? std::strtoll(buf, &end, 10) : std::strtoll(buf, &end, 10);
    // The whole text must be a number: "12a" stops at the a and fails, and empty text fails
    // because nothing was read. The value is held in 64 bits so that overflow can be seen:
    // 4294967296 is above UINT32_MAX and is refused, as is -1 when the number is unsigned.
    bool ok = end != buf && *end == 0 &&
              (isSigned ? v >= INT32_MIN && v <= INT32_MAX : v >= 0 && v <= UINT32_MAX);
    if (translated)
        *translated = ok;
    // A failure also returns 0, so a caller that must tell it from a real 0 has to pass
    // translated.
    return ok ? UINT(v) : 0;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM param)
{
    if (!fn)
        return FALSE;
    // Goes depth first: each child, then its descendants, then the next child. A FALSE from the
    // callback ends the walk at all levels. If the callback destroys the window it was given, the
    // deeper call finds no widget and simply returns TRUE.
    for (HWND h : ChildrenOf(parent))
    {
        if (!fn(h, param))
            return FALSE;
        if (!EnumChildWindows(h, fn, param))
            return FALSE;
    }
    return TRUE;
}

// ======================= painting =======================

static QRect ToQRect(const RECT& rc)
{
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!w)
    {
        if (auto tw = ThreadWindowOf(hwnd))
            OnOwner(hwnd,
                    [&]
                    {
                        // Brings the buffer to the current size first, so the client rectangle and
                        // the update region describe the same area.
                        tw->ensureBack();
                        tw->invalidate(rc ? QRegion(ToQRect(*rc)) : QRegion(tw->clientRect()),
                                       erase != 0);
                    });
        return IsWindow(hwnd);
    }
    OnOwner(hwnd,
            [&]
            {
                QRect client(QPoint(0, 0), w->clientRect().size());
                // Clipped to the client area: a rectangle from -5 to 20 adds just 0 to 20. A null
                // rectangle means the whole client area.
                QRect r =
                    rc ? QRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top) &
                             client
                       : client;
                w->m_update |= r;
                // The flag is only ever set here, so a later call without erase does not cancel
                // one that asked for it. BeginPaint clears it.
                if (erase)
                    w->m_erase = true;
                // Asks Qt for a paint event, in which paintPending does the drawing. Several calls
                // before that event are joined into one, and the edges are added because Qt counts
                // from the outer corner.
                w->update(r.translated(w->m_edges.left(), w->m_edges.top()));
            });
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    RECT box;
    // The bounding box is invalidated, not the exact shape, so an L-shaped region also repaints
    // its empty corner. Without a usable region the whole client area is due.
    if (!rgn || GetRgnBox(rgn, &box) == ERROR)
        return InvalidateRect(hwnd, nullptr, erase);
    return InvalidateRect(hwnd, &box, erase);
}

BOOL ValidateRect(HWND hwnd, const RECT* rc)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!w)
    {
        if (auto tw = ThreadWindowOf(hwnd))
            OnOwner(hwnd,
                    [&]
                    {
                        if (rc)
                            tw->update -= ToQRect(*rc);
                        else
                            tw->update = QRegion();
                    });
        return IsWindow(hwnd);
    }
    // Takes area out of what is due without drawing it, so the caller vouches that the picture
    // there is already right.
    if (rc)
        w->m_update -= QRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top);
    else
        w->m_update = QRegion();
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (!w)
    {
        if (auto tw = ThreadWindowOf(hwnd))
            OnOwner(hwnd,
                    [&]
                    {
                        // Sends no WM_PAINT when nothing is due, as a handler would otherwise run
                        // for an empty region.
                        if (!tw->update.isEmpty())
                            ::SendMessage(hwnd, WM_PAINT, 0, 0);
                    });
        return IsWindow(hwnd);
    }
    OnOwner(hwnd,
            [&]
            {
                // Paint into the back buffer now, whether or not a screen shows the window.
                w->paintPending();
                // The drawing went into the buffer; this asks Qt to copy it to the screen, which a
                // hidden window does not need.
                if (w->isVisible())
                    w->update();
            });
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags)
{
    if (flags & RDW_INVALIDATE)
    {
        if (rgn)
            InvalidateRgn(hwnd, rgn, (flags & RDW_ERASE) != 0);
        else
            InvalidateRect(hwnd, rc, (flags & RDW_ERASE) != 0);
        // Children are invalidated without RDW_UPDATENOW, so that nothing is painted until the
        // whole family is marked. The painting then happens in the last step, parent first.
        if (flags & RDW_ALLCHILDREN)
            for (HWND c : ChildrenOf(hwnd))
                RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
    if (flags & RDW_VALIDATE)
        ValidateRect(hwnd, rc);
    if (flags & RDW_UPDATENOW)
    {
        UpdateWindow(hwnd);
        if (flags & RDW_ALLCHILDREN)
            for (HWND c : ChildrenOf(hwnd))
                UpdateWindow(c);
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL)
{
    // Only looks at the region: what is due stays due, unlike with BeginPaint. The rectangle is
    // the bounding box, which is empty when nothing is waiting.
    QRegion update;
    if (AfxWidget* w = WidgetOf(hwnd))
        update = w->m_update;
    else if (auto tw = ThreadWindowOf(hwnd))
        OnOwner(hwnd, [&] { update = tw->update; });
    else
        return FALSE;
    if (rc)
        Fill(rc, update.boundingRect());
    return !update.isEmpty();
}

// A context on a back buffer whose client area is `client`, clipped to `region` of it.
static HDC BufferDc(QImage* back, const QRect& client, QRegion region, HFONT font)
{
    HDC hdc = AfxCreateDeviceDC(back);
    const QPoint o = client.topLeft();
    // Makes the client corner the origin for drawing. With edges of 2, drawing at (0, 0) lands on
    // pixel (2, 2) of the buffer.
    SetViewportOrgEx(hdc, o.x(), o.y(), nullptr);
    // The clip is kept in buffer pixels, not client coordinates, so the region is shifted by the
    // same origin. Cutting it to the client area keeps drawing off the edges.
    region = region.translated(o) & client;
    // Children are drawn over their parent by Qt: the clip does not need to leave them out.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    HRGN part = CreateRectRgn(0, 0, 0, 0);
    for (const QRect& r : region)
    {
        SetRectRgn(part, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        CombineRgn(rgn, rgn, part, RGN_OR);
    }
    SelectClipRgn(hdc, rgn);
    DeleteObject(part);
    DeleteObject(rgn);
    // A window that was never given a font leaves the context with the one it was created with.
    if (font)
        SelectObject(hdc, font);
    return hdc;
}

static HDC ClientDc(AfxWidget* w, const QRegion* clip)
{
    // The context draws straight into this picture, so the pixels must exist and have the right
    // size first. Without a clip the whole client area can be drawn on.
    w->ensureBack();
    const QRect client = w->clientRect();
    return BufferDc(&w->m_back, client, clip ? *clip : QRegion(QRect(QPoint(0, 0), client.size())),
                    w->m_font);
}

static HDC ClientDc(ThreadWindow& tw, const QRegion* clip)
{
    tw.ensureBack();
    const QRect client = tw.clientRect();
    return BufferDc(&tw.back, client, clip ? *clip : QRegion(client), tw.font);
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    AfxWidget* w = WidgetOf(hwnd);
    // A window without a widget takes the same steps as below on its own buffer and region.
    if (!w && ps)
        if (auto tw = ThreadWindowOf(hwnd))
        {
            // The owner thread paints its own window.
            *ps = PAINTSTRUCT{};
            tw->ensureBack();
            // The region is copied and cleared before the erase message and the painting. Whatever
            // is invalidated during them then counts as new and is painted in the next round
            // instead of being lost.
            QRegion region = tw->update;
            tw->update = QRegion();
            tw->paintPosted = false;
            const bool erase = tw->erase;
            tw->erase = false;
            tw->inPaint = true;
            ps->hdc = ClientDc(*tw, &region);
            Fill(&ps->rcPaint, region.boundingRect());
            // The background is erased through the context just made, so it is clipped to the part
            // due. An answer of 0 means nobody erased, and fErase leaves that to the painter.
            if (erase && !region.isEmpty())
                ps->fErase =
                    !::SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0);
            return ps->hdc;
        }
    if (!w || !ps)
        return nullptr;
    *ps = PAINTSTRUCT{};
    QRegion region = w->m_update;
    w->m_update = QRegion();
    const bool erase = w->m_erase;
    w->m_erase = false;
    // While this is set, ReleaseDC does not ask for another paint event, so a handler that also
    // uses GetDC does not keep the window repainting.
    w->m_inPaint = true;
    ps->hdc = ClientDc(w, &region);
    // rcPaint is the box around the region, while the context is clipped to the region itself.
    // Drawing the whole box is therefore correct, just more work.
    Fill(&ps->rcPaint, region.boundingRect());
    if (erase && !region.isEmpty())
        ps->fErase = !::SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0);
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (AfxWidget* w = WidgetOf(hwnd))
        w->m_inPaint = false;
    // The context made by BeginPaint ends here, so the handle in ps must not be used afterwards.
    if (ps && ps->hdc)
        DeleteDC(ps->hdc);
    if (auto tw = ThreadWindowOf(hwnd))
    {
        tw->inPaint = false;
        // Done after the context is gone and inPaint is cleared, when the picture is complete.
        tw->publish();
    }
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    AfxWidget* w = WidgetOf(hwnd);
    // A context for the client area without a clip to the update region, which stays due. It is
    // shown when ReleaseDC is called, so each GetDC needs that call.
    if (auto tw = w ? nullptr : ThreadWindowOf(hwnd))
        return ClientDc(*tw, nullptr);
    if (!w)
    {
        // No window: a context on the screen, which is a memory context here that answers the
        // screen's size and depth.
        return hwnd ? nullptr : afxgdi::CreateScreenDc();
    }
    return ClientDc(w, nullptr);
}

HDC GetWindowDC(HWND hwnd)
{
    AfxWidget* w = WidgetOf(hwnd);
    if (auto tw = w ? nullptr : ThreadWindowOf(hwnd))
    {
        tw->ensureBack();
        // No origin and no clip are set, unlike in BufferDc, so (0, 0) is the outer corner and the
        // edges can be drawn on.
        return AfxCreateDeviceDC(&tw->back);
    }
    if (!w)
        return hwnd ? nullptr : CreateCompatibleDC(nullptr);
    w->ensureBack();
    return AfxCreateDeviceDC(&w->m_back);
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
    if (!hdc)
        return 0;
    // The context is deleted first and regardless of the window, so it is not leaked when the
    // window has been destroyed in the meantime.
    DeleteDC(hdc);
    if (auto tw = ThreadWindowOf(hwnd))
    {
        if (!tw->inPaint)
            tw->publish(); // show what was drawn outside WM_PAINT
        return 1;
    }
    if (AfxWidget* w = WidgetOf(hwnd))
        OnOwner(hwnd,
                [&]
                {
                    if (!w->m_inPaint)
                        w->update(); // show what was drawn outside WM_PAINT
                });
    return 1;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rc, const RECT* clip)
{
    // No pixels are shifted: the clip rectangle, else the given one, else the whole client area is
    // marked for repainting with erase. The caller must have updated its scroll position, because
    // WM_PAINT draws everything there anew.
    return InvalidateRect(hwnd, clip ? clip : rc, TRUE);
}

BOOL MessageBeep(UINT)
{
    return TRUE;
}
