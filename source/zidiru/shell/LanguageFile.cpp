/*
 * Defines the shared string that names the language file, initially empty.
 */
#include "shell/LanguageFile.h"

CString g_strLanguageFile;
