// What the Add/Edit user dialog asks of the user-management page that opens it: the names of
// the 20 functions the page shows, its user list, and the two updates of that list after a save.
#pragma once

#include "afx/String.h"

class CUserListOwner
{
public:
    virtual ~CUserListOwner() = default;

    // Function 0 to 19 as the page names it.
    virtual CString GetFunctionName(int nFunction) const = 0;
    // The entry at an index of the page's user list box.
    virtual CString GetUserListEntry(int nIndex) const = 0;
    // Appends a new user to the page's user list box and user combo box.
    virtual void AddUserToLists(const CString& strName) = 0;
    // Replaces the entry at the index in both lists.
    virtual void UpdateUserInLists(const CString& strName, int nIndex) = 0;
};
