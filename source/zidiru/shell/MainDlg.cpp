#include "shell/MainDlg.h"

CMainDlg* g_pMainDlgLink = nullptr;

CMainDlg::CMainDlg()
{
    InitializeCriticalSection(&m_csClosedSessions);
    for (int& id : m_anClosedSessions)
        id = -1;
    m_hPacketEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

CMainDlg::~CMainDlg()
{
    CloseHandle(m_hPacketEvent);
    DeleteCriticalSection(&m_csClosedSessions);
}

int CMainDlg::QueueClosedSession(int nConnectionId)
{
    EnterCriticalSection(&m_csClosedSessions);
    int before = m_nClosedSessions;
    for (int& id : m_anClosedSessions)
        if (id == -1)
        {
            id = nConnectionId;
            ++m_nClosedSessions;
            break;
        }
    LeaveCriticalSection(&m_csClosedSessions);
    return before;
}

int CMainDlg::TakeClosedSession(int* pnConnectionId)
{
    EnterCriticalSection(&m_csClosedSessions);
    int before = m_nClosedSessions;
    for (int& id : m_anClosedSessions)
        if (id != -1)
        {
            *pnConnectionId = id;
            id = -1;
            --m_nClosedSessions;
            break;
        }
    LeaveCriticalSection(&m_csClosedSessions);
    return before;
}
