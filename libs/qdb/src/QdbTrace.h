// Traces of the recorded-data library: one line on the standard error per refused record or
// failed decode, so damaged input leaves a mark without stopping anything.
#pragma once

void QdbTrace(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
