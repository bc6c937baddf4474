// The user-management step at the end of a LAN connect: sites of version 5 and later check their
// operators against a user-management server beside the site. The step opens the current slot's
// client and logs the operator in, from "\Data\AutoLogin.dat" or through the "Log In..." dialog.
// User-interface thread only.
#pragma once

#include <functional>
#include <string>

class CWnd;

// Results of a LAN connect, as the step takes and hands them back.
constexpr int CONNECT_RESULT_NONE = 0;     // not connected
constexpr int CONNECT_RESULT_DONE = 1;     // connected (and logged in where the site needs it)
constexpr int CONNECT_RESULT_NO_LOGIN = 2; // connected, but not logged in: the caller disconnects

// Runs the step for the current slot (g_nCurrentSite) whose session has just connected:
// pConsole owns the boxes; hideSiteOutputs hides the console's relay and sensor buttons (it is
// called when the step turns the result into CONNECT_RESULT_NO_LOGIN). Returns the result: the
// one given, or CONNECT_RESULT_NO_LOGIN when the server cannot be reached or the operator cancels
// the login. A result other than CONNECT_RESULT_DONE comes back unchanged and opens nothing.
int LogInToUserManagement(CWnd* pConsole, const std::string& address, int nPort, int nResult,
                          const std::function<void()>& hideSiteOutputs);

// The leading decimal number of a site's version text ("5.010 Patch1" -> 5); 0 for a text that
// does not start with a digit. Bounded: an endless run of digits reads as a large number.
int LeadingVersionNumber(const std::string& version);
