// Prints, as "name: value" lines, what the station's file layer costs per call:
//  - NativePath on a path that exists as written, and on one found only ignoring case,
//  - a registry value written (one transaction each) and read back,
//  - a profile (INI) value read.
// Works in a temporary station root.
#include "win/File.h"
#include "win/Path.h"
#include "win/Registry.h"
#include "TempFolder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// Returns the mean wall time of one call: f runs `calls` times with the index 0 to calls - 1, and
// the total is divided by that count, so loop overhead is included. `calls` must be above zero, as
// it is the divisor.
template <class F> double NanosecondsPerCall(int calls, F f)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        f(i);
    auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / calls;
}

} // namespace

int main()
{
    const TempFolder folder("norvale-bench");
    const std::string root = folder.String();
    // Set before EnterStationRoot, so that the temporary folder is already named when the root is
    // entered.
    setenv("NORVALE_HOME", root.c_str(), 1);
    if (!win::EnterStationRoot())
        return 1;
    // The file is created with exactly the spelling the first lookup uses; the second differs from
    // it only in case, so both name the same file.
    std::filesystem::create_directories(root + "/Data/Remote/A001");
    std::FILE* f = std::fopen((root + "/Data/Remote/A001/qsInfo.qif").c_str(), "w");
    std::fclose(f);

    // Each result is added to a volatile, which keeps the compiler from dropping the timed calls
    // as unused work.
    volatile size_t sink = 0;
    double exact = NanosecondsPerCall(
        200000,
        [&](int) { sink = sink + win::NativePath("\\Data\\Remote\\A001\\qsInfo.qif").size(); });
    double caseless = NanosecondsPerCall(
        50000,
        [&](int) { sink = sink + win::NativePath("\\data\\remote\\a001\\QSINFO.QIF").size(); });
    std::printf("native_path_exact_ns: %.0f\n", exact);
    std::printf("native_path_caseless_ns: %.0f\n", caseless);

    HKEY key = nullptr;
    // The key is opened once, outside the timed loops, and the same handle serves the writes and
    // the reads.
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\PORT", 0, nullptr, 0, KEY_ALL_ACCESS,
                   nullptr, &key, nullptr);
    double write = NanosecondsPerCall(2000,
                                      [&](int i)
                                      {
                                          // The index is the value, so each write stores a
                                          // different number from the one before; the last leaves
                                          // 1999 for the reads.
                                          DWORD v = static_cast<DWORD>(i);
                                          RegSetValueEx(key, "Main_Control_Port", 0, REG_DWORD,
                                                        reinterpret_cast<BYTE*>(&v), 4);
                                      });
    double read = NanosecondsPerCall(20000,
                                     [&](int)
                                     {
                                         // The size is both input and output of the query, so it
                                         // is set to the buffer's 4 bytes again for each call.
                                         DWORD v = 0, size = 4;
                                         RegQueryValueEx(key, "Main_Control_Port", nullptr, nullptr,
                                                         reinterpret_cast<BYTE*>(&v), &size);
                                         sink = sink + v;
                                     });
    RegCloseKey(key);
    // Nanoseconds to microseconds: 2500 ns prints as 2.5.
    std::printf("registry_write_us: %.1f\n", write / 1000);
    std::printf("registry_read_us: %.1f\n", read / 1000);

    // Fills one section with Key0 to Key49 before the timing starts; the timed read asks for
    // Key49, the last one written.
    for (int i = 0; i < 50; ++i)
        WritePrivateProfileString("Main", ("Key" + std::to_string(i)).c_str(), "value",
                                  ".\\bench.ini");
    double ini =
        NanosecondsPerCall(5000,
                           [&](int)
                           {
                               char buf[32];
                               sink = sink + GetPrivateProfileString("Main", "Key49", "", buf,
                                                                     sizeof(buf), ".\\bench.ini");
                           });
    std::printf("profile_read_us: %.1f\n", ini / 1000);

    std::error_code ec;
    std::filesystem::current_path("/", ec); // out of the folder before it goes
    return 0;
}
