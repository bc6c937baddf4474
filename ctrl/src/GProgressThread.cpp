#include "ctrl/GProgressThread.h"

#include "ctrl/CtrlMessages.h"

IMPLEMENT_DYNCREATE(CGProgressThread, CWinThread)

BEGIN_MESSAGE_MAP(CGProgressThread, CWinThread)
ON_THREAD_MESSAGE(WM_CTRL_GPROGRESS, OnProgress)
END_MESSAGE_MAP()

CGProgressThread::CGProgressThread() = default;

CGProgressThread::~CGProgressThread()
{
    delete m_pWnd;
}

BOOL CGProgressThread::InitInstance()
{
    m_pWnd = new CGProgressWnd;
    const RECT rc{10, 10, 400, 55};
    m_pWnd->Initialize(rc, 2, 350, 20, 350, 10, 0xA56E3A, 0xC8FFFF, 0x2141BE);
    m_pMainWnd = m_pWnd;
    // Set even when the window could not be made: the owner must not wait for ever, and its
    // Destroy still ends this thread (GPROGRESS_CLOSE).
    m_evReady.SetEvent();
    return TRUE;
}

int CGProgressThread::ExitInstance()
{
    // The window object ends with its thread, on that thread.
    m_pMainWnd = nullptr;
    delete m_pWnd;
    m_pWnd = nullptr;
    return CWinThread::ExitInstance();
}

void CGProgressThread::SetText(const CString& strText)
{
    std::lock_guard<std::mutex> guard(m_textLock);
    m_strText = strText;
}

void CGProgressThread::OnProgress(WPARAM wParam, LPARAM lParam)
{
    if (wParam == GPROGRESS_CLOSE)
    {
        m_pMainWnd = nullptr;
        delete m_pWnd;
        m_pWnd = nullptr;
        ::PostQuitMessage(0);
        return;
    }
    if (!m_pWnd || !m_pWnd->GetSafeHwnd())
        return;
    switch (wParam)
    {
        case GPROGRESS_RANGE:
            m_pWnd->SetRange(int(lParam));
            break;
        case GPROGRESS_POS:
            m_pWnd->SetPos(int(lParam));
            break;
        case GPROGRESS_TEXT:
        {
            CString text;
            {
                std::lock_guard<std::mutex> guard(m_textLock);
                text = m_strText;
            }
            m_pWnd->SetText(text);
            break;
        }
        default:
            break;
    }
}
