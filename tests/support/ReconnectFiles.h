// The reconnection's two files as the tests write and read them, and the test clock the
// reconnection's worker runs on.
#pragma once

#include "session/AutoReconnectManager.h"
#include "session/ProtocolTimeout.h"
#include "win/Path.h"

#include "TempHome.h"
#include "TestTimeouts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace reconnecttest
{
inline constexpr char kOptions[] = "\\data\\AutomatedConnect.Dat";
inline constexpr char kList[] = "\\data\\AutomatedConnectList.Dat";

template <typename T> std::string Bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

inline std::string Ints(int32_t a, int32_t b)
{
    return Bytes(a) + Bytes(b);
}

inline tagRECONNECTSITE Entry(const char* code, DWORD mask = 0, BYTE live = 0)
{
    tagRECONNECTSITE entry{};
    entry.site.wPassword = 8067;
    std::strcpy(entry.site.szAddress, "127.0.0.1");
    std::strncpy(entry.site.szSiteCode, code, sizeof entry.site.szSiteCode);
    entry.dwLiveCameraMask = mask;
    entry.bLiveView = live;
    return entry;
}

// The list file's entries, oldest first.
inline std::vector<tagRECONNECTSITE> ListEntries()
{
    std::string bytes = ReadStationFile(kList);
    std::vector<tagRECONNECTSITE> entries;
    for (size_t at = 8; at + sizeof(tagRECONNECTSITE) <= bytes.size();
         at += sizeof(tagRECONNECTSITE))
    {
        tagRECONNECTSITE entry;
        std::memcpy(&entry, bytes.data() + at, sizeof entry);
        entries.push_back(entry);
    }
    return entries;
}

// The reconnection's clock: a fixed morning plus what the test has let pass.
inline std::atomic<int> g_nClockSeconds{0};
inline void TestClock(LPSYSTEMTIME pTime)
{
    SYSTEMTIME base{2026, 12, 1, 14, 10, 0, 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&base, &ft);
    ULONGLONG value = (ULONGLONG(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) +
                      ULONGLONG(g_nClockSeconds.load()) * 10000000ULL;
    ft.dwLowDateTime = DWORD(value);
    ft.dwHighDateTime = DWORD(value >> 32);
    FileTimeToSystemTime(&ft, pTime);
}

// A station root of the test's own with its data folder, the test clock at its start and the
// protocol's waits shortened.
class ReconnectFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::MakeFolders(win::NativePath("\\data"));
        g_nClockSeconds = 0;
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
    }
    void TearDown() override { SetProtocolTimeoutScale(1.0); }

    TempHome m_home;
};
} // namespace reconnecttest
