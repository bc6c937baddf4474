// The game pad's commands to the current site.
#include "live/LiveStreamController.h"

#include "session/ServiceManager.h"
#include "session/SessionPool.h"

void CLiveStreamController::SendGamePadPtzCommand(int nCamera, int nCommand, BYTE bySpeed)
{
    // The pool lock is held for the send: the user-interface thread cannot release the session
    // while the poll thread uses it. The send's wait is bounded by the session.
    CSessionPoolLock lock;
    if (g_pServiceManager)
        g_pServiceManager->SendPtzCommandEx(nCamera, nCommand, bySpeed);
}
