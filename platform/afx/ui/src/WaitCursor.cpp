/*
 * Shows the wait cursor while guard objects live, by pushing onto Qt's override cursor stack, and
 * counts the guards so that a modal scope can put an arrow on top.
 */
#include "afx/WaitCursor.h"

#include "WindowInternal.h"

#include <QCursor>
#include <QGuiApplication>

namespace
{
int g_nWaits = 0; // live CWaitCursor guards; user-interface thread only

bool HaveApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

CWaitCursor::CWaitCursor()
{
    ++g_nWaits;
    if (HaveApplication())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor()
{
    --g_nWaits;
    if (HaveApplication())
        QGuiApplication::restoreOverrideCursor();
}

void CWaitCursor::Restore()
{
    if (!HaveApplication())
        return;
    const QCursor* shown = QGuiApplication::overrideCursor();
    // Replaces the top of the stack instead of pushing, so the single pop in the destructor still
    // balances.
    if (!shown || shown->shape() != Qt::WaitCursor)
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

BOOL AfxIsWaitCursorShown()
{
    if (g_nWaits == 0 || !HaveApplication())
        return FALSE;
    const QCursor* shown = QGuiApplication::overrideCursor();
    return shown && shown->shape() == Qt::WaitCursor;
}

afxwin::CModalCursor::CModalCursor()
{
    if (g_nWaits > 0 && HaveApplication())
    {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        // Remembers the push, because the count of waits may have changed by the time the
        // destructor runs.
        m_bPushed = true;
    }
}

afxwin::CModalCursor::~CModalCursor()
{
    if (m_bPushed)
        QGuiApplication::restoreOverrideCursor();
}
