// The pan/tilt receiver models a site can drive: protocol codes (as the pan/tilt model record,
// setup type 33, stores them) and their model texts. A fixed table; any thread.
#pragma once

#include "afx/String.h"

namespace ptzmodel
{
constexpr int RESULT_OK = 100;
constexpr int RESULT_NOT_FOUND = 301;
// Codes a caller tries when filling a list, 0 to COUNT - 1; those without a text are skipped.
constexpr int COUNT = 92;
} // namespace ptzmodel

// The code's model text and RESULT_OK, or an empty text and RESULT_NOT_FOUND.
int GetPtzModelName(unsigned int nCode, CString& strText);
// The text's code and RESULT_OK, or -1 and RESULT_NOT_FOUND; exact, case-sensitive comparison.
int GetPtzModelCode(CString strText, int* pnCode);
// COUNT, and RESULT_OK.
int GetPtzModelCount(int* pnCount);

// The receiver of the protocol code offers presets (its preset count is not -1).
BOOL HasPtzPresets(int nCode);
