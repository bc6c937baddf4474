// CCriticalSection: a recursive lock within one process, held through CSingleLock. The owning
// thread may lock again and must unlock as often.
#pragma once

#include "afx/SyncObject.h"

class CCriticalSection : public CSyncObject
{
    DECLARE_DYNAMIC(CCriticalSection)
public:
    CCriticalSection();
    ~CCriticalSection() override;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    operator CRITICAL_SECTION*() { return &m_sect; }
    // Waits for the lock; a critical section knows no time-out, so any given is ignored.
    BOOL Lock() { return Lock(INFINITE); }
    BOOL Lock(DWORD dwTimeout) override;
    BOOL Unlock() override;

    CRITICAL_SECTION m_sect;
};
