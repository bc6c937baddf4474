/*
 * Tests the Ras* calls: the phonebook, the device list, the error texts and dialling. Most tests
 * run on a scripted backend which the fixture installs, so the devices, the states of a dial and
 * its errors are what the test put there. A test usually saves an entry, dials it by name, then
 * compares the return code, the status of the handle or the states passed to a notifier. The last
 * test takes the scripted backend away and dials with modems listed in the registry.
 */
#include "ras/Ras.h"

#include "win/Registry.h"

#include "TempHome.h"
#include "ScriptedRasBackend.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{

// Zeroing first leaves each field not set here as zero or an empty string. The copies check no
// length, so both arguments must fit their arrays.
RASENTRYA MakeEntry(const char* number, const char* device)
{
    RASENTRYA e;
    std::memset(&e, 0, sizeof(e));
    e.dwSize = sizeof(e);
    std::strcpy(e.szLocalPhoneNumber, number);
    std::strcpy(e.szDeviceType, "modem");
    std::strcpy(e.szDeviceName, device);
    return e;
}

// An empty number is allowed: the dial then takes the number stored in the entry.
RASDIALPARAMSA MakeParams(const char* entry, const char* number)
{
    RASDIALPARAMSA p;
    std::memset(&p, 0, sizeof(p));
    p.dwSize = sizeof(p);
    std::strcpy(p.szEntryName, entry);
    std::strcpy(p.szPhoneNumber, number);
    std::strcpy(p.szUserName, "Guest");
    std::strcpy(p.szPassword, "8067");
    return p;
}

class RasTest : public ::testing::Test
{
protected:
    // The backend is passed as a pointer to a fixture member. GoogleTest runs TearDown before it
    // destroys the fixture, so the pointer is withdrawn while m_backend still exists.
    void SetUp() override { RasSetBackend(&m_backend); }
    void TearDown() override { RasSetBackend(nullptr); }

    TempHome m_home;
    ScriptedRasBackend m_backend;
};

// States reported by the dialling thread.
std::mutex g_eventsLock;
// A global because the notifier is a plain function with no pointer to the test. The dialling
// thread appends while the test thread reads, so each access must hold g_eventsLock.
std::vector<std::pair<int, DWORD>> g_events;
// Takes the five arguments of notifier type 1, the type passed to RasDialA below, and keeps only
// the state and its error.
void WINAPI Record(HRASCONN, UINT, RASCONNSTATE s, DWORD e, DWORD)
{
    std::lock_guard<std::mutex> guard(g_eventsLock);
    g_events.emplace_back(s, e);
}
// Returns a copy made under the lock, so the caller can compare it while the dialling thread goes
// on adding.
std::vector<std::pair<int, DWORD>> RecordedEvents()
{
    std::lock_guard<std::mutex> guard(g_eventsLock);
    return g_events;
}

} // namespace

TEST_F(RasTest, PhonebookEntries)
{
    // Zero means the name is well formed and still free. Once the entry is saved, the same call
    // answers ERROR_ALREADY_EXISTS.
    EXPECT_EQ(0u, RasValidateEntryNameA(nullptr, "Q Network"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), RasValidateEntryNameA(nullptr, ""));
    RASENTRYA e = MakeEntry("5551234", "Modem A");
    EXPECT_EQ(0u, RasSetEntryPropertiesA(nullptr, "Q Network", &e, sizeof(e), nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS),
              RasValidateEntryNameA(nullptr, "Q Network"));
    // The size passed must match the record: four bytes less than sizeof(RASENTRYA) is refused.
    EXPECT_EQ(ERROR_INVALID_SIZE,
              RasSetEntryPropertiesA(nullptr, "Bad", &e, sizeof(e) - 4, nullptr, 0));

    RASENTRYA got;
    std::memset(&got, 0, sizeof(got));
    // A size of zero asks how much room is needed. The call fails but writes sizeof(RASENTRYA) to
    // cb, and the next call passes that value on.
    DWORD cb = 0;
    EXPECT_EQ(ERROR_BUFFER_TOO_SMALL,
              RasGetEntryPropertiesA(nullptr, "Q Network", &got, &cb, nullptr, nullptr));
    EXPECT_EQ(sizeof(RASENTRYA), cb);
    got.dwSize = sizeof(got);
    EXPECT_EQ(0u, RasGetEntryPropertiesA(nullptr, "Q Network", &got, &cb, nullptr, nullptr));
    EXPECT_STREQ("5551234", got.szLocalPhoneNumber);
    EXPECT_STREQ("Modem A", got.szDeviceName);
    EXPECT_EQ(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY,
              RasGetEntryPropertiesA(nullptr, "Other", &got, &cb, nullptr, nullptr));

    // A record of another size in the phonebook is no entry.
    HKEY k = nullptr;
    // RegOpenKeyEx opens a key but does not create one, so this step has to come after the entry
    // saved above.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvale\\RAS\\Phonebook",
                                          0, KEY_ALL_ACCESS, &k));
    BYTE junk[10] = {};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(k, "Junk", 0, REG_BINARY, junk, sizeof(junk)));
    RegCloseKey(k);
    // Zero again means a free name: the ten bytes stored under it do not count as an entry.
    EXPECT_EQ(0u, RasValidateEntryNameA(nullptr, "Junk"));
}

