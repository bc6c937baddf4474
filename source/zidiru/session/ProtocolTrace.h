// Errors of the site protocol (a broken packet from a site, a refused reply) go to the standard
// error stream with the site's slot, so a bad peer is visible without a debugger.
#pragma once

void TraceProtocolError(const char* format, ...) __attribute__((format(printf, 1, 2)));
