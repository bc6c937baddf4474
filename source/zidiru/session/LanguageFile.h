// The name of the language file chosen at start-up ("English(US).txt", "Japanese.txt"...): the
// skin tables and the skinned buttons choose faces and places by it. Set once, by the
// application's start-up, before any window exists.
#pragma once

#include "afx/String.h"

extern CString g_strLanguageFile;
