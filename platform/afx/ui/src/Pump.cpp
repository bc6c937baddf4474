// The UI thread's window queue, pumped from Qt's event loop: posted messages, sends from other
// threads and timers are dispatched whenever the queue's wake descriptor fires.
#include "WindowInternal.h"

#include "afx/AfxWin.h"
#include "afx/WinApp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace afxwin
{

namespace
{

struct Pump
{
    QSocketNotifier* notifier = nullptr;
    QTimer* timer = nullptr;
};

void PumpOnce(Pump& pump)
{
    win::PumpResult r = win::DispatchPending(&AfxPreTranslateMessage);
    if (r.quit)
    {
        NoteQuit(r.exitCode);
        AfxEndModalLoops();
        QCoreApplication::exit(r.exitCode);
        return;
    }
    if (r.nextTimerMs != 0xFFFFFFFFu)
        pump.timer->start(int(std::min<DWORD>(r.nextTimerMs, 1u << 30)));
    else
        pump.timer->stop();
}

std::atomic<bool> g_bQuit{false};
std::atomic<int> g_nQuitCode{0};

} // namespace

void NoteQuit(int nExitCode)
{
    g_nQuitCode = nExitCode;
    g_bQuit = true;
}

bool TakeQuit(int& nExitCode)
{
    if (!g_bQuit.exchange(false))
        return false;
    nExitCode = g_nQuitCode;
    return true;
}

void InstallPump()
{
    thread_local Pump* pump = nullptr;
    if (pump || !QCoreApplication::instance() ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    pump = new Pump;
    WatchOpeningWindows();
    pump->notifier = new QSocketNotifier(win::QueueWakeFd(), QSocketNotifier::Read);
    pump->timer = new QTimer;
    pump->timer->setSingleShot(true);
    Pump* p = pump;
    QObject::connect(pump->notifier, &QSocketNotifier::activated, [p] { PumpOnce(*p); });
    QObject::connect(pump->timer, &QTimer::timeout, [p] { PumpOnce(*p); });
    // Waits that pump messages on this thread run Qt's loop too, so windows keep painting.
    win::SetEventLoopRound([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    // Whatever was queued before the pump existed.
    QTimer::singleShot(0, [p] { PumpOnce(*p); });
}

} // namespace afxwin
