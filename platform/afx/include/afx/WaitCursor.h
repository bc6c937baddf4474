// The wait cursor over every window of the program while slow work runs on the user-interface
// thread (a site's store, a file's upload): the operator sees that the click was taken.
#pragma once

#include "win/WinTypes.h"

// Shows the wait cursor for its life; guards nest, and the cursor goes when the last one ends. A
// message box or modal dialog opened meanwhile shows the ordinary cursor while it is up.
// User-interface thread.
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the wait cursor again where something else set the cursor while the guard lived.
    void Restore();
};

// Whether a wait cursor shows now. User-interface thread.
BOOL AfxIsWaitCursorShown();
