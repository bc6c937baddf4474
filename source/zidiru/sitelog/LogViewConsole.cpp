/*
 * Defines the shared console pointer, null until a console sets it.
 */
#include "sitelog/LogViewConsole.h"

CLogViewConsole* g_pLogViewConsole = nullptr;
