// TRACE, ASSERT and VERIFY. TRACE writes nothing; it stays a call whose format and arguments
// the compiler checks. ASSERT and VERIFY report a false condition on stderr in debug builds
// and never stop the program; in release builds ASSERT does not evaluate its condition while
// VERIFY always does.
#pragma once

#include "win/WinTypes.h"

inline void AfxTrace(LPCSTR, ...) __attribute__((format(printf, 1, 2)));
inline void AfxTrace(LPCSTR, ...) {}

// Writes "file(line): assertion failed: expression" to stderr.
void AfxAssertFailed(LPCSTR lpszExpression, LPCSTR lpszFileName, int nLine);

#define TRACE(...)                                                                                 \
    do                                                                                             \
    {                                                                                              \
        if (false)                                                                                 \
            AfxTrace(__VA_ARGS__);                                                                 \
    } while (0)
#define TRACE0(sz) TRACE("%s", sz)
#define TRACE1(sz, p1) TRACE(sz, p1)
#define TRACE2(sz, p1, p2) TRACE(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) TRACE(sz, p1, p2, p3)

#ifdef NDEBUG
#define ASSERT(f) ((void)sizeof(!(f)))
#define VERIFY(f) ((void)(f))
#else
#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailed(#f, __FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#endif
#define ASSERT_VALID(p) ASSERT((p) != nullptr)
