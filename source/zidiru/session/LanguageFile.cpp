/*
 * Defines the shared language file name, empty until start-up sets it.
 */
#include "session/LanguageFile.h"

CString g_strLanguageFile;
