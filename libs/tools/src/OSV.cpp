/*
 * The empty body lets callers keep their check without any effect.
 */
#include "tools/OSV.h"

void COSV::VersionCheck() {}
