// The user-interface thread of a benchmark waiting as the console's own thread does.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <mutex>

// The user-interface thread waiting in Qt's event loop, as the console's own thread does: the
// view's repaints and the window queue run meanwhile, and the thread sleeps in between. Other
// threads wake it when what it waits for may have come.
class EventWait
{
public:
    // User-interface thread: runs the loop until done() holds (asked at the start and at each
    // wake) or the time is over; whether done() held.
    bool Until(const std::function<bool()>& done, unsigned ms)
    {
        QEventLoop loop;
        bool bOver = false;
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer); // slices of the length asked, not within 5 %
        QObject::connect(&limit, &QTimer::timeout, &loop,
                         [&]
                         {
                             bOver = true;
                             loop.quit();
                         });
        limit.start(int(ms));
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_pLoop = &loop;
        }
        bool bDone = done();
        while (!bDone && !bOver)
        {
            loop.exec();
            bDone = done();
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_pLoop = nullptr; // a wake still queued goes with the loop
        return bDone;
    }
    // User-interface thread: runs the loop for the time.
    void For(unsigned ms)
    {
        Until([] { return false; }, ms);
    }
    // Any thread.
    void Wake()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (QEventLoop* pLoop = m_pLoop)
            QMetaObject::invokeMethod(
                pLoop, [pLoop] { pLoop->quit(); }, Qt::QueuedConnection);
    }

private:
    std::mutex m_lock;
    QEventLoop* m_pLoop = nullptr;
};
