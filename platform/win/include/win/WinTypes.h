// Fixed-width Win32 types, handles and the small records the system's code is written against.
// Every record that crosses a wire or a file keeps its Win32 size (checked below).
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Not long, which has 64 bits on 64-bit Linux and would widen the records below.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t INT;
typedef uint32_t UINT;
// Four bytes in a record, where BOOLEAN takes one. Any non-zero value counts as true, so test
// against 0 rather than for equality with TRUE.
typedef int32_t BOOL;
typedef uint8_t BOOLEAN;
typedef char CHAR;
typedef unsigned char UCHAR;
// wchar_t has 32 bits on Linux, so literals for this type are written u"..." and not L"...".
typedef char16_t WCHAR; // 16-bit like Win32, so records that hold it keep their size
typedef char TCHAR;     // text is UTF-8 bytes throughout
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t __int64;
typedef uint64_t DWORD64;
typedef size_t SIZE_T;

// These follow the pointer's width, so they can carry a pointer but have no fixed size for a
// record in a file or on a wire.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef BOOL* LPBOOL;
typedef INT* LPINT;
typedef UINT* LPUINT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY
#define IN
#define OUT
#define OPTIONAL

// Text is UTF-8, so a char buffer of this size counts bytes: it holds 86 Korean syllables of 3
// bytes each (258) and the terminating zero.
#define MAX_PATH 260

// Handles: one opaque pointer type per kind, so they do not mix by accident.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
// The structure is never defined, so its pointer can't be dereferenced. An HWND does not convert
// to an HDC, yet either converts to the void* of HANDLE; the way back needs a cast.
#define DECLARE_HANDLE(name)                                                                       \
    struct name##__;                                                                               \
    typedef struct name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HKEY);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HGLOBAL);
DECLARE_HANDLE(HMONITOR);
// The same type as HINSTANCE, so the two can't be told apart by overloading.
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
typedef void* HGDIOBJ;
typedef HKEY* PHKEY;

// Not null, so a plain null test lets it through. Going through intptr_t sets the bits over the
// whole pointer width.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

typedef DWORD COLORREF;
// Red is the lowest byte: RGB(1, 2, 3) is 0x00030201. The BYTE casts cut larger values, so 256
// becomes 0.
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

#define MAKEWORD(a, b)                                                                             \
    ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
// The low half comes first: MAKELONG(0x5678, 0x1234) is 0x12345678. The result is signed, so a
// high half from 0x8000 up makes it negative.
#define MAKELONG(a, b)                                                                             \
    ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
// Unsigned: a packed -5 comes back as 65531, and a signed coordinate needs a further cast to
// SHORT.
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)((DWORD_PTR)(l) >> 16))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)((DWORD_PTR)(w) >> 8))
// The DWORD cast stops sign extension: a high half of 0x8000 gives 0x80000000, not
// 0xFFFFFFFF80000000, in a 64-bit WPARAM.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))

typedef union _LARGE_INTEGER
{
    // LowPart first matches a little-endian machine, where QuadPart is HighPart * 2^32 + LowPart:
    // halves 1 and 2 give 4294967298.
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef struct tagPOINT
{
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE
{
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

typedef struct tagRECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct _SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    // 0 is Sunday. It stands between month and day, which a positional initialiser must allow for.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

typedef struct _FILETIME
{
    // Two DWORDs need only 4-byte alignment, so join the halves by shifting or through
    // ULARGE_INTEGER instead of casting the pointer to a 64-bit one.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

// Daylight-saving rules as Win32 gives them: StandardDate/DaylightDate with wYear 0 mean
// "day wDayOfWeek of week wDay (5 = last) of month wMonth at wHour:wMinute".
typedef struct _TIME_ZONE_INFORMATION
{
    LONG Bias; // minutes, UTC = local + Bias
    WCHAR StandardName[32];
    // wMonth 0 here or in DaylightDate means no daylight saving; IsDaylightAt then answers false.
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    // Added to Bias while daylight saving is in force: Bias -60 and DaylightBias -60 make -120, so
    // 12:00 local is 10:00 UTC.
    LONG DaylightBias;
} TIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;
typedef TIME_ZONE_INFORMATION _TIME_ZONE_INFORMATION;

typedef struct _SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES;

typedef struct _GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;

static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is 16 bytes");
// 4 + 64 + 16 + 4 + 64 + 16 + 4: this holds only with 2-byte WCHAR and no padding.
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172, "TIME_ZONE_INFORMATION is 172 bytes");
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8, "RECT and POINT keep their sizes");
