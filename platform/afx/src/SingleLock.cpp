/*
 * Holds a sync object for the length of a scope: the destructor releases whatever Lock acquired.
 * m_bAcquired pairs the calls, so a second Lock while holding, or an Unlock without holding,
 * returns FALSE and does not touch the object.
 */
#include "afx/SingleLock.h"

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : m_pObject(pObject)
{
    if (bInitialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD dwTimeout)
{
    if (!m_pObject || m_bAcquired)
        return FALSE;
    m_bAcquired = m_pObject->Lock(dwTimeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    if (!m_pObject || !m_bAcquired)
        return FALSE;
    m_bAcquired = FALSE;
    return m_pObject->Unlock();
}
