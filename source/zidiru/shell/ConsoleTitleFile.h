// ".\data\PID.dat": the running console's window title, by which a second start of the program
// finds the first.
#pragma once

#include "afx/String.h"

// The title as text and one zero byte, in the working folder's "data" folder (made when
// missing). FALSE when the file cannot be written.
BOOL WriteConsoleTitleFile(LPCTSTR lpszTitle);
// The text up to the first zero byte of at most 1024 bytes; FALSE when the file cannot be read.
BOOL ReadConsoleTitleFile(CString& strTitle);
