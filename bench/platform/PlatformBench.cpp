// Prints how fast the platform layer hands work between threads, as "name: value" lines:
//  - event signal -> wake latency (one thread sets, the other returns from its wait),
//  - hand-overs through events by several pairs of threads at once, each pair with its own
//    events (what a site session's threads do side by side),
//  - PostMessage -> window procedure throughput across threads,
//  - cross-thread SendMessage round trips.
#include "win/Message.h"
#include "win/Sync.h"
#include "win/Thread.h"
#include "win/Time.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace
{

// Turns a difference of two Now() readings into microseconds. At a frequency of 10,000,000 ticks a
// second, 25 ticks give 2.5. The product is formed in double, so a long interval cannot overflow
// an integer.
double Microseconds(LONGLONG ticks)
{
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    return static_cast<double>(ticks) * 1e6 / static_cast<double>(freq.QuadPart);
}

LONGLONG Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Takes the samples by value, so sorting leaves the caller's order alone. The index is cut down to
// a whole number, with no interpolation: for 20,000 samples, p = 0.99 gives 19799.01 and picks
// element 19799. There must be at least one sample, because size() - 1 is unsigned.
double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// Latency from SetEvent in one thread to the return of WaitForSingleObject in another.
struct WakeLatency
{
    // Both events are auto-reset and start unsignalled: each signal releases one wait and clears
    // itself, so neither side has to reset anything between rounds.
    HANDLE ping = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE pong = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // Written by the setting thread and read by the waiting one, hence atomic.
    std::atomic<LONGLONG> setAt{0};
    std::vector<double> samples;

    // Takes its number of rounds from samples.size(), so Run has to size the vector before it
    // creates this thread.
    static DWORD WINAPI Waiter(LPVOID p)
    {
        auto* self = static_cast<WakeLatency*>(p);
        for (size_t i = 0; i < self->samples.size(); ++i)
        {
            WaitForSingleObject(self->ping, INFINITE);
            // The clock is read first thing after the wait returns, before the sample is stored
            // and the other thread released, so neither of those is counted.
            self->samples[i] = Microseconds(Now() - self->setAt.load());
            SetEvent(self->pong);
        }
        return 0;
    }

    void Run(size_t rounds)
    {
        samples.assign(rounds, 0.0);
        HANDLE thread = CreateThread(nullptr, 0, Waiter, this, 0, nullptr);
        for (size_t i = 0; i < rounds; ++i)
        {
            // Stamped before the signal, so the sample includes the cost of the SetEvent call as
            // well as the wake itself.
            setAt = Now();
            SetEvent(ping);
            // Holds the next round back until the sample is stored. Without it setAt could be
            // overwritten before the waiter reads it, and two signals of ping could merge into
            // one, leaving the waiter short of a round.
            WaitForSingleObject(pong, INFINITE);
        }
        // The samples may be read only once the thread that writes them has ended.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        std::printf("event_wake_latency_median_us: %.2f\n", Percentile(samples, 0.5));
        std::printf("event_wake_latency_p99_us: %.2f\n", Percentile(samples, 0.99));
    }
};

// Pairs of threads that hand a turn back and forth through their own two auto-reset events.
struct PairHandOver
{
    HANDLE ping = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE pong = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // Set before either thread starts. Echo and Serve must run the same number of rounds, or one
    // of them would wait for a signal that never comes.
    long rounds = 0;

    static DWORD WINAPI Echo(LPVOID p)
    {
        auto* self = static_cast<PairHandOver*>(p);
        for (long i = 0; i < self->rounds; ++i)
        {
            WaitForSingleObject(self->ping, INFINITE);
            SetEvent(self->pong);
        }
        return 0;
    }
    // Opens every round: it signals ping and then waits for the pong that Echo sends back, so one
    // pass of this loop is one full round trip.
    static DWORD WINAPI Serve(LPVOID p)
    {
        auto* self = static_cast<PairHandOver*>(p);
        for (long i = 0; i < self->rounds; ++i)
        {
            SetEvent(self->ping);
            WaitForSingleObject(self->pong, INFINITE);
        }
        return 0;
    }
    // Both threads must have ended by now, since they use these handles until their last round.
    // ParallelHandOvers joins them before its vector goes away.
    ~PairHandOver()
    {
        CloseHandle(ping);
        CloseHandle(pong);
    }
};

void ParallelHandOvers(int pairs, long rounds)
{
    // Built at its full size and not grown afterwards: the threads hold pointers to the elements,
    // and a copied element would close the same handles twice.
    std::vector<PairHandOver> pair(static_cast<size_t>(pairs));
    std::vector<HANDLE> threads;
    // Taken before the threads are created, so starting and joining them is part of the figure.
    // The many rounds spread that cost thin.
    const LONGLONG start = Now();
    for (PairHandOver& p : pair)
    {
        p.rounds = rounds;
        threads.push_back(CreateThread(nullptr, 0, PairHandOver::Echo, &p, 0, nullptr));
        threads.push_back(CreateThread(nullptr, 0, PairHandOver::Serve, &p, 0, nullptr));
    }
    for (HANDLE thread : threads)
    {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    const double seconds = Microseconds(Now() - start) / 1e6;
    // Counts the round trips of all pairs together: 3 pairs of 50,000 rounds finished in half a
    // second print 300000.
    std::printf("event_round_trips_per_s_%d_pairs: %.0f\n", pairs,
                static_cast<double>(pairs) * static_cast<double>(rounds) / seconds);
}

std::atomic<long> g_dispatched{0};

// Only WM_USER is counted. Everything else, such as the messages sent while the window is created,
// needs the default handling.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
    {
        g_dispatched.fetch_add(1, std::memory_order_relaxed);
        return static_cast<LRESULT>(wParam);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A thread with its own window and message loop, the receiving end for the two message figures.
// The window is created inside the thread because its messages are delivered to the thread that
// created it.
struct Pump
{
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HWND hwnd = nullptr;
    DWORD id = 0;
    HANDLE thread = nullptr;

    static DWORD WINAPI Loop(LPVOID p)
    {
        auto* self = static_cast<Pump*>(p);
        self->hwnd =
            CreateWindowEx(0, "BenchWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        SetEvent(self->ready);
        MSG msg;
        // GetMessage returns 0 for WM_QUIT and -1 for an error, and the comparison ends the loop
        // on both.
        while (GetMessage(&msg, nullptr, 0, 0) > 0)
            DispatchMessage(&msg);
        return 0;
    }
    Pump()
    {
        thread = CreateThread(nullptr, 0, Loop, this, 0, &id);
        // hwnd is filled in by the new thread, so the constructor must not return before the
        // window has been created.
        WaitForSingleObject(ready, INFINITE);
    }
    ~Pump()
    {
        // Quits through the thread's queue and waits for the loop to end before the handles are
        // closed.
        PostThreadMessage(id, WM_QUIT, 0, 0);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(ready);
    }
};

void PostThroughput(long count)
{
    Pump pump;
    // The counter is shared by the whole program, so it starts from zero for this run.
    g_dispatched = 0;
    const LONGLONG start = Now();
    for (long i = 0; i < count; ++i)
        while (!PostMessage(pump.hwnd, WM_USER, 0, 0))
            Sleep(0); // the queue is full: let the pump catch up
    // Posting returns before the message is handled. The clock therefore stops only when the
    // window procedure has counted the last message, which makes the figure one of dispatching as
    // well as posting.
    while (g_dispatched.load() < count)
        Sleep(0);
    const double seconds = Microseconds(Now() - start) / 1e6;
    std::printf("post_dispatch_messages_per_s: %.0f\n", static_cast<double>(count) / seconds);
}

void SendRoundTrip(int count)
{
    Pump pump;
    std::vector<double> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const LONGLONG start = Now();
        // Returns only after the window procedure has run in the pump's thread, so each sample
        // covers the way there and back.
        SendMessage(pump.hwnd, WM_USER, 0, 0);
        samples[static_cast<size_t>(i)] = Microseconds(Now() - start);
    }
    std::printf("send_round_trip_median_us: %.2f\n", Percentile(samples, 0.5));
    std::printf("send_round_trip_p99_us: %.2f\n", Percentile(samples, 0.99));
}

} // namespace

int main()
{
    // The class has to be registered before the first Pump, whose thread creates its window by
    // this name.
    WNDCLASS wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "BenchWindow";
    RegisterClass(&wc);

    WakeLatency latency;
    latency.Run(20000);
    ParallelHandOvers(1, 50000);
    ParallelHandOvers(3, 50000);
    PostThroughput(500000);
    SendRoundTrip(20000);
    return 0;
}
