// CSyncObject: the base of the framework's waitable objects, holding the kernel handle.
#pragma once

#include "afx/Object.h"
#include "win/Sync.h"

class CSyncObject : public CObject
{
    DECLARE_DYNAMIC(CSyncObject)
public:
    explicit CSyncObject(LPCTSTR pstrName) {}
    ~CSyncObject() override;

    operator HANDLE() const { return m_hObject; }
    // TRUE when the object was signalled within the time (milliseconds, INFINITE to wait on).
    virtual BOOL Lock(DWORD dwTimeout = INFINITE);
    virtual BOOL Unlock() = 0;

    HANDLE m_hObject = nullptr;
};
