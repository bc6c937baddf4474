/*
 * Formats a message, cut at 511 characters, and prints it as one prefixed line.
 */
#include "session/ProtocolTrace.h"

#include <cstdarg>
#include <cstdio>

void TraceProtocolError(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "norvale: %s\n", text);
}
