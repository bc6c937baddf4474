// What the program asks of the system about itself: version, code page, the user's language,
// and run-time libraries. There are no Windows libraries here: LoadLibrary finds none, so the
// callers take the path they have for a library that is missing.
#pragma once

#include "win/WinError.h"
#include "win/WinTypes.h"

typedef WORD LANGID;
typedef INT_PTR(WINAPI* FARPROC)();

#define PRIMARYLANGID(lgid) (WORD(lgid) & 0x3ff)
#define LANG_ENGLISH_US 1033

// A system of the NT family (high bit clear), version 6.1.
DWORD GetVersion();
// The ANSI code page of the user's locale: 932 Japanese, 949 Korean, 936 and 950 Chinese,
// 1251 Russian, 1250 Polish, otherwise 1252.
UINT GetACP();
// The user's interface language from the locale (LC_ALL, LC_MESSAGES, LANG): "ko_KR" is 1042,
// "de_AT" 3079...; US English (1033) when the locale names none that is known.
LANGID GetUserDefaultUILanguage();

// Always null with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
#define LoadLibrary LoadLibraryA
// Always null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
