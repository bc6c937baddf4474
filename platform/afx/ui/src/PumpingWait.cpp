#include "afx/PumpingWait.h"

#include "WindowInternal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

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
