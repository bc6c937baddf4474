// errno of the Linux file calls in the terms callers test: Win32 codes and CFileException.
#pragma once

#include "afx/FileException.h"

// The Win32 code (as GetLastError gives it) for an errno value.
LONG OsErrorOfErrno(int err);
// Sets the last error and throws the CFileException* for an errno value.
[[noreturn]] void ThrowErrno(int err, LPCTSTR lpszFileName);
