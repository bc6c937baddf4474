#include "afx/PumpingWait.h"

#include "WindowInternal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
int g_nDepth = 0; // user-interface thread only

bool OnUserInterfaceThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Shared by the caller and the worker: the worker may end after a caller that left early (it
// never does today, but the flag must outlive whichever of the two goes last).
struct WaitState
{
    std::atomic<bool> done{false};
};
} // namespace

void AfxRunWhilePumping(const std::function<void()>& work)
{
    if (!OnUserInterfaceThread())
    {
        work();
        return;
    }
    // The window queue is dispatched from the event loop below: a program that has made no
    // window yet gets its pump now.
    afxwin::InstallPump();
    auto state = std::make_shared<WaitState>();
    QCoreApplication* app = QCoreApplication::instance();
    std::thread worker(
        [state, &work, app]
        {
            work();
            state->done.store(true);
            // Wakes the waiting loop below: an empty call queued to the user-interface thread.
            QMetaObject::invokeMethod(
                app, [] {}, Qt::QueuedConnection);
        });
    ++g_nDepth;
    // Not a QEventLoop of its own: a program quitting meanwhile ends every event loop, and the
    // work still has to end before the caller's variables go.
    while (!state->done.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    --g_nDepth;
    worker.join();
}

int AfxPumpingWaitDepth()
{
    return g_nDepth;
}

namespace
{
bool IsUserInput(QEvent::Type type)
{
    switch (type)
    {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}
} // namespace

struct CInputHold::Filter : QObject
{
    explicit Filter(QWidget* held) : held(held) {}
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (!held || !IsUserInput(event->type()) || !target->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(target);
        // isAncestorOf stays inside one window: a box the held window opened takes its input.
        return widget == held || held->isAncestorOf(widget);
    }
    QPointer<QWidget> held;
};

CInputHold::CInputHold(HWND hwnd)
{
    QWidget* widget = afxwin::WidgetOf(hwnd);
    if (!widget || !qApp)
        return;
    m_pFilter = std::make_unique<Filter>(widget);
    qApp->installEventFilter(m_pFilter.get());
}

CInputHold::~CInputHold()
{
    if (m_pFilter && qApp)
        qApp->removeEventFilter(m_pFilter.get());
}
