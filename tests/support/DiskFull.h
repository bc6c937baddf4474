// A full disk for the scope of a test: writes past a small size fail as on a full file system
// (EFBIG instead of ENOSPC), also for root. Only this process is limited.
#pragma once

#include <signal.h>
#include <sys/resource.h>

class ScopedDiskFull
{
public:
    // Files can grow to `bytes` and no further.
    explicit ScopedDiskFull(rlim_t bytes = 4096)
    {
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~ScopedDiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_oldHandler);
    }
    ScopedDiskFull(const ScopedDiskFull&) = delete;
    ScopedDiskFull& operator=(const ScopedDiskFull&) = delete;

    bool IsActive() const { return m_active; }

private:
    rlimit m_saved{};
    sighandler_t m_oldHandler;
    bool m_active = false;
};
