#include "ctrl/GProgress.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/GProgressThread.h"

CGProgress::CGProgress() = default;

CGProgress::~CGProgress()
{
    Destroy();
}

BOOL CGProgress::Create()
{
    Destroy();
    // Started suspended only to keep the thread object (and its handle) until Destroy has
    // waited for the thread's end.
    auto* thread = static_cast<CGProgressThread*>(AfxBeginThread(
        RUNTIME_CLASS(CGProgressThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread)
        return FALSE;
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    m_pThread = thread;
    ::WaitForSingleObject(thread->m_evReady, INFINITE);
    return TRUE;
}

BOOL CGProgress::SetRange(int nMax)
{
    if (m_pThread)
        m_pThread->PostThreadMessage(WM_CTRL_GPROGRESS, GPROGRESS_RANGE, nMax);
    return TRUE;
}

BOOL CGProgress::SetPos(int nPos)
{
    if (m_pThread)
        m_pThread->PostThreadMessage(WM_CTRL_GPROGRESS, GPROGRESS_POS, nPos);
    return TRUE;
}

void CGProgress::SetText(CString strText)
{
    if (!m_pThread)
        return;
    m_pThread->SetText(strText);
    m_pThread->PostThreadMessage(WM_CTRL_GPROGRESS, GPROGRESS_TEXT, 0);
}

void CGProgress::Destroy()
{
    if (!m_pThread)
        return;
    // The window ends the thread as it goes; a thread whose window was never made is told to
    // end directly.
    HWND hwnd = m_pThread->m_pWnd ? m_pThread->m_pWnd->GetSafeHwnd() : nullptr;
    if (!hwnd || !::PostMessage(hwnd, WM_COMMAND, ID_GPROGRESS_DESTROY, 0))
        m_pThread->PostThreadMessage(WM_CTRL_GPROGRESS, GPROGRESS_CLOSE, 0);
    ::WaitForSingleObject(m_pThread->m_hThread, INFINITE);
    delete m_pThread;
    m_pThread = nullptr;
}