TEST_F(RasTest, DevicesAndErrorTexts)
{
    DWORD cb = 0, n = 0;
    // Even an empty list answers a null buffer with ERROR_BUFFER_TOO_SMALL, so the count, here 0,
    // tells whether there is a device.
    EXPECT_EQ(ERROR_BUFFER_TOO_SMALL, RasEnumDevicesA(nullptr, &cb, &n));
    EXPECT_EQ(0u, n);
    m_backend.devices = {{"modem", "Modem A"}, {"isdn", "Card"}};
    EXPECT_EQ(ERROR_BUFFER_TOO_SMALL, RasEnumDevicesA(nullptr, &cb, &n));
    EXPECT_EQ(2u, n);
    EXPECT_EQ(2 * sizeof(RASDEVINFOA), cb);
    RASDEVINFOA info[2];
    // Only the first record carries its size, although two are filled. cb still holds the 2 *
    // sizeof(RASDEVINFOA) from the call before.
    info[0].dwSize = sizeof(RASDEVINFOA);
    EXPECT_EQ(0u, RasEnumDevicesA(info, &cb, &n));
    EXPECT_STREQ("isdn", info[1].szDeviceType);
    m_backend.enumFails = true;
    EXPECT_EQ(ERROR_DEVICE_DOES_NOT_EXIST, RasEnumDevicesA(info, &cb, &n));

    char text[256];
    EXPECT_EQ(0u, RasGetErrorStringA(ERROR_LINE_BUSY, text, sizeof(text)));
    EXPECT_STREQ("The phone line is busy.", text);
    EXPECT_NE(0u, RasGetErrorStringA(0, text, sizeof(text)));
    // The text has 23 characters and needs 24 bytes with its zero, so 4 bytes are refused.
    EXPECT_EQ(ERROR_BUFFER_TOO_SMALL, RasGetErrorStringA(ERROR_LINE_BUSY, text, 4));
}

