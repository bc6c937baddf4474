/*
 * Formats one message, cut to 511 characters, and prints it with a prefix.
 */
#include "QdbTrace.h"

#include <cstdarg>
#include <cstdio>

void QdbTrace(const char* pszFormat, ...)
{
    char szLine[512];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    fprintf(stderr, "qdb: %s\n", szLine);
}
