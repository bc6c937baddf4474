// Mouse and keyboard input from Qt, turned into the messages of the window it is for. Each
// message goes the way a queued input message goes through an MFC pump: the thread's
// PreTranslateMessage first, then TranslateMessage (which asks for the character of a key-down)
// and the window's procedure. A standard control's Qt widget gets the event only when the
// procedure leaves the message to the default processing, so a window that handles a click or a
// key itself keeps it from the control, as a subclassed control does on Windows.
#include "WindowInternal.h"

#include "afx/AfxWin.h"
#include "afx/WinApp.h"
#include "win/Time.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace afxwin
{

namespace
{

// The Qt event whose messages are on their way to a window.
struct InFlight
{
    HWND hwnd = nullptr;
    QEvent* event = nullptr;
    QPointer<QObject> control; // gets the event in the default processing; null: nobody
    UINT mouseMsg = 0;         // a mouse event's message
    bool hasChar = false;      // a key press that makes a character
    bool translated = false;   // TranslateMessage was called on its key-down
    bool handedOn = false;     // the control has had the event
};

thread_local std::vector<InFlight*> t_inFlight;
// The window whose control is being handed its event: the control's own filters let it through.
thread_local HWND t_handingOn = nullptr;

bool IsMouse(QEvent::Type t)
{
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
           t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove || t == QEvent::Wheel;
}

bool IsKey(QEvent::Type t)
{
    return t == QEvent::KeyPress || t == QEvent::KeyRelease;
}

UINT ButtonMessage(Qt::MouseButton b, UINT left, UINT right, UINT middle)
{
    return b == Qt::LeftButton ? left : b == Qt::RightButton ? right : middle;
}

BOOL MarkTranslated(const MSG* msg)
{
    if (t_inFlight.empty())
        return FALSE;
    InFlight& f = *t_inFlight.back();
    if (f.event->type() != QEvent::KeyPress || msg->hwnd != f.hwnd ||
        (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    f.translated = true;
    return TRUE;
}

// Runs one input message the way a pump runs a queued one.
void RunMessage(MSG msg)
{
    if (!IsWindow(msg.hwnd))
        return;
    msg.time = GetTickCount();
    const QPoint at = QCursor::pos();
    msg.pt = POINT{at.x(), at.y()};
    if (AfxPreTranslateMessage(&msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
}

// The control widgets of a window whose input goes through its messages.
class InputFilter : public QObject
{
public:
    explicit InputFilter(HWND hwnd, QObject* parent) : QObject(parent), m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (!IsMouse(t) && !IsKey(t) && t != QEvent::FocusIn)
            return false;
        if (t_handingOn == m_hwnd || !IsWindow(m_hwnd))
            return false;
        if (t == QEvent::FocusIn)
        {
            // A click or Tab moved Qt's focus into the control: the window has the focus now.
            if (::GetFocus() != m_hwnd)
                ::SetFocus(m_hwnd);
            return false;
        }
        // The frame of a scrolling control (scroll bars, header) is not its client area: the
        // viewport's input is the window's.
        auto* area = qobject_cast<QAbstractScrollArea*>(watched);
        if (area && IsMouse(t))
            return false;
        return RunInputMessages(m_hwnd, static_cast<QWidget*>(watched), e, watched);
    }

private:
    HWND m_hwnd;
};

} // namespace

bool RunInputMessages(HWND hwnd, QWidget* from, QEvent* e, QObject* control)
{
    win::SetTranslateHook(&MarkTranslated);
    AfxWidget* wd = WidgetOf(hwnd);
    if (!wd)
        return false;
    InFlight f;
    f.hwnd = hwnd;
    f.event = e;
    f.control = control;
    t_inFlight.push_back(&f);
    const QEvent::Type t = e->type();
    if (t == QEvent::Wheel)
    {
        auto* w = static_cast<QWheelEvent*>(e);
        const QPoint g = w->globalPosition().toPoint();
        const WPARAM keys = MouseKeys(w->buttons(), w->modifiers()) |
                            (WPARAM(WORD(SHORT(w->angleDelta().y()))) << 16);
        f.mouseMsg = WM_MOUSEWHEEL;
        RunMessage(MSG{
            hwnd, WM_MOUSEWHEEL, keys, MAKELPARAM(WORD(SHORT(g.x())), WORD(SHORT(g.y()))), 0, {}});
    }
    else if (IsMouse(t))
    {
        auto* m = static_cast<QMouseEvent*>(e);
        QPoint c = wd->mapFromGlobal(from->mapToGlobal(m->position().toPoint())) -
                   QPoint(wd->m_edges.left(), wd->m_edges.top());
        const bool dbl = wd->m_class && (wd->m_class->wc.style & CS_DBLCLKS);
        switch (t)
        {
            case QEvent::MouseButtonPress:
                f.mouseMsg =
                    ButtonMessage(m->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
                break;
            case QEvent::MouseButtonDblClick:
                // Only classes with CS_DBLCLKS see double clicks; others get a second button down.
                f.mouseMsg = dbl ? ButtonMessage(m->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK,
                                                 WM_MBUTTONDBLCLK)
                                 : ButtonMessage(m->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                                                 WM_MBUTTONDOWN);
                break;
            case QEvent::MouseButtonRelease:
                f.mouseMsg = ButtonMessage(m->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
                break;
            default:
                f.mouseMsg = WM_MOUSEMOVE;
                break;
        }
        // While a window has the capture, moves and releases are its.
        HWND target = hwnd;
        if (f.mouseMsg == WM_MOUSEMOVE || f.mouseMsg == WM_LBUTTONUP ||
            f.mouseMsg == WM_RBUTTONUP || f.mouseMsg == WM_MBUTTONUP)
        {
            HWND capture = ::GetCapture();
            if (capture && capture != hwnd)
            {
                MapWindowPoints(hwnd, capture, reinterpret_cast<LPPOINT>(&c), 1);
                target = capture;
            }
        }
        // The cursor is asked for before every move and press, so a window deciding a press by
        // what the cursor stands over sees where it was pressed even when no move came first.
        const bool asksCursor = f.mouseMsg == WM_MOUSEMOVE || f.mouseMsg == WM_LBUTTONDOWN ||
                                f.mouseMsg == WM_RBUTTONDOWN || f.mouseMsg == WM_MBUTTONDOWN;
        if (target == hwnd && asksCursor && !control &&
            !::SendMessage(hwnd, WM_SETCURSOR, WPARAM(hwnd), MAKELPARAM(HTCLIENT, f.mouseMsg)))
            wd->setCursor(CursorShape(wd->m_class ? wd->m_class->wc.hCursor : nullptr));
        RunMessage(MSG{target,
                       f.mouseMsg,
                       MouseKeys(m->buttons(), m->modifiers()),
                       MAKELPARAM(WORD(SHORT(c.x())), WORD(SHORT(c.y()))),
                       0,
                       {}});
    }
    else
    {
        auto* k = static_cast<QKeyEvent*>(e);
        const UINT vk = VirtualKey(k->key());
        const bool alt = k->modifiers() & Qt::AltModifier;
        const QList<uint> chars = k->text().toUcs4();
        const uint ch = chars.isEmpty() ? 0 : chars.front();
        // Delete makes no character on Windows.
        f.hasChar = ch != 0 && ch != 0x7F;
        if (t == QEvent::KeyPress)
        {
            if (vk)
                RunMessage(
                    MSG{hwnd,
                        alt ? UINT(WM_SYSKEYDOWN) : UINT(WM_KEYDOWN),
                        vk,
                        LPARAM(1) | (k->isAutoRepeat() ? 0x40000000 : 0) | (alt ? 0x20000000 : 0),
                        0,
                        {}});
            else
                f.translated = true; // a key known only by its character
            if (f.translated && f.hasChar)
                RunMessage(MSG{hwnd,
                               alt ? UINT(WM_SYSCHAR) : UINT(WM_CHAR),
                               WPARAM(ch),
                               LPARAM(1) | (alt ? 0x20000000 : 0),
                               0,
                               {}});
        }
        else if (vk)
            RunMessage(MSG{hwnd,
                           alt ? UINT(WM_SYSKEYUP) : UINT(WM_KEYUP),
                           vk,
                           LPARAM(0xC0000001) | (alt ? 0x20000000 : 0),
                           0,
                           {}});
    }
    t_inFlight.pop_back();
    e->accept();
    return true;
}

bool PassInputToQt(HWND hwnd, UINT msg)
{
    if (t_inFlight.empty())
        return false;
    InFlight& f = *t_inFlight.back();
    if (f.hwnd != hwnd || f.handedOn || !f.control)
        return false;
    bool match = false;
    switch (f.event->type())
    {
        case QEvent::KeyPress:
            // A key that types goes to the control with its character, others with the key-down.
            match = f.hasChar ? (msg == WM_CHAR || msg == WM_SYSCHAR)
                              : (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN);
            break;
        case QEvent::KeyRelease:
            match = msg == WM_KEYUP || msg == WM_SYSKEYUP;
            break;
        default:
            match = msg == f.mouseMsg;
            break;
    }
    if (!match)
        return false;
    f.handedOn = true;
    std::unique_ptr<QEvent> copy(f.event->clone());
    const HWND outer = t_handingOn;
    t_handingOn = hwnd;
    QCoreApplication::sendEvent(f.control, copy.get());
    t_handingOn = outer;
    // A control takes the focus from a click as its default processing, also in a window that
    // is not active yet (Qt moves the focus only inside the active window).
    const QEvent::Type t = f.event->type();
    AfxWidget* wd = WidgetOf(hwnd);
    QWidget* w = wd && wd->m_content ? wd->m_content : qobject_cast<QWidget*>(f.control.data());
    if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) && w &&
        (w->focusPolicy() & Qt::ClickFocus) && ::IsWindow(hwnd) && ::IsWindowEnabled(hwnd) &&
        ::GetFocus() != hwnd)
        ::SetFocus(hwnd);
    return true;
}

bool HandingOnInput(HWND hwnd)
{
    return t_handingOn == hwnd;
}

void WatchInput(HWND hwnd, QWidget* control)
{
    auto* filter = new InputFilter(hwnd, control);
    control->installEventFilter(filter);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
    {
        area->viewport()->installEventFilter(filter);
        area->viewport()->setMouseTracking(true);
    }
    // Composite controls (an editable combo box, a spin box) type into an inner field.
    for (QWidget* inner : control->findChildren<QWidget*>())
        if (inner->focusPolicy() != Qt::NoFocus && inner->inherits("QLineEdit"))
            inner->installEventFilter(filter);
    control->setMouseTracking(true);
}

} // namespace afxwin

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    if (CWinApp* app = AfxGetApp())
        return app->PreTranslateMessage(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}
