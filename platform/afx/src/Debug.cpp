/*
 * Reports a failed assertion on stderr and returns, so execution continues.
 */
#include "afx/Debug.h"

#include <cstdio>

void AfxAssertFailed(LPCSTR lpszExpression, LPCSTR lpszFileName, int nLine)
{
    std::fprintf(stderr, "%s(%d): assertion failed: %s\n", lpszFileName, nLine, lpszExpression);
}
