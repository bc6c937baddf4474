/*
 * Answers questions about the machine, the user and the system in Win32 form, drawing on sysconf,
 * the passwd database, the scheduler and the environment. The functions keep no state between
 * calls and need no set order. GetVersionExA unpacks what GetVersion packs, and the interface
 * language comes from matching the locale against a table. The library-loading calls are fixed to
 * fail.
 */
#include "win/System.h"

#include "win/WinError.h"

#include <pwd.h>
#include <sched.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The locale names the program knows, most specific first.
struct LocaleLanguage
{
    const char* prefix;
    LANGID lang;
};

constexpr LocaleLanguage kLocales[] = {
    {"zh_TW", 1028}, {"zh_HK", 1028}, {"zh", 2052}, {"de_AT", 3079}, {"de_CH", 2055}, {"de", 1031},
    {"en_US", 1033}, {"es_MX", 2058}, {"es", 3082}, {"fr", 1036},    {"it_CH", 2064}, {"it", 1040},
    {"ja", 1041},    {"ko", 1042},    {"pl", 1045}, {"pt_BR", 1046}, {"pt", 2070},    {"ru", 1049},
};

// Takes the first of the three variables that is set and not empty and looks no further: LC_ALL=C
// with LANG=de_DE gives null, not German.
const LocaleLanguage* UserLocale()
{
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v)
        {
            name = v;
            break;
        }
    if (!name)
        return nullptr;
    // Only the prefix is compared, so encoding suffixes do not matter, and the first hit wins:
    // de_AT.UTF-8 gives 3079, while de_DE.UTF-8 falls through to de, 1031. Listing de first would
    // hide de_AT and de_CH.
    for (const LocaleLanguage& l : kLocales)
        if (std::strncmp(name, l.prefix, std::strlen(l.prefix)) == 0)
            return &l;
    return nullptr;
}

// Room for one passwd entry's strings when the system does not say how much it needs.
constexpr size_t kPasswdBufferFallback = 16384;

} // namespace

DWORD GetVersion()
{
    constexpr DWORD kMajor = 6, kMinor = 1, kBuild = 7601;
    // Major in the lowest byte, minor in the next, build in the upper word: 0x1DB10106.
    // GetVersionExA relies on this layout.
    return kMajor | (kMinor << 8) | (kBuild << 16);
}

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
    {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD version = GetVersion();
    info->dwMajorVersion = LOBYTE(LOWORD(version));
    info->dwMinorVersion = HIBYTE(LOWORD(version));
    info->dwBuildNumber = HIWORD(version);
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = '\0';
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (!info)
        return;
    constexpr WORD kArchitectureAmd64 = 9;
    *info = SYSTEM_INFO{};
    info->wProcessorArchitecture = kArchitectureAmd64;
    info->dwPageSize = DWORD(sysconf(_SC_PAGESIZE));
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = cpus > 0 ? DWORD(cpus) : 1;
    info->dwProcessorType = PROCESSOR_AMD_X8664;
}

// Counts the processors the calling thread may run on, which can be fewer than GetSystemInfo
// reports: pinned to 2 of 16, it gives 2.
int GetUsableProcessorCount()
{
    cpu_set_t allowed;
    const int count = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                          ? CPU_COUNT(&allowed)
                          : int(std::thread::hardware_concurrency());
    return count > 0 ? count : 1;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    if (!status)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long avail = sysconf(_SC_AVPHYS_PAGES);
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwTotalPhys = page > 0 && pages > 0 ? SIZE_T(page) * SIZE_T(pages) : 0;
    status->dwAvailPhys = page > 0 && avail > 0 ? SIZE_T(page) * SIZE_T(avail) : 0;
    // With 16 GiB in total and 4 available this is 100 - 25 = 75. The total is 0 when sysconf
    // failed, and dividing by it must be avoided.
    status->dwMemoryLoad =
        status->dwTotalPhys ? DWORD(100 - (status->dwAvailPhys * 100) / status->dwTotalPhys) : 0;
}

BOOL GetUserName(LPSTR lpBuffer, LPDWORD pcbBuffer)
{
    if (!pcbBuffer)
    {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> strings(suggested > 0 ? size_t(suggested) : kPasswdBufferFallback);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives return value 0 and a null `found`, so both are tested. pw_name
    // points into `strings` and has to be copied out before returning.
    if (getpwuid_r(geteuid(), &entry, strings.data(), strings.size(), &found) != 0 || !found ||
        !found->pw_name)
    {
        ::SetLastError(ERROR_NONE_MAPPED);
        return FALSE;
    }
    const size_t need = std::strlen(found->pw_name) + 1;
    if (!lpBuffer || *pcbBuffer < need)
    {
        *pcbBuffer = DWORD(need);
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpBuffer, found->pw_name, need);
    *pcbBuffer = DWORD(need);
    return TRUE;
}

BOOL GetComputerName(LPSTR lpBuffer, LPDWORD nSize)
{
    if (!nSize)
    {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0)
    {
        ::SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    const size_t length = std::strlen(host);
    // On failure *nSize becomes the room needed, terminator included; on success, the length
    // without it. A 7-letter name needs 8 and reports 7, whereas GetUserName counts the terminator
    // both times.
    if (!lpBuffer || *nSize < length + 1)
    {
        *nSize = DWORD(length + 1);
        ::SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(lpBuffer, host, length + 1);
    *nSize = DWORD(length);
    return TRUE;
}

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    const int64_t product = int64_t(nNumber) * nNumerator;
    const bool negative = (product < 0) != (nDenominator < 0);
    const uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
    const uint64_t divisor =
        nDenominator < 0 ? uint64_t(-int64_t(nDenominator)) : uint64_t(nDenominator);
    // Adding half the divisor rounds to nearest, halves away from zero: 5*1/2 is (5+1)/2 = 3, and
    // -5*1/2 gives -3, as the sign is put back afterwards.
    const uint64_t quotient = (magnitude + divisor / 2) / divisor;
    // A negative result may reach 2^31 in size, one more than a positive one.
    if (quotient > uint64_t(INT32_MAX) + (negative ? 1 : 0))
        return -1;
    return negative ? int(-int64_t(quotient)) : int(quotient);
}

LANGID GetUserDefaultUILanguage()
{
    const LocaleLanguage* l = UserLocale();
    return l ? l->lang : LANG_ENGLISH_US;
}

// Always fails, so callers see every library as not found.
HMODULE LoadLibraryA(LPCSTR)
{
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE, LPCSTR)
{
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE)
{
    return FALSE;
}
