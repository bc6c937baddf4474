// CSingleLock: holds one synchronisation object for a scope and leaves it on every exit.
#pragma once

#include "afx/SyncObject.h"

class CSingleLock
{
public:
    // With bInitialLock the object is locked at once (waiting as long as it takes).
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    // TRUE when the object was taken within the time; taking it twice is refused.
    BOOL Lock(DWORD dwTimeout = INFINITE);
    // Leaves the object if this lock holds it.
    BOOL Unlock();
    BOOL IsLocked() const { return m_bAcquired; }

private:
    CSyncObject* m_pObject;
    BOOL m_bAcquired = FALSE;
};
