// CGProgress: a progress window (text and bar) that keeps painting while the calling thread is
// busy, because it runs in a user-interface thread of its own. The caller only posts changes.
#pragma once

#include "afx/AfxWin.h"

class CGProgressThread;

class CGProgress
{
public:
    CGProgress();
    virtual ~CGProgress();
    CGProgress(const CGProgress&) = delete;
    CGProgress& operator=(const CGProgress&) = delete;

    // Replaces any running window and returns once the new one exists; FALSE when its thread
    // cannot be started.
    BOOL Create();
    BOOL SetRange(int nMax);
    BOOL SetPos(int nPos);
    // Nothing without a window.
    void SetText(CString strText);
    // Ends the window and waits until its thread has ended.
    void Destroy();

protected:
    CGProgressThread* m_pThread = nullptr;
};