TEST_F(RasTest, DialWalksThroughStatesUntilHangUp)
{
    RASENTRYA e = MakeEntry("111", "Modem A");
    ASSERT_EQ(0u, RasSetEntryPropertiesA(nullptr, "Q Network", &e, sizeof(e), nullptr, 0));
    // Each item is a state with an optional error. One left out counts as 0, as the recorded
    // events further down show.
    m_backend.script = {
        {RASCS_OpenPort}, {RASCS_ConnectDevice}, {RASCS_Authenticate}, {RASCS_Connected}};

    // Without a notifier the dial returns when it ended.
    RASDIALPARAMSA p = MakeParams("Q Network", "");
    HRASCONN h = nullptr;
    EXPECT_EQ(0u, RasDialA(nullptr, nullptr, &p, 0, nullptr, &h));
    ASSERT_NE(nullptr, h);
    RASCONNSTATUSA st;
    st.dwSize = sizeof(st);
    EXPECT_EQ(0u, RasGetConnectStatusA(h, &st));
    EXPECT_EQ(static_cast<DWORD>(RASCS_Connected), st.rasconnstate);
    EXPECT_STREQ("Modem A", st.szDeviceName);
    EXPECT_EQ("111", m_backend.Calls().back().number) << "the entry's number when none is given";

    RASCONNA conns[4];
    conns[0].dwSize = sizeof(RASCONNA);
    // The size covers the whole array of four, while n receives the number of connections listed.
    DWORD cb = sizeof(conns), n = 0;
    EXPECT_EQ(0u, RasEnumConnectionsA(conns, &cb, &n));
    ASSERT_EQ(1u, n);
    EXPECT_STREQ("Q Network", conns[0].szEntryName);
    // The record is packed to 4 bytes: its handle is copied out, not bound to a reference.
    const HRASCONN listed = conns[0].hrasconn;
    EXPECT_EQ(h, listed);
    // Hanging up ends the life of the handle: a status query and a second hang-up both fail on it,
    // and the list is empty again.
    EXPECT_EQ(0u, RasHangUpA(h));
    EXPECT_EQ(ERROR_INVALID_HANDLE_RAS, RasGetConnectStatusA(h, &st));
    EXPECT_EQ(ERROR_INVALID_HANDLE_RAS, RasHangUpA(h));
    EXPECT_EQ(0u, RasEnumConnectionsA(conns, &cb, &n));
    EXPECT_EQ(0u, n);

    // With a notifier every state is reported, the error with it.
    {
        std::lock_guard<std::mutex> guard(g_eventsLock);
        g_events.clear();
    }
    m_backend.script = {{RASCS_OpenPort}, {RASCS_ConnectDevice, ERROR_NO_ANSWER}};
    p = MakeParams("Q Network", "222");
    h = nullptr;
    // The dial returns 0 at once although its script ends in an error. With a notifier, the
    // failure arrives there and not in the return value.
    EXPECT_EQ(0u, RasDialA(nullptr, nullptr, &p, 1, reinterpret_cast<LPVOID>(Record), &h));
    // The states come from another thread, so comparing without this wait could find one event or
    // none.
    WaitUntil([&] { return RecordedEvents().size() >= 2; });
    EXPECT_EQ((std::vector<std::pair<int, DWORD>>{{RASCS_OpenPort, 0},
                                                  {RASCS_ConnectDevice, ERROR_NO_ANSWER}}),
              RecordedEvents());
    // A dial that failed after it began keeps its handle until the caller hangs up.
    EXPECT_EQ(0u, RasHangUpA(h));

    p = MakeParams("Nowhere", "1");
    h = nullptr;
    // The entry name must exist even though the parameters bring a number of their own.
    EXPECT_EQ(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, RasDialA(nullptr, nullptr, &p, 0, nullptr, &h));
}

TEST_F(RasTest, PppdBackendRefusesWhatCouldChangeTheScript)
{
    // Replaces the scripted backend that SetUp installed. TearDown passes null once more, which
    // changes nothing.
    RasSetBackend(nullptr);
    RASENTRYA e = MakeEntry("1", "Line");
    ASSERT_EQ(0u, RasSetEntryPropertiesA(nullptr, "Q Network", &e, sizeof(e), nullptr, 0));
    RASDIALPARAMSA p = MakeParams("Q Network", "123");
    HRASCONN h = nullptr;
    // The entry names the device "Line", but no modem of that name is registered yet.
    EXPECT_EQ(ERROR_DEVICE_DOES_NOT_EXIST, RasDialA(nullptr, nullptr, &p, 0, nullptr, &h))
        << "no modem configured";
    RasHangUpA(h);

    HKEY k = nullptr;
    // Under this key a value's name is the device name, matched with the entry's szDeviceName, and
    // its data is the path of the device.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvale\\RAS\\Modems", 0,
                                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
    const char dev[] = "/dev/null";
    // sizeof(dev) counts the closing zero: 9 characters and 1 make 10 bytes.
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueEx(k, "Line", 0, REG_SZ, reinterpret_cast<const BYTE*>(dev), sizeof(dev)));
    RegCloseKey(k);
    DWORD cb = 0, n = 0;
    RasEnumDevicesA(nullptr, &cb, &n);
    EXPECT_EQ(1u, n);

    // The modem exists by now, so the number alone causes the refusal: a single quote, a line
    // break, a double quote, and a letter without digits.
    for (const char* number : {"123'; rm -rf ~", "12\n34", "\"", "x"})
    {
        p = MakeParams("Q Network", number);
        h = nullptr;
        EXPECT_EQ(ERROR_INVALID_PARAMETER_RAS, RasDialA(nullptr, nullptr, &p, 0, nullptr, &h))
            << number;
        RasHangUpA(h);
    }
    p = MakeParams("Q Network", "123");
    // The number is a good one again, which leaves the double quote in the password as the only
    // reason to refuse.
    std::strcpy(p.szPassword, "a\"b");
    h = nullptr;
    EXPECT_EQ(ERROR_INVALID_PARAMETER_RAS, RasDialA(nullptr, nullptr, &p, 0, nullptr, &h));
    RasHangUpA(h);
}
